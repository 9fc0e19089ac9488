#pragma once
// The rules behind the booking page settings: the suggested address word, the reserved ones,
// the check of the whole form and the public link customers open.

#include "store/schema.h"

#include <QList>
#include <QString>

#include <variant>

namespace vorna {

inline constexpr int kMaxServices = 30;

// A service row as the form holds it: the price is the text as typed.
struct ServiceRow {
    QString id;
    QString name;
    int minutes = 30;
    QString price;

    friend bool operator==(const ServiceRow &, const ServiceRow &) = default;
};

struct BookingInput {
    bool enabled = false;
    QString slug;
    QList<ServiceRow> services;

    friend bool operator==(const BookingInput &, const BookingInput &) = default;
};

// The address word suggested by a business name: accents dropped, lower case, runs of anything
// else as one "-", at most 40 characters; "negocio" when nothing is left.
QString slugFromName(const QString &name);

// Words kept for the system and its partners.
bool isReservedSlug(const QString &slug);

// The settings to store, or the one Spanish message of the first rule the form breaks.
std::variant<BookingSettings, QString> parseBookingInput(const BookingInput &input);

// 8 lower-case hexadecimal digits, the start of a random UUID.
QString newServiceId();

// `base` (ending in "/") followed by "?n=" and the slug.
QString publicBookingLink(const QString &base, const QString &slug);

} // namespace vorna
