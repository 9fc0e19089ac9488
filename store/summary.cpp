/*
 * Turns a business's appointments and new customers over a span of business-time days into the
 * figures of a summary. summaryPeriod and periodDays pick the day keys, rangeOf turns them into a
 * half-open span of instants, and the two queries read only the stored fields those figures use
 * within that span. loadSummary splits the period into 31-day reads and converts each document
 * leniently with summaryEntryFrom. It hands the entries and the new customers' ids to summarize,
 * which is pure: it filters again by span and barber and fills the counters, the sorted barber
 * list, the revenue grid and the busy-hour table.
 */
#include "summary.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "parallel.h"
#include "schema.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <future>
#include <vector>

namespace vorna {

using cloud::Fields;
using cloud::Filter;
using cloud::Value;

namespace {


// The business-time hour (0..23) of a valid instant.
int localHour(Instant instant)
{
    // Adding the business offset before taking the remainder gives the local hour. The second `+
    // day` and `% day` keep the remainder in 0..86399 for seconds before the epoch, where C++'s %
    // would be negative: -3600 gives ((-3600 % 86400) + 86400) % 86400 = 82800, hour 23.
    constexpr qint64 day = 24 * 3600;
    const qint64 seconds = instant.ms() / 1000 + businessUtcOffsetSeconds;
    return int((((seconds % day) + day) % day) / 3600);
}

// Instants from the first day's midnight to the midnight after the last day.
DayRange rangeOf(const SummaryPeriod &period)
{
    // The end is the midnight after the last day, not the last day's own, so appointments on the
    // last day fall inside; callers test start <= t < end.
    return {dayStart(period.firstDay), dayStart(addDays(period.lastDay, 1))};
}

// Absent and non-text fields alike give nullopt, so a number stored where text belongs reads as
// missing.
std::optional<QString> textOf(const Fields &f, const QString &name)
{
    const auto it = f.constFind(name);
    if (it == f.constEnd() || it->type() != Value::Type::String)
        return std::nullopt;
    return it->toString();
}

} // namespace

SummaryPeriod summaryPeriod(PeriodKind kind, Instant now)
{
    const QString today = todayKey(now);
    switch (kind) {
    case PeriodKind::Today: return {today, today};
    case PeriodKind::Week: {
        // weekday counts from 0 = Sunday, and (weekday + 6) % 7 turns it into days since Monday:
        // Sunday 0 gives 6, Monday 1 gives 0, Wednesday 3 gives 2.
        const int sinceMonday = (localDateOf(now).weekday + 6) % 7;
        const QString monday = addDays(today, -sinceMonday);
        return {monday, addDays(monday, 6)};
    }
    case PeriodKind::Month: {
        const CalendarDate d = parseDayKey(today);
        // Stepping back day - 1 days reaches the first of the month: on the 17th, addDays(today,
        // -16).
        const QString first = addDays(today, 1 - d.day);
        // 31 days after the first always lands in the next month, on its day next.day, and going
        // back that many days gives this month's last day. January: Jan 1 + 31 = Feb 1, back 1 =
        // Jan 31. February 2027: Feb 1 + 31 = Mar 4, back 4 = Feb 28. April: May 2, back 2 = Apr
        // 30.
        const CalendarDate next = parseDayKey(addDays(first, 31));
        return {first, addDays(addDays(first, 31), -next.day)};
    }
    }
    // Reached only for a value outside the enum; it answers as for Today.
    return {today, today};
}

bool isValidSummaryPeriod(const SummaryPeriod &period)
{
    // Day keys are compared as text, which follows date order for keys written like 2027-01-05.
    if (!validDayKey(period.firstDay) || !validDayKey(period.lastDay) || period.lastDay < period.firstDay)
        return false;
    // first + (maxSummaryDays - 1) is the last day allowed. From 2027-01-01, first + 365 =
    // 2028-01-01, so a period through 2028-01-01 (366 days) passes and one through 2028-01-02
    // fails.
    return addDays(period.firstDay, maxSummaryDays - 1) >= period.lastDay;
}

QStringList periodDays(const SummaryPeriod &period)
{
    QStringList days;
    // The size cap stops the loop at maxSummaryDays even for a period isValidSummaryPeriod would
    // refuse; a last day before the first gives an empty list.
    for (QString d = period.firstDay; d <= period.lastDay && days.size() < maxSummaryDays; d = addDays(d, 1))
        days.append(d);
    return days;
}

double SummaryFigures::noShowRate() const
{
    // Cancelled appointments, and those neither completed nor no-show, are not due. With 9
    // attended and 1 no-show the rate is 100 * 1 / 10 = 10.
    const int due = attended + noShows;
    return due == 0 ? 0.0 : 100.0 * noShows / due;
}

Summary summarize(const QList<SummaryEntry> &entries, const QSet<QString> &newCustomerIds,
                  const SummaryPeriod &period, const std::optional<QString> &resourceId)
{
    Summary s;
    s.period = period;
    s.days = periodDays(period);
    const DayRange range = rangeOf(period);
    SummaryFigures &f = s.figures;

    QHash<QString, QString> barberNames;                 // id -> latest name seen
    QHash<QString, QHash<QString, qint64>> revenueByDay; // day -> barber id -> cents
    QSet<QString> customers;
    for (const SummaryEntry &e : entries) {
        // The span is checked again here, so entries from wider reads and those with an invalid
        // start are dropped; only < is used on instants.
        if (!e.startsAt.isValid() || e.startsAt < range.start || !(e.startsAt < range.end))
            continue;
        // The barber filter comes before any counting, so every figure, the barber list, the
        // revenue grid and the busy hours all describe that one barber.
        if (resourceId && e.resourceId != *resourceId)
            continue;
        ++f.appointments;
        barberNames.insert(e.resourceId, e.resourceName);
        // Every channel other than Web counts as desk.
        ++(e.channel == Channel::Web ? f.online : f.desk);
        // Deposits are added before the cancellation check, so a cancelled appointment's deposit
        // and its refund still count.
        if (e.deposit) {
            f.depositsCents += e.deposit->amountCents;
            if (e.deposit->status == DepositStatus::RefundDue)
                f.refundsOwedCents += e.deposit->amountCents;
            else if (e.deposit->status == DepositStatus::Refunded)
                f.refundsReturnedCents += e.deposit->amountCents;
        }
        // A cancellation stops here. It adds nothing to customers, expected money, missing prices
        // or busy hours, though its barber has already been listed.
        if (e.status == AppointmentStatus::Cancelled) {
            ++(e.cancelReason == CancelReason::Customer ? f.cancelledByCustomer : f.cancelledByBusiness);
            continue;
        }
        // A set, so a customer with several appointments counts once, as either new or returning.
        customers.insert(e.customerId);
        if (e.priceCents)
            f.expectedCents += *e.priceCents;
        else
            ++f.withoutPrice;
        // Only completed appointments earn revenue, filed under the business-time day of their
        // start. Other statuses that are not cancelled count only toward expected money and busy
        // hours.
        if (e.status == AppointmentStatus::Completed) {
            ++f.attended;
            if (e.priceCents) {
                f.attendedCents += *e.priceCents;
                revenueByDay[dayKeyOf(e.startsAt)][e.resourceId] += *e.priceCents;
            }
        } else if (e.status == AppointmentStatus::NoShow) {
            ++f.noShows;
        }
        // Indexed by weekday 0..6 and localHour 0..23, matching the array's 7 by 24 shape.
        ++s.busyHours[localDateOf(e.startsAt).weekday][localHour(e.startsAt)];
    }
    // A customer is new when its id is in the caller's set of those first stored within the
    // period; every other customer of the period is returning.
    for (const QString &id : customers)
        ++(newCustomerIds.contains(id) ? f.newCustomers : f.returningCustomers);

    // QHash order is arbitrary, so the list is sorted next.
    for (auto it = barberNames.constBegin(); it != barberNames.constEnd(); ++it)
        s.barbers.append({it.key(), it.value()});
    // Spanish collation for Panama sorts accented and ñ names the Spanish way. Equal names fall
    // back to the id, so the order, and with it the revenue columns, never depends on hash order.
    QCollator collator{QLocale(QLocale::Spanish, QLocale::Panama)};
    std::sort(s.barbers.begin(), s.barbers.end(), [&collator](const SummaryBarber &a, const SummaryBarber &b) {
        const int byName = collator.compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    // One row per day of s.days, with one column per barber in the sorted order. QHash::value
    // gives 0 for a day or barber with no attended revenue, so every row has the same length.
    for (const QString &day : std::as_const(s.days)) {
        QList<qint64> row;
        const QHash<QString, qint64> byBarber = revenueByDay.value(day);
        for (const SummaryBarber &b : std::as_const(s.barbers))
            row.append(byBarber.value(b.id));
        s.revenue.append(row);
    }
    return s;
}

cloud::Query summaryAppointmentsQuery(const QString &uid, const SummaryPeriod &period)
{
    const DayRange range = rangeOf(period);
    // The two bounds on startsAt match rangeOf's half-open span, and the field mask lists exactly
    // the fields summaryEntryFrom reads.
    cloud::Query q = businessQuery(uid, kAppointments);
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::GreaterThanOrEqual, Value::fromInstant(range.start)});
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::LessThan, Value::fromInstant(range.end)});
    q.select = QStringList{QStringLiteral("customerId"), QStringLiteral("resourceId"),  QStringLiteral("resourceName"),
                           QStringLiteral("startsAt"),   QStringLiteral("status"),      QStringLiteral("cancelReason"),
                           QStringLiteral("deposit"),    QStringLiteral("priceCents"),  QStringLiteral("channel")};
    return q;
}

