/*
 * Reads and writes an owner's business document, its resources and its time-off blocks through the
 * cloud store wrapper, one free function per operation. Each function builds a field map, checks
 * ids with isValidDocumentId or requireValidId before any request, and sends a single commit,
 * query or transaction. createBusiness retries its commit, and saveBooking runs in a transaction
 * so that it can read the stored slug before moving the claim. The default station's fields come
 * from one helper, so createBusiness and ensureAgendaResource write the same document.
 */
#include "businessops.h"

#include "domain/businesstime.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace vorna {

using cloud::Fields;
using cloud::Filter;
using cloud::Query;
using cloud::StoreError;
using cloud::Value;
using cloud::Write;

namespace {

// Collection names under a business, used both for document paths and for the queries built by
// staffQuery and timeOffQuery.
const QString kResources = QStringLiteral("resources");
const QString kTimeOff = QStringLiteral("timeOff");

// The default station's stored fields plus createdAt; createdAt is added here because
// defaultStation leaves it unset.
Fields stationFields(Instant now)
{
    Fields f = resourceFields(defaultStation());
    f.insert(QStringLiteral("createdAt"), Value::fromInstant(now));
    return f;
}

} // namespace

// Seven WeeklyHours entries, weekdays 0 to 6, each spanning dayWindowStart to dayWindowEnd;
// createdAt stays default until a caller sets it.
Resource defaultStation()
{
    Resource r;
    r.id = QString::fromLatin1(agendaResourceId);
    r.name = QStringLiteral("Agenda");
    r.kind = QStringLiteral("station");
    r.active = true;
    for (int weekday = 0; weekday < 7; ++weekday)
        r.weeklyHours.append(WeeklyHours{weekday, QString(dayWindowStart), QString(dayWindowEnd)});
    return r;
}

std::optional<Business> getBusiness(cloud::Firestore &db, const QString &uid)
{
    // A missing document is nullopt; a store failure propagates as StoreError.
    const auto doc = db.get(paths::business(uid));
    if (!doc)
        return std::nullopt;
    return businessFrom(*doc);
}

void createBusiness(cloud::Firestore &db, const QString &uid, const QString &name, Instant now)
{
    const Fields business{
        {QStringLiteral("name"), Value::fromString(name)},
        {QStringLiteral("phone"), Value::null()},
        {QStringLiteral("address"), Value::null()},
        {QStringLiteral("createdAt"), Value::fromInstant(now)},
    };
    // The business is written only where none exists, and the station only in that same
    // commit: a second first submission (another window) or an attempt after a commit whose
    // reply was lost finds the business and changes nothing.
    Write created = Write::set(paths::business(uid), business);
    // With this precondition the store rejects the whole commit when the business exists, so the
    // station write in the same list is dropped with it.
    created.precondition.exists = false;
    const QList<Write> writes{
        created,
        Write::set(paths::document(uid, kResources, QString::fromLatin1(agendaResourceId)), stationFields(now)),
    };
    // Attempts are numbered from 1; once the attempt number reaches maxTransactionAttempts, or the
    // error is not retryable, the error propagates. An AlreadyExists on a later attempt means an
    // earlier one was applied.
    for (int attempt = 1;; ++attempt) {
        try {
            db.commit(writes);
            return;
        } catch (const StoreError &e) {
            if (e.errorCode() == cloud::ErrorCode::AlreadyExists)
                return;
            // The outcome of a failed attempt is unknown (it may have been applied); the next
            // one either writes or finds the business.
            if (attempt == cloud::Firestore::maxTransactionAttempts || !cloud::isRetryableInTransaction(e.errorCode()))
                throw;
        }
    }
}

void updateBusinessSettings(cloud::Firestore &db, const QString &uid, const QString &name,
                            const std::optional<QString> &phone, const std::optional<QString> &address)
{
    const Fields fields{
        {QStringLiteral("name"), Value::fromString(name)},
        {QStringLiteral("phone"), toValue(phone)},
        {QStringLiteral("address"), toValue(address)},
    };
    // The field mask lists only name, phone and address, so booking, createdAt and any other
    // stored field stay as they are.
    db.commit({Write::update(paths::business(uid), fields, fields.keys())});
}

