#pragma once
// The summary of the business over a period: how many came, how many did not, what was booked
// and earned, by barber and by hour. Read with a field mask (only what the figures need) and
// computed by one pure function, so the figures are tested without the cloud.

#include "records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace vorna {

namespace cloud {
class Firestore;
struct Query;
struct Document;
} // namespace cloud

// Days of business time, first and last included (day keys).
struct SummaryPeriod {
    QString firstDay;
    QString lastDay;

    friend bool operator==(const SummaryPeriod &, const SummaryPeriod &) = default;
};

enum class PeriodKind { Today, Week, Month };

// Today; the week from Monday to Sunday that holds today; the calendar month that holds today.
SummaryPeriod summaryPeriod(PeriodKind kind, Instant now);
// The longest chosen range, in days.
inline constexpr int maxSummaryDays = 366;
// A chosen range: both valid day keys, first not after last, at most maxSummaryDays days.
bool isValidSummaryPeriod(const SummaryPeriod &period);
// Every day key of the period in order.
QStringList periodDays(const SummaryPeriod &period);

// What the figures need of one appointment: the fields the summary reads, nothing else.
struct SummaryEntry {
    QString customerId;
    QString resourceId;
    QString resourceName;
    Instant startsAt;
    QString status;
    std::optional<QString> cancelReason;
    std::optional<Deposit> deposit;
    std::optional<qint64> priceCents;
    Channel channel = Channel::Desk;
};

struct SummaryFigures {
    int appointments = 0;          // starting in the period, every status
    int attended = 0;              // completed
    int noShows = 0;
    int cancelledByBusiness = 0;   // a cancellation without a stored reason counts as the shop's
    int cancelledByCustomer = 0;
    qint64 expectedCents = 0;      // stored prices of those not cancelled
    qint64 attendedCents = 0;      // stored prices of the attended
    int withoutPrice = 0;          // not cancelled and without a stored price
    qint64 depositsCents = 0;      // every deposit taken, whatever became of it
    qint64 refundsOwedCents = 0;   // deposits due back
    qint64 refundsReturnedCents = 0;
    int online = 0;                // booked on the booking page
    int desk = 0;                  // booked at the desk
    int newCustomers = 0;          // customers of the period (not cancelled) first stored in it
    int returningCustomers = 0;

    // No-shows among the appointments that were due (attended and not), in percent; 0 without any.
    double noShowRate() const;
    friend bool operator==(const SummaryFigures &, const SummaryFigures &) = default;
};

struct SummaryBarber {
    QString id;
    QString name;
};

struct Summary {
    SummaryPeriod period;
    SummaryFigures figures;
    QList<SummaryBarber> barbers;            // those with appointments in the period, by name
    QStringList days;                        // every day of the period
    // Attended revenue in cents: revenue[day index][barber index].
    QList<QList<qint64>> revenue;
    // Appointments not cancelled by weekday (0 = Sunday) and business-time hour of their start.
    std::array<std::array<int, 24>, 7> busyHours{};

    bool isEmpty() const { return figures.appointments == 0; }
};

// The figures of `entries` (any order; those starting outside the period are left out) for one
// barber or, with none, all; `newCustomerIds` are the customers first stored within the period.
Summary summarize(const QList<SummaryEntry> &entries, const QSet<QString> &newCustomerIds,
                  const SummaryPeriod &period, const std::optional<QString> &resourceId = std::nullopt);

// The queries the summary runs: appointments starting in the period and customers created in it,
// each with only the fields it needs.
cloud::Query summaryAppointmentsQuery(const QString &uid, const SummaryPeriod &period);
cloud::Query newCustomersQuery(const QString &uid, const SummaryPeriod &period);
SummaryEntry summaryEntryFrom(const cloud::Document &doc);

// Reads the period and summarizes it: its appointments a month (31 days) per query, three months
// at a time, and beside them the customers first stored in it (a month or less: one request
// wave). The period must be valid (isValidSummaryPeriod); blocks; raises the first StoreError.
Summary loadSummary(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const SummaryPeriod &period,
                    const std::optional<QString> &resourceId = std::nullopt);

} // namespace vorna