cloud::Query newCustomersQuery(const QString &uid, const SummaryPeriod &period)
{
    const DayRange range = rangeOf(period);
    cloud::Query q = businessQuery(uid, kCustomers);
    // The createdAt bounds use the same half-open span as the appointments read.
    q.filters.append(Filter{QStringLiteral("createdAt"), Filter::GreaterThanOrEqual, Value::fromInstant(range.start)});
    q.filters.append(Filter{QStringLiteral("createdAt"), Filter::LessThan, Value::fromInstant(range.end)});
    // Only the ids: the document names.
    q.select = QStringList{};
    return q;
}

// Lenient on purpose: a figure is worth showing even when one stored field is off, so a field of
// the wrong type reads as absent instead of failing the whole summary.
SummaryEntry summaryEntryFrom(const cloud::Document &doc)
{
    const Fields &f = doc.fields;
    SummaryEntry e;
    // Missing ids read as empty text instead of failing.
    e.customerId = textOf(f, QStringLiteral("customerId")).value_or(QString());
    e.resourceId = textOf(f, QStringLiteral("resourceId")).value_or(QString());
    // Without a stored name, the barber is labelled by its id.
    e.resourceName = textOf(f, QStringLiteral("resourceName")).value_or(e.resourceId);
    e.startsAt = readInstant(f, QStringLiteral("startsAt"));
    e.status = textOf(f, QStringLiteral("status")).value_or(QString());
    e.cancelReason = textOf(f, QStringLiteral("cancelReason"));
    // A deposit is kept only when it is a map with an integer amountCents. Its status then
    // defaults to empty text, and paidAt to the invalid instant, when absent or of the wrong type.
    if (const auto d = f.constFind(QStringLiteral("deposit")); d != f.constEnd() && d->type() == Value::Type::Map) {
        const Fields m = d->toMap();
        const Value amount = m.value(QStringLiteral("amountCents"));
        if (amount.type() == Value::Type::Integer)
            e.deposit = Deposit{amount.toInt(), textOf(m, QStringLiteral("status")).value_or(QString()),
                                readInstant(m, QStringLiteral("paidAt"))};
    }
    // A price stored as anything but an integer reads as absent, and summarize then counts the
    // appointment under withoutPrice.
    if (const auto p = f.constFind(QStringLiteral("priceCents")); p != f.constEnd() && p->type() == Value::Type::Integer)
        e.priceCents = p->toInt();
    // The channel is Web only when the stored text equals channelName(Channel::Web) exactly;
    // absent or other text means Desk.
    e.channel = textOf(f, QStringLiteral("channel")) == channelName(Channel::Web) ? Channel::Web : Channel::Desk;
    return e;
}

