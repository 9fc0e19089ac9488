#pragma once
// The rule behind a barber card: who the barber is, whether the barber receives appointments
// and the one daily schedule for every working day.

#include "domain/availability.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <variant>

namespace vorna {

struct StaffInput {
    QString name;
    bool active = true;
    QStringList days;   // weekday numbers as submitted, "0" = Sunday ... "6" = Saturday
    QString start;      // "HH:MM"
    QString end;        // "HH:MM"
};

struct StaffValue {
    QString name;                     // trimmed
    bool active = true;
    QList<WeeklyHours> weeklyHours;   // one entry per distinct day, ascending, all with the same hours
};

// The first rule the input breaks: its Spanish message, and the field it is about ("start" or
// "end") when it belongs under one field rather than at the top of the card.
struct StaffRefusal {
    QString message;
    QString field;
};

// Hours are set on the quarter hour, the grid on which appointments are booked.
inline constexpr QStringView offQuarterHourMessage = u"Usa horas en punto, y cuarto, y media o menos cuarto";

// The barber to store, or the first rule the input breaks.
std::variant<StaffValue, StaffRefusal> parseStaffInput(const StaffInput &input);

} // namespace vorna