OpResult saveBooking(cloud::Firestore &db, const QString &uid, const BookingSettings &booking,
                     const std::optional<QString> &)
{
    // The slug to release is the one stored now, read in the same transaction: the caller's
    // copy may be stale (another device moved the slug since), and trusting it would either
    // leave a claim behind for ever or try to release one that is gone. A business document
    // that changed between the read and the commit makes the attempt run again.
    bool slugChanges = false;
    try {
        // The lambda may run more than once; slugChanges is reassigned on each run after the read,
        // so the catch below sees the value from the last attempt that got that far.
        return db.runTransaction([&](cloud::Transaction &tx) -> OpResult {
            const QString businessPath = paths::business(uid);
            const auto doc = tx.get(businessPath);
            if (!doc)
                throw StoreError(cloud::ErrorCode::NotFound, QStringLiteral("saveBooking: no business ") + uid);
            const std::optional<BookingSettings> stored = businessFrom(*doc).booking;
            const QString storedSlug = stored ? stored->slug : QString();
            // Example: stored slug "a", new "b" releases "a" and claims "b"; stored "a", new "a"
            // writes no claim; no stored booking claims the new slug whatever it is.
            slugChanges = !stored || storedSlug != booking.slug;
            if (slugChanges) {
                // An empty stored slug has no claim document to remove.
                if (!storedSlug.isEmpty() && storedSlug != booking.slug)
                    tx.remove(paths::slug(storedSlug));
                // The claim holds only the uid; slugOwner reads it back.
                tx.set(paths::slug(booking.slug), Fields{{QStringLiteral("uid"), Value::fromString(uid)}});
            }
            const Fields fields{{QStringLiteral("booking"), toValue(booking)}};
            // Only the booking field is masked, so name, phone and address are left unchanged.
            tx.update(businessPath, fields, fields.keys());
            return OpResult::success();
        });
    } catch (const StoreError &e) {
        // The access rules refuse to overwrite a claim that holds another uid.
        if (slugChanges && e.errorCode() == cloud::ErrorCode::PermissionDenied)
            return OpResult::refused(Reason::SlugTaken);
        throw;
    }
}

std::optional<QString> slugOwner(cloud::Firestore &db, const QString &slug)
{
    const auto claim = db.get(paths::slug(slug));
    if (!claim)
        return std::nullopt;
    const QString uid = claim->fields.value(QStringLiteral("uid")).toString();
    // A claim whose uid field fails the document-id check is treated as unclaimed rather than
    // handed on as an owner.
    if (!isValidDocumentId(uid))
        return std::nullopt;
    return uid;
}

bool publishesUnder(const Business &business, const QString &slug)
{
    // All three must hold: a disabled booking, or one published under a different slug, gives
    // false.
    return business.booking && business.booking->enabled && business.booking->slug == slug;
}

Resource ensureAgendaResource(cloud::Firestore &db, const QString &uid, Instant now)
{
    // Only a missing station is written; a stored one, edited hours included, is returned
    // untouched.
    if (auto stored = getResource(db, uid, QString::fromLatin1(agendaResourceId)))
        return *stored;
    // A plain set with no precondition, so a concurrent call that also found it missing writes the
    // same fields with its own createdAt.
    db.commit({Write::set(paths::document(uid, kResources, QString::fromLatin1(agendaResourceId)), stationFields(now))});
    Resource station = defaultStation();
    // Matches the createdAt just written, so the returned value equals what a later read would
    // give.
    station.createdAt = now;
    return station;
}

std::optional<Resource> getResource(cloud::Firestore &db, const QString &uid, const QString &resourceId)
{
    if (!isValidDocumentId(resourceId))
        return std::nullopt;
    const auto doc = db.get(paths::document(uid, kResources, resourceId));
    if (!doc)
        return std::nullopt;
    return resourceFrom(*doc);
}

Query staffQuery(const QString &uid)
{
    // Only kind "person" matches, so the default station (kind "station") never appears among
    // staff.
    return businessQuery(uid, kResources, QStringLiteral("kind"), Value::fromString(QStringLiteral("person")));
}

QList<Resource> listStaff(cloud::Firestore &db, const QString &uid)
{
    QList<Resource> staff;
    for (const auto &doc : db.runQuery(staffQuery(uid)))
        staff.append(resourceFrom(doc));
    // Names compare by the current locale's collation rules, not by code points.
    QCollator collator{QLocale()};
    // Sorted by createdAt, then by name; two entries equal in both keep the order the query
    // returned them in.
    std::stable_sort(staff.begin(), staff.end(), [&collator](const Resource &a, const Resource &b) {
        if (a.createdAt < b.createdAt)
            return true;
        if (b.createdAt < a.createdAt)
            return false;
        // Equal instants (invalid ones sort first and equal each other): by name.
        return collator.compare(a.name, b.name) < 0;
    });
    return staff;
}

