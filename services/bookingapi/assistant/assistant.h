#pragma once
// The booking chat's assistant: reads the whole conversation (the service keeps no state) and
// answers in Spanish, asking for what is missing and proposing one bookable appointment.
// Pure and deterministic: the current instant comes with the shop and days come from the loader.

#include "domain/bookableday.h"
#include "domain/instant.h"
#include "store/records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorna::assistant {

struct Turn {
    QString role; // "user" (the customer) or "model" (the assistant)
    QString text;
};

struct Barber {
    QString id;
    QString name;
};

// One barber's bookable day.
struct BarberDay {
    QString id;
    vorna::BookableDay day;
};

struct Shop {
    QString name;
    QList<vorna::ServiceItem> services; // in page order
    QList<Barber> barbers;              // bookable ones, in page order
    vorna::Instant now;
};

// The barbers' days for a day key (YYYY-MM-DD, business time). One answer may ask for several
// days, each at most once, and never for more than the booking horizon's 31 days. Whatever the
// loader throws (a failed read) passes through answer() to its caller.
using DayLoader = std::function<QList<BarberDay>(const QString &dayKey)>;

// The details a booking carries: the most the booking request takes.
inline constexpr int maxDetailsLength = 300;

struct Proposal {
    QString description;
    vorna::Instant startsAt;
    QString resourceId;
    QString resourceName;
    int minutes = 0;
    qint64 totalCents = 0;
    QStringList serviceIds; // in the order the customer named them
    QString details;        // what the customer wrote (customerWords), at most maxDetailsLength
};

struct Answer {
    QString text; // may end in a line "OPCIONES: a | b | c" with at most 5 quick replies
    std::optional<Proposal> proposal;
};

// The assistant's reply to a conversation, oldest turn first, normally ending with the
// customer's. Only the last 30 turns and the first 1000 characters of each are read.
// A proposal is always bookable at shop.now: no later than today plus the booking horizon, and
// a start at which its barber's bookable day fits its whole length.
Answer answer(const Shop &shop, const QList<Turn> &turns, const DayLoader &loadDay);

} // namespace vorna::assistant