Summary loadSummary(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const SummaryPeriod &period,
                    const std::optional<QString> &resourceId)
{
    // A long period is read a month at a time, a few months at once: a busy year's answer is too
    // big for one request, and a year of requests at once only makes each of them slower.
    constexpr int kMonthsAtOnce = 3;
    // Splits the period into consecutive 31-day parts, the last cut at lastDay, so no day falls in
    // two parts. 2027-01-01 to 2027-03-31 gives Jan 1–Jan 31, Feb 1–Mar 3 and Mar 4–Mar 31.
    QList<SummaryPeriod> parts;
    for (QString first = period.firstDay; first <= period.lastDay; first = addDays(first, 31))
        parts.append({first, std::min(addDays(first, 30), period.lastDay)});
    // The new-customers read covers the whole period in one query and runs beside the appointment
    // reads.
    std::future<QList<cloud::Document>> customers =
        detail::startRead([db, uid, period] { return db->runQuery(newCustomersQuery(uid, period)); });
    std::vector<std::future<QList<cloud::Document>>> months;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Before part i starts, part i - 3 is awaited, so at most kMonthsAtOnce appointment reads
        // are in flight. std::future::wait only blocks; a failure stays stored until get().
        if (i >= kMonthsAtOnce)
            months[i - kMonthsAtOnce].wait();
        months.push_back(detail::startRead(
            [db, uid, part = parts[i]] { return db->runQuery(summaryAppointmentsQuery(uid, part)); }));
    }
    // Every read is waited for before the first failure is raised.
    for (auto &month : months)
        month.wait();
    customers.wait();

    // get() rethrows a failed read's stored error, so the first failure in part order is raised
    // before the customers read's. Each future's get() is called once.
    QList<SummaryEntry> entries;
    for (auto &month : months) {
        for (const cloud::Document &doc : month.get())
            entries.append(summaryEntryFrom(doc));
    }
    QSet<QString> ids;
    // Only document names were selected, and each one is a customer's id.
    for (const cloud::Document &doc : customers.get())
        ids.insert(doc.id());
    // The reads fetched every barber; the period and resourceId go to summarize, which applies the
    // barber filter.
    return summarize(entries, ids, period, resourceId);
}

} // namespace vorna
