/*
 * Builds routes by adding one percent-encoded query pair to a route constant, and compares routes
 * by their path alone. Each builder returns the bare constant when its value is empty. week joins
 * two pairs by running withQuery on an empty route and dropping the leading "?".
 */
#include "ui/elements/routes.h"

#include <QUrl>

namespace vorna::routes {

QString withQuery(const QString &route, const QString &key, const QString &value)
{
    // An empty value drops the whole pair; the key itself is added unencoded.
    if (value.isEmpty())
        return route;
    // Everything outside the unreserved characters is escaped, "+" included, so a query value
    // never splits or changes meaning when read back.
    return route + QLatin1Char('?') + key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString agendaDay(const QString &day)
{
    return withQuery(kAgenda, QStringLiteral("dia"), day);
}

QString newAppointment(const QString &day)
{
    return withQuery(kNewAppointment, QStringLiteral("dia"), day);
}

QString reminders(const QString &day)
{
    return withQuery(kReminders, QStringLiteral("dia"), day);
}

QString week(const QString &day, const QString &barber)
{
    const QString withDay = withQuery(kWeek, QStringLiteral("dia"), day);
    if (barber.isEmpty())
        return withDay;
    // With barber "b 1" this gives "barbero=b%201"; with an empty day the result is
    // "/app/agenda/semana/?barbero=b%201", and with a day of "x" it is "...?dia=x&barbero=b%201".
    const QString rest = withQuery(QString(), QStringLiteral("barbero"), barber).mid(1);
    return withDay + (day.isEmpty() ? QLatin1Char('?') : QLatin1Char('&')) + rest;
}

QString appointment(const QString &id)
{
    return withQuery(kAppointment, QStringLiteral("id"), id);
}

QString customers(const QString &query)
{
    return withQuery(kCustomers, QStringLiteral("q"), query);
}

QString customerCard(const QString &id)
{
    return withQuery(kCustomerCard, QStringLiteral("id"), id);
}

QString bookingPage(const QString &slug)
{
    return withQuery(kBookingPage, QStringLiteral("n"), slug);
}

QString withoutTrailingSlash(const QString &route)
{
    // The size check keeps the root "/" intact.
    if (route.size() > 1 && route.endsWith(QLatin1Char('/')))
        return route.chopped(1);
    return route;
}

bool isUnder(const QString &route, const QString &section)
{
    // The query is cut off first: "/app/agenda/cita/?id=7" becomes "/app/agenda/cita", which lies
    // under "/app/agenda/". "/app/agendas/" does not, because a "/" must follow the base.
    const QString path = withoutTrailingSlash(route.section(QLatin1Char('?'), 0, 0));
    const QString base = withoutTrailingSlash(section);
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

} // namespace vorna::routes
