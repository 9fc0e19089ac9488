/*
 * Turns service codes and booking data into the Spanish texts the public page shows. Known codes
 * map to fixed sentences in reasonMessage, and its two callers fall back differently.
 * failureMessage falls back to the lost-connection sentence, and refusalMessage falls back to the
 * invalid-input one. The line builders join a day and time, a name, a duration and an amount with
 * middle dots.
 */
#include "booking/bookingtexts.h"

#include "domain/businesstime.h"
#include "domain/identity.h"

namespace vorna::booking {

std::optional<QString> reasonMessage(const QString &code)
{
    // Codes compare exactly, case included. An unlisted code yields nullopt so each caller picks
    // its own fallback.
    if (code == QLatin1String("not_free"))
        return QStringLiteral("Esa hora se acaba de ocupar. Elige otra.");
    if (code == QLatin1String("too_many"))
        return QStringLiteral("Ya tienes 3 citas apartadas. Llama al negocio si necesitas otra.");
    if (code == QLatin1String("phone_taken"))
        return QStringLiteral("Ese celular ya está registrado con otra cédula. Llama al negocio.");
    if (code == QLatin1String("invalid"))
        return QStringLiteral("Revisa la cédula (8-123-4567) y el celular (6123-4567).");
    if (code == QLatin1String("rate_limited"))
        return QStringLiteral("Muchos intentos seguidos. Espera un minuto.");
    return std::nullopt;
}

QString connectionLostMessage()
{
    return QStringLiteral("Se cayó la conexión. Intenta de nuevo.");
}

QString failureMessage(const std::optional<QString> &code)
{
    if (code) {
        // A code that reasonMessage does not know is treated like no code at all.
        if (std::optional<QString> message = reasonMessage(*code))
            return *message;
    }
    return connectionLostMessage();
}

QString refusalMessage(const QString &reason)
{
    // The dereference cannot fail, since invalid is one of the codes reasonMessage lists.
    return reasonMessage(reason).value_or(*reasonMessage(QStringLiteral("invalid")));
}

QString greeting(const QString &businessName)
{
    return QStringLiteral("¡Hola! Soy el asistente de %1. Dime qué te quieres hacer y para cuándo, y te busco una hora.")
        .arg(businessName);
}

QString bookedTurnText()
{
    return QStringLiteral("¡Listo! Tu cita quedó apartada. Te esperamos.");
}

QString capitalized(const QString &text)
{
    // Only the first character is raised, so "martes" becomes "Martes". An empty text comes back
    // unchanged.
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

namespace {

QString dayAndTime(Instant startsAt)
{
    // Replies are read so that an instant that is not one never gets here; an empty text
    // rather than a failure keeps the page standing if one did.
    if (!startsAt.isValid())
        return QString();
    return QStringLiteral("%1, %2").arg(dayLabel(dayKeyOf(startsAt)), timeLabel(startsAt));
}

} // namespace

QString proposalLine(Instant startsAt, const QString &barber, int minutes, qint64 totalCents)
{
    return QStringLiteral("%1 con %2 · %3 · %4")
        .arg(dayAndTime(startsAt), barber, durationLabel(minutes), formatMoney(totalCents));
}

QString bookedLine(Instant startsAt, const QString &barber, const QString &description, qint64 totalCents)
{
    return QStringLiteral("%1 con %2 · %3 · %4").arg(dayAndTime(startsAt), barber, description, formatMoney(totalCents));
}

QString doesNotFitMessage(int minutes)
{
    return QStringLiteral("No cabe a esa hora (%1). Elige otra hora o menos servicios.").arg(durationLabel(minutes));
}

QString totalLine(int minutes, qint64 cents)
{
    return QStringLiteral("%1 · %2").arg(durationLabel(minutes), formatMoney(cents));
}

} // namespace vorna::booking
