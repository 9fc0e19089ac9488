#pragma once
// What the customer has asked for so far, read from the whole conversation: each customer turn
// in order, later words overriding earlier ones.

#include "assistant.h"

#include <QString>
#include <QStringList>

namespace vorna::assistant {

enum class TimeWindow {
    None,
    Morning,   // "en la mañana": starts before 12:00
    Afternoon, // "en la tarde": starts from 12:00 to before 18:00
    Evening,   // "en la noche": starts from 18:00
    Early,     // "temprano": the earliest start of the day
    Soonest,   // "lo más pronto": the earliest start from now on, any day
    After,     // "después de las 4": starts from that time on
    Before,    // "antes de las 12": done by that time
};

enum class DayProblem {
    None,
    NoSuchDate,    // "el 31 de febrero"
    OutOfHorizon,  // before today or after today plus the booking horizon
};

// What the last customer turn does besides naming slots.
enum class Reply {
    None,
    Yes,         // "sí", "dale", "perfecto"
    OtherTime,   // "no", "otra hora"
    Later,       // "más tarde"
    Earlier,     // "más temprano"
};

struct Request {
    QStringList serviceIds;     // in the order named
    QString dayKey;             // empty until a day is named
    DayProblem dayProblem = DayProblem::None;
    int minuteOfDay = -1;       // business time, -1 until a time is named
    TimeWindow window = TimeWindow::None;
    int windowMinute = -1;      // business time, for After and Before
    QString barberId;           // empty: no barber named, or "cualquiera"
    bool anyBarber = false;     // "cualquiera"
    Reply reply = Reply::None;
    bool namedInLastTurn = false;    // the last customer turn named a service, day, time or barber
    bool greeted = false;            // the last customer turn says hello
    bool asksForBarbers = false;     // the last customer turn asks who attends ("¿con quién?")
};

// Accent- and case-insensitive folding used for every comparison: "Mañana" -> "manana".
QString foldText(const QString &text);

// Reads the conversation against the shop (its services, barbers and now). "sin barba" takes a
// service out of what was asked; "en dos días" names the day after tomorrow.
Request understand(const Shop &shop, const QList<Turn> &turns);

// What the customer wrote, to keep with a booking: the customer's turns in order, each on one
// line of words, joined by " · ", leaving out greetings, bare yes or no and the quick replies the
// assistant had just offered; control characters dropped, at most `maxLength` characters.
QString customerWords(const QList<Turn> &turns, int maxLength);

// Only this many last turns, and this many characters of each, are read.
inline constexpr int maxTurnsRead = 30;
inline constexpr int maxTurnCharacters = 1000;

} // namespace vorna::assistant
