#pragma once
// Store operations on the business document, its resources (staff and the default station) and
// its time-off blocks. Each takes the store handle and the owner's uid first, blocks on the
// network, and raises cloud::StoreError for every store failure.

#include "results.h"
#include "schema.h"

namespace vorna {

// The default station: id "agenda", named "Agenda", open 07:00-21:00 every day.
Resource defaultStation();

// The business of the owner, or nullopt when it does not exist yet.
std::optional<Business> getBusiness(cloud::Firestore &db, const QString &uid);

// Creates the business (name, no phone, no address) and its default station in one commit, only
// when the business does not exist. When it exists (another window created it, or an earlier
// attempt whose reply was lost did) nothing changes and the call succeeds.
void createBusiness(cloud::Firestore &db, const QString &uid, const QString &name, Instant now);

// Sets name, phone and address (nullopt stored as null); fails not-found when there is no business.
void updateBusinessSettings(cloud::Firestore &db, const QString &uid, const QString &name,
                            const std::optional<QString> &phone, const std::optional<QString> &address);

// Replaces the booking settings and, when the slug differs from the stored one, moves the slug
// claim in the same commit (the stored slug is read in the same transaction; previousSlug, the
// slug the caller loaded, is only a hint and is not trusted). Refused with SlugTaken when
// another business holds the new slug; fails not-found when there is no business.
OpResult saveBooking(cloud::Firestore &db, const QString &uid, const BookingSettings &booking,
                     const std::optional<QString> &previousSlug);

// The owner whose booking address `slug` is: the uid its claim holds, in one read; nullopt when
// nobody claims it (or the claim holds no valid uid). Claims are read with administrator rights
// only (the booking service); owners may not read them.
std::optional<QString> slugOwner(cloud::Firestore &db, const QString &slug);

// Whether the business's booking page is switched on under `slug`: a claim left behind by an
// owner who moved to another address names nobody.
bool publishesUnder(const Business &business, const QString &slug);

// The default station as stored, recreating it with default values when missing.
Resource ensureAgendaResource(cloud::Firestore &db, const QString &uid, Instant now);

// One resource, or nullopt; nullopt without reading for an id that is not 1-40 letters and digits.
std::optional<Resource> getResource(cloud::Firestore &db, const QString &uid, const QString &resourceId);

// The query listStaff runs.
cloud::Query staffQuery(const QString &uid);
// Members of staff (kind "person", active or not), oldest first; equal creation instants by name.
QList<Resource> listStaff(cloud::Firestore &db, const QString &uid);

// Updates the resource with resource.id (fails not-found when missing; createdAt untouched) or,
// with an empty id, creates one with a store-generated id. Gives the written id. A malformed id
// fails invalid-argument before any request.
QString saveResource(cloud::Firestore &db, const QString &uid, const Resource &resource, Instant now);

// The query listTimeOff runs: every block that ends after the range starts.
cloud::Query timeOffQuery(const QString &uid, const DayRange &range);
// Time-off blocks overlapping the range, of one resource when given, ordered by start; empty
// without reading for a malformed resource id.
QList<TimeOff> listTimeOff(cloud::Firestore &db, const QString &uid, const DayRange &range,
                           const std::optional<QString> &resourceId = std::nullopt);

// Fails invalid-argument before any request for a malformed resource id.
void createTimeOff(cloud::Firestore &db, const QString &uid, const QString &resourceId, Instant startsAt,
                   Instant endsAt, const std::optional<QString> &reason, Instant now);

// A whole day to close, from its 00:00 to the next day's (business time), with its reason.
struct ClosedDay {
    QString day;       // a day key
    QString reason;
};

// Closes each day on the resource in one commit: all of them are stored or none. A day's block
// has the id "dia" and the day's digits, so closing a day again (from another window, or after a
// lost reply) rewrites the same block instead of adding a second. Raises TimeTextError for a
// malformed day key and fails invalid-argument for a malformed resource id, before any request.
void closeWholeDays(cloud::Firestore &db, const QString &uid, const QString &resourceId,
                    const QList<ClosedDay> &days, Instant now);

// Deleting a block that no longer exists succeeds; a malformed id fails invalid-argument before
// any request.
void deleteTimeOff(cloud::Firestore &db, const QString &uid, const QString &timeOffId);

} // namespace vorna
