#pragma once
// Who is free now: for each resource that takes bookings, the free stretch that starts now or
// next today, and the walk-in lengths that fit from now; and the one-step walk-in booking.

#include "store/aggregates.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vorna {

// The lengths a walk-in is offered, in minutes.
inline constexpr std::array<int, 3> walkInDurations{30, 45, 60};

struct FreeNowOffer {
    Resource resource;
    std::optional<Interval> stretch;   // the free stretch from now, or the next one today
    bool startsNow = false;            // it starts at the coming quarter hour
    Instant start;                     // where a walk-in starts: now rounded up to the quarter hour
    QList<int> walkInMinutes;          // of walkInDurations, those that fit from `start`
};

// One offer per column of `data`, in the columns' order.
QList<FreeNowOffer> freeNowOffers(const FreeNow &data, Instant now);

// "Libre ahora, hasta las 12:00 p. m.", "Libre desde las 2:00 p. m. hasta las 4:00 p. m." or
// "Sin horas libres hoy".
QString freeNowText(const FreeNowOffer &offer);

namespace walkinfields {
inline const QString kResourceId = QStringLiteral("resourceId");
inline const QString kMinutes = QStringLiteral("minutes");
inline const QString kWho = QStringLiteral("who");
inline const QString kName = QStringLiteral("name");
inline const QString kDescription = QStringLiteral("description");
} // namespace walkinfields

struct WalkInFieldErrors {
    std::optional<QString> who;
    std::optional<QString> name;
    std::optional<QString> description;
};

struct WalkInValues {
    QString who;
    QString name;
    QString description;
    static WalkInValues fromForm(const FormData &form);
};

struct WalkInResult : FormResult<WalkInFieldErrors, WalkInValues> {
    bool ok = false;
    bool slotTaken = false;   // the time went meanwhile: the offers reload
};

// Books a walk-in of `minutes` (30, 45 or 60) on resource `resourceId` from now rounded up to the
// quarter hour: for the customer found by `who` (a cédula or a mobile, optional) or else as a
// walk-in under `name`; `description` defaults to "Atención sin cita". Checks the start with the
// free times first and books with bookWalkIn. Success leads to today's agenda. Failures are
// logged as "bookWalkIn".
WalkInResult submitWalkIn(const FormData &form, const std::optional<Session> &session, Instant now);

} // namespace vorna
