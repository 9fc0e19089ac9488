#pragma once
// What the public booking page says: the refusal and failure messages of bookings and chat,
// and the lines that describe a proposal, a booked appointment and a choice of services.

#include "domain/instant.h"

#include <QString>

#include <optional>

namespace vorna::booking {

// The message of a refusal or failure code (not_free, too_many, phone_taken, invalid,
// rate_limited); nullopt for any other code.
std::optional<QString> reasonMessage(const QString &code);

// "Se cayó la conexión. Intenta de nuevo."
QString connectionLostMessage();

// What a failed request tells the customer (chat turn or form alert): the code's message, or
// the lost-connection sentence for an unknown code or none.
QString failureMessage(const std::optional<QString> &code);

// What a booking reply that is not a success tells: the message of its reason, or the
// `invalid` message when the reason is missing or unknown.
QString refusalMessage(const QString &reason);

// "¡Hola! Soy el asistente de <name>. Dime qué te quieres hacer y para cuándo, y te busco una hora."
QString greeting(const QString &businessName);

// "¡Listo! Tu cita quedó apartada. Te esperamos."
QString bookedTurnText();

// The text with its first letter in upper case ("lunes 10 de marzo" -> "Lunes 10 de marzo").
QString capitalized(const QString &text);

// "<day label>, <time> con <barber> · <duration> · <money>", for a proposal.
QString proposalLine(Instant startsAt, const QString &barber, int minutes, qint64 totalCents);

// "<day label>, <time> con <barber> · <description> · <money>", for a booked appointment.
QString bookedLine(Instant startsAt, const QString &barber, const QString &description, qint64 totalCents);

// "No cabe a esa hora (<duration>). Elige otra hora o menos servicios."
QString doesNotFitMessage(int minutes);

// "<duration> · <money>", the total of the ticked services.
QString totalLine(int minutes, qint64 cents);

} // namespace vorna::booking
