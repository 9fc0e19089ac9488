#pragma once
// What a shop's public page shows of its days: the shop behind a slug, the bookable barbers, and
// for each day their bookable day (weekly hours less closures, and the time appointments hold).
// Busy time is bare intervals: nothing about the customers leaves here.

#include "domain/bookableday.h"
#include "failure.h"
#include "store/cloud/firestore.h"
#include "store/schema.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <future>
#include <memory>
#include <optional>

namespace vorna::bookingapi {

// Everything read for a shop over a run of days, in one wave of reads after the slug.
struct ShopData {
    QString slug;
    QString uid;
    Business business;
    QList<ServiceItem> services;
    QList<Resource> barbers;       // active persons in staff order, or the station when there is none
    Resource station;
    QString firstDay;              // the days read: firstDay .. firstDay + days - 1
    int days = 0;
    QList<TimeOff> timeOff;
    QList<Appointment> appointments;

    bool covers(const QString &dayKey) const;
    const Resource *barber(const QString &id) const;
};

struct BarberDay {
    QString id;
    QString name;
    BookableDay day;
};

// The barbers' bookable days on one day that `data` covers, in page order. A barber whose stored
// hours are malformed works nothing that day rather than failing the whole page.
QList<BarberDay> barberDays(const ShopData &data, const QString &dayKey);

// Whether some barber fits `minutes` at some start of the day.
bool hasFreeTime(const QList<BarberDay> &day, int minutes, Instant now);

// A slug as the booking settings accept it: lower-case letters and digits in groups joined by
// single hyphens, at most 60 characters.
bool isPlausibleSlug(const QString &slug);

enum class Freshness { Cached, Fresh };

// Loads shop data through the store with administrator rights. A loaded run of days may be
// answered again for a short time (the page's day requests); a booking always reads afresh and
// then forgets the shop's cached days. Thread-safe: concurrent requests for the same uncached
// days share one load.
class ShopDays {
public:
    ShopDays(std::shared_ptr<cloud::Firestore> db, int cacheMs);

    // nullptr when the slug names no shop, or its page is switched off. Raises cloud::StoreError.
    std::shared_ptr<const ShopData> load(const QString &slug, const QString &firstDay, int days,
                                         Freshness freshness = Freshness::Cached);
    void forget(const QString &slug);

    cloud::Firestore &db() { return *m_db; }

private:
    using Loaded = std::shared_ptr<const ShopData>;
    Loaded read(const QString &slug, const QString &firstDay, int days);

    struct Entry {
        qint64 expiresAtMs = 0;
        std::shared_future<Loaded> result;
    };
    std::shared_ptr<cloud::Firestore> m_db;
    int m_cacheMs;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

// The day the public page shows, and the shop it belongs to.
struct PageDay {
    std::shared_ptr<const ShopData> shop;
    QString day;
    QList<BarberDay> barbers;      // nobody works on a day past the booking horizon
};

// The day `asked` of the page `slug`, or, with none asked, the first day from today with room for
// the shop's shortest service: the coming week in one read, the rest of the horizon only when
// that week is full. NotFound for a page that is missing or switched off.
Outcome<PageDay> pageDay(ShopDays &shops, const QString &slug, const std::optional<QString> &asked, Instant now);

} // namespace vorna::bookingapi
