#pragma once
// The rule behind a barber card: who the barber is, whether the barber receives appointments
// and the one daily schedule for every working day.

#include "domain/availability.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// The barber to store, or the one Spanish message of the first rule the input breaks.
std::variant<StaffValue, QString> parseStaffInput(const StaffInput &input);

} // namespace vorna
