#pragma once
// The reminders of one day: its confirmed appointments in order, each with the WhatsApp reminder
// the appointment detail sends, the ones whose customer has no valid mobile apart; which one comes
// next; and the action that notes a reminder as sent.

#include "store/aggregates.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace vorna {

struct ReminderEntry {
    Appointment appointment;
    QString barber;    // empty when booked on the default station
    QString mobile;    // the customer's stored mobile; empty when there is no customer record
    QString link;      // the WhatsApp reminder; empty when the mobile is not a valid one
    bool sent() const { return appointment.reminderSentAt.has_value(); }
};

struct ReminderList {
    QList<ReminderEntry> reachable;     // in the order of the day
    QList<ReminderEntry> unreachable;   // no customer record or no valid mobile, in the same order
};

ReminderList buildReminderList(const ReminderDay &data, const QString &businessName);

// The index of the first entry after `current` (-1: from the start) not yet reminded, going
// round to the start past the end; -1 when every entry but `current` has been reminded.
int nextToRemind(const QList<ReminderEntry> &entries, int current);

namespace reminderfields {
inline const QString kId = QStringLiteral("id");
} // namespace reminderfields

struct ReminderValues {
    static ReminderValues fromForm(const FormData &) { return {}; }
};

struct ReminderResult : FormResult<std::monostate, ReminderValues> {
    bool ok = false;
};

// Notes the reminder of appointment `id` as sent at `now`. Failures are logged as
// "markReminderSent".
ReminderResult submitReminderSent(const FormData &form, const std::optional<Session> &session, Instant now);

} // namespace vorna
