#pragma once
// The booking assistant of a shop's public page: reads the customer's conversation and answers in
// Spanish, proposing one concrete appointment when it has found one that can be booked.

#include "domain/availability.h"
#include "domain/instant.h"
#include "store/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorna::assistant {

struct Turn { QString role; QString text; };              // "user" | "model"
struct Barber { QString id; QString name; };
struct BarberDay { QString id; QList<vorna::Interval> open; QList<vorna::Interval> busy; };
struct Shop {
    QString name;
    QList<vorna::ServiceItem> services;   // id, name, minutes, priceCents
    QList<Barber> barbers;                // bookable ones, in page order
    vorna::Instant now;
};
using DayLoader = std::function<QList<BarberDay>(const QString &dayKey)>;  // may be called for several days
struct Proposal { QString description; vorna::Instant startsAt; QString resourceId, resourceName;
                  int minutes = 0; qint64 totalCents = 0; QStringList serviceIds; QString details; };
struct Answer { QString text; std::optional<Proposal> proposal; };   // text may end in "\nOPCIONES: a | b"
Answer answer(const Shop &shop, const QList<Turn> &turns, const DayLoader &loadDay);

} // namespace vorna::assistant
