/*
 * Holds the booking page rules that touch neither storage nor widgets: a slug derived from a name,
 * the reserved words, the full check that turns a BookingInput into BookingSettings or one
 * message, new service ids and the public link. The settings screen calls slugFromName,
 * newServiceId and publicBookingLink, and saveBookingForm calls parseBookingInput.
 */
#include "ui/workspace/bookingsettings/bookingrules.h"

#include "domain/businesstime.h"
#include "domain/identity.h"

#include <QRegularExpression>
#include <QUuid>

namespace vorna {

QString slugFromName(const QString &name)
{
    QString plain;
    // NFD splits an accented letter into its base letter plus a combining mark; dropping the marks
    // turns "Peña" into "Pena".
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            plain.append(c);
    plain = plain.toLower();
    QString slug;
    bool gap = false;
    // Only ASCII letters and digits are kept, and each run of anything else becomes one hyphen:
    // "Barbería El Cangrejo" gives "barberia-el-cangrejo".
    for (const QChar c : plain) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            slug.append(c);
            gap = false;
        } else if (!gap) {
            slug.append(u'-');
            gap = true;
        }
    }
    // Trailing hyphens always go; leading ones go only when front is true.
    auto trimHyphens = [](QString &s, bool front) {
        while (s.endsWith(u'-'))
            s.chop(1);
        while (front && s.startsWith(u'-'))
            s.remove(0, 1);
    };
    trimHyphens(slug, true);
    // A cut at 40 characters can end on a hyphen, so the tail is trimmed again afterwards.
    slug.truncate(40);
    trimHyphens(slug, false);
    // An empty name, or one with no ASCII letter or digit, falls back to "negocio".
    return slug.isEmpty() ? QStringLiteral("negocio") : slug;
}

bool isReservedSlug(const QString &slug)
{
    static const QStringList reserved{QStringLiteral("app"),      QStringLiteral("api"),
                                      QStringLiteral("admin"),    QStringLiteral("vorna"),
                                      QStringLiteral("zorbatek"), QStringLiteral("yappy"),
                                      QStringLiteral("whatsapp"), QStringLiteral("banco-general"),
                                      QStringLiteral("soporte")};
    // Exact, case-sensitive match; parseBookingInput calls it only after the pattern has forced
    // lower case.
    return reserved.contains(slug);
}

std::variant<BookingSettings, QString> parseBookingInput(const BookingInput &input)
{
    // Lower-case words of letters and digits joined by single hyphens, with no leading, trailing
    // or doubled hyphen.
    static const QRegularExpression slugPattern(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    // Service ids are 1 to 40 letters, digits or hyphens, which covers the 8-character ids
    // newServiceId makes.
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9-]{1,40}$"));

    // The trimmed slug is both the one checked and the one stored.
    const QString slug = input.slug.trimmed();
    // The pattern runs first, so an empty slug gets this message rather than the length message.
    if (!slugPattern.match(slug).hasMatch())
        return QStringLiteral("Solo letras minúsculas, números y guiones (por ejemplo barberia-el-cangrejo)");
    if (slug.size() < 3)
        return QStringLiteral("Mínimo 3 caracteres");
    if (slug.size() > 40)
        return QStringLiteral("Máximo 40 caracteres");
    if (isReservedSlug(slug))
        return QStringLiteral("Ese enlace no se puede usar");

    // Rows are checked in order, and the first broken rule of the first bad row is returned.
    // Prices are checked only in the second pass, after all rows and the count limit have passed.
    for (const ServiceRow &row : input.services) {
        if (!idPattern.match(row.id).hasMatch())
            return QStringLiteral("Revisa los datos");
        const QString name = row.name.trimmed();
        if (name.isEmpty())
            return QStringLiteral("Escribe el nombre");
        if (name.size() > 60)
            return QStringLiteral("Máximo 60 caracteres");
        if (!isValidDuration(row.minutes))
            return QStringLiteral("Duración no válida");
    }
    // The count comes after the row checks, so 31 rows whose first row has no name report the
    // missing name.
    if (input.services.size() > kMaxServices)
        return QStringLiteral("Máximo 30 servicios");

    BookingSettings settings{input.enabled, slug, {}};
    for (const ServiceRow &row : input.services) {
        const QString name = row.name.trimmed();
        const std::optional<qint64> cents = parseMoney(row.price);
        if (!cents)
            return QStringLiteral("Revisa el precio de «") + name + QStringLiteral("»");
        settings.services.append(ServiceItem{row.id, name, row.minutes, *cents});
    }
    // Enabling with no rows is refused last; a disabled page may have no services at all.
    if (input.enabled && input.services.isEmpty())
        return QStringLiteral("Agrega al menos un servicio para activar la página");
    return settings;
}

QString newServiceId()
{
    // The first 8 characters of the braceless UUID are its first hexadecimal group, so they hold
    // no hyphen.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

QString publicBookingLink(const QString &base, const QString &slug)
{
    // Plain concatenation: nothing is escaped and no separator is added.
    return base + QStringLiteral("?n=") + slug;
}

} // namespace vorna
