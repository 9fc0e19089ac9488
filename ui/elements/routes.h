#pragma once
// Every route of the interface, in one place. Routes are absolute and end in "/" before any
// query (the router also accepts them without it); builders percent-encode their query values,
// so a value with "&", "#", "+" or spaces arrives as typed.

#include <QString>

namespace vorna::routes {

inline const QString kRoot = QStringLiteral("/");
inline const QString kSignIn = QStringLiteral("/ingresar/");
inline const QString kSignUp = QStringLiteral("/registro/");
inline const QString kWorkspace = QStringLiteral("/app/");
inline const QString kNewBusiness = QStringLiteral("/app/nuevo-negocio/");
inline const QString kAgenda = QStringLiteral("/app/agenda/");
inline const QString kNewAppointment = QStringLiteral("/app/agenda/nueva/");
inline const QString kAppointment = QStringLiteral("/app/agenda/cita/");
inline const QString kReminders = QStringLiteral("/app/agenda/recordatorios/");
inline const QString kFreeNow = QStringLiteral("/app/agenda/libres/");
inline const QString kWeek = QStringLiteral("/app/agenda/semana/");
inline const QString kCustomers = QStringLiteral("/app/clientes/");
inline const QString kCustomerCard = QStringLiteral("/app/clientes/ficha/");
inline const QString kSummary = QStringLiteral("/app/resumen/");
inline const QString kSettings = QStringLiteral("/app/ajustes/");
inline const QString kStaff = QStringLiteral("/app/ajustes/barberos/");
inline const QString kBookingSettings = QStringLiteral("/app/ajustes/reservas/");
inline const QString kBookingPage = QStringLiteral("/reservar/");
inline const QString kNotFound = QStringLiteral("/404/");

// `route` followed by "?key=value" with the value percent-encoded; the bare route when the value
// is empty.
QString withQuery(const QString &route, const QString &key, const QString &value);

// The agenda of a day key ("2025-03-14"); today's agenda with an empty day.
QString agendaDay(const QString &day);
// The new-appointment form for a day key.
QString newAppointment(const QString &day);
// The reminders of a day key (tomorrow's with an empty day).
QString reminders(const QString &day);
// The week holding a day key (this week with an empty day), of one barber's resource id (every
// barber with an empty id).
QString week(const QString &day, const QString &barber = QString());
// One appointment's detail.
QString appointment(const QString &id);
// The customer list filtered by `query` (the whole list when empty).
QString customers(const QString &query = QString());
// One customer's card.
QString customerCard(const QString &id);
// The public booking page of a business's booking name.
QString bookingPage(const QString &slug);

// The route with one trailing "/" removed ("/" stays "/"), for comparing a route with a section.
QString withoutTrailingSlash(const QString &route);
// Whether `route` is `section` or lies under it ("/app/agenda/cita/" lies under "/app/agenda/").
bool isUnder(const QString &route, const QString &section);

} // namespace vorna::routes
