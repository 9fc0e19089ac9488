#pragma once
// A customer's booking from the public page: checked in full, then written as a confirmed
// appointment holding its slot locks, exactly as the front desk books. A refusal writes nothing.

#include "assistant/assistant.h"
#include "failure.h"
#include "shopdays.h"

#include <QString>
#include <QStringList>


namespace vorna::bookingapi {

struct ReservationRequest {
    QString slug;
    QString resourceId;
    QString startsAt;          // "YYYY-MM-DDTHH:MM:SS.sssZ"
    QStringList serviceIds;
    QString details;
    QString name;
    QString cedula;            // as typed
    QString phone;             // as typed
};

struct Reservation {
    Instant startsAt;
    QString resourceName;
    QString description;
    qint64 totalCents = 0;
};

// Upcoming appointments holding their time that one customer may have at once.
inline constexpr int maxUpcomingPerCustomer = 3;
inline constexpr int maxNameLength = 60;
inline constexpr int maxDetailsLength = assistant::maxDetailsLength;


// The appointment's description: the services' names, then the customer's details.
QString describe(const QStringList &serviceNames, const QString &details);

// Books the request at `now`: Invalid for anything malformed, NotFound for a page that is missing
// or switched off, NotFree, TooMany or PhoneTaken as the bookable day and the store decide.
// Raises cloud::StoreError when the store fails.
Outcome<Reservation> reserve(ShopDays &shops, const ReservationRequest &request, Instant now);

} // namespace vorna::bookingapi