QString saveResource(cloud::Firestore &db, const QString &uid, const Resource &resource, Instant now)
{
    const Fields fields = resourceFields(resource);
    // A non-empty id means update: requireValidId throws before the request, and the mask covers
    // only resourceFields' keys, so createdAt is never overwritten.
    if (!resource.id.isEmpty()) {
        requireValidId(isValidDocumentId(resource.id), "resource", resource.id);
        db.commit({Write::update(paths::document(uid, kResources, resource.id), fields, fields.keys())});
        return resource.id;
    }
    // An empty id means create: the id is generated here, and createdAt is added only on this
    // path.
    const QString id = cloud::Firestore::newId();
    Fields created = fields;
    created.insert(QStringLiteral("createdAt"), Value::fromInstant(now));
    Write write = Write::set(paths::document(uid, kResources, id), created);
    // A fresh id must never replace someone else's document.
    write.precondition = cloud::Precondition{false, QString()};
    db.commit({write});
    return id;
}

Query timeOffQuery(const QString &uid, const DayRange &range)
{
    // The store filters only on endsAt > range.start; the other half of the overlap test, startsAt
    // < range.end, is applied in listTimeOff.
    Query q = businessQuery(uid, kTimeOff);
    q.filters.append(Filter{QStringLiteral("endsAt"), Filter::GreaterThan, Value::fromInstant(range.start)});
    return q;
}

QList<TimeOff> listTimeOff(cloud::Firestore &db, const QString &uid, const DayRange &range,
                           const std::optional<QString> &resourceId)
{
    // A malformed resource id returns an empty list without running the query.
    if (resourceId && !isValidDocumentId(*resourceId))
        return {};
    QList<TimeOff> blocks;
    for (const auto &doc : db.runQuery(timeOffQuery(uid, range))) {
        TimeOff t = timeOffFrom(doc);
        // A block with an unreadable start cannot be placed in the range.
        if (!t.startsAt.isValid() || !(t.startsAt < range.end))
            continue;
        // The resource filter runs here, after the query, which returns every resource's blocks in
        // the range.
        if (resourceId && t.resourceId != *resourceId)
            continue;
        blocks.append(t);
    }
    // The store answers a range query on endsAt ordered by endsAt, then id; a stable sort keeps
    // that order among equal starts.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TimeOff &a, const TimeOff &b) { return a.startsAt < b.startsAt; });
    return blocks;
}

void createTimeOff(cloud::Firestore &db, const QString &uid, const QString &resourceId, Instant startsAt,
                   Instant endsAt, const std::optional<QString> &reason, Instant now)
{
    requireValidId(isValidDocumentId(resourceId), "resource", resourceId);
    const Fields fields{
        {QStringLiteral("resourceId"), Value::fromString(resourceId)},
        {QStringLiteral("startsAt"), Value::fromInstant(startsAt)},
        {QStringLiteral("endsAt"), Value::fromInstant(endsAt)},
        {QStringLiteral("reason"), toValue(reason)},
        {QStringLiteral("createdAt"), Value::fromInstant(now)},
    };
    // A generated id with a must-not-exist precondition, so every call adds a new block.
    Write write = Write::set(paths::document(uid, kTimeOff, cloud::Firestore::newId()), fields);
    write.precondition = cloud::Precondition{false, QString()};
    db.commit({write});
}

void closeWholeDays(cloud::Firestore &db, const QString &uid, const QString &resourceId,
                    const QList<ClosedDay> &days, Instant now)
{
    requireValidId(isValidDocumentId(resourceId), "resource", resourceId);
    QList<Write> writes;
    for (const ClosedDay &closed : days) {
        // Every write is built before the commit, so a malformed day key throws from dayRange
        // before anything is sent.
        const DayRange range = dayRange(closed.day);
        const Fields fields{
            {QStringLiteral("resourceId"), Value::fromString(resourceId)},
            {QStringLiteral("startsAt"), Value::fromInstant(range.start)},
            {QStringLiteral("endsAt"), Value::fromInstant(range.end)},
            {QStringLiteral("reason"), toValue(std::optional<QString>(closed.reason))},
            {QStringLiteral("createdAt"), Value::fromInstant(now)},
        };
        // The hyphens are stripped from the day key, so the same day always maps to the same id,
        // and the set without a precondition overwrites that block.
        const QString id = QStringLiteral("dia") + QString(closed.day).remove(QLatin1Char('-'));
        writes.append(Write::set(paths::document(uid, kTimeOff, id), fields));
    }
    // An empty list sends no request.
    if (!writes.isEmpty())
        db.commit(writes);
}

void deleteTimeOff(cloud::Firestore &db, const QString &uid, const QString &timeOffId)
{
    requireValidId(isValidDocumentId(timeOffId), "time-off", timeOffId);
    // Remove carries no precondition.
    db.commit({Write::remove(paths::document(uid, kTimeOff, timeOffId))});
}

} // namespace vorna
