#pragma once
// Values that identify and reach people, and money amounts. None of these functions has side
// effects or raises: a refused value is std::nullopt, and the calling form shows its own message.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace vorna {

// Money is whole cents; every stored amount lies in 0..maxCents (ten thousand dollars).
inline constexpr qint64 maxCents = 1000000;

// Field messages of the forms that apply these rules.
inline constexpr QStringView nationalIdMessage = u"Escribe la cédula como en el documento (por ejemplo 8-123-4567)";
inline constexpr QStringView mobileMessage = u"Escribe un celular de Panamá (6xxx-xxxx)";
inline constexpr QStringView businessPhoneMessage = u"Escribe un teléfono de Panamá de 7 u 8 dígitos";

// Whether carriage return, line feed and tab are acceptable in a text (multi-line fields).
enum class LineBreaks { Forbidden, Allowed };

// Canonical cédula ("8-123-4567", "8AV-1-2", "PE-12-345") from typed text, or nullopt when the
// text is longer than 30 UTF-16 units (before trimming) or not a cédula.
std::optional<QString> normalizeNationalId(const QString &text);

// "+507" and 8 digits starting with 6, from any typed form (non-digits are ignored); nullopt
// when the digits are not a Panamanian mobile number.
std::optional<QString> normalizeMobile(const QString &text);

// "6123-4567" for a stored "+50761234567"; any other text comes back unchanged.
QString formatMobile(const QString &stored);

// "+507" and 7 or 8 digits from a trimmed, non-empty typed telephone; nullopt when it holds
// letters or other symbols, or does not leave 7 or 8 digits.
std::optional<QString> normalizeBusinessPhone(const QString &text);

// "223-4567" or "6123-4567" for a stored telephone; empty for nullopt or empty; any other
// stored text unchanged.
QString formatBusinessPhone(const std::optional<QString> &stored);

// True when the text holds a control character (below U+0020, U+007F to U+009F) or an invisible
// direction control (U+202A to U+202E, U+2066 to U+2069); with LineBreaks::Allowed the characters
// tab, line feed and carriage return do not count.
bool hasControlChars(const QString &text, LineBreaks lineBreaks = LineBreaks::Forbidden);

// Upper-cased first characters (code points) of the first two words; empty for a blank name.
QString initials(const QString &name);

// Cents from dollars typed as "10", "$8.5" or "8,05"; nullopt for other forms or above maxCents.
std::optional<qint64> parseMoney(const QString &text);

// "8.50" for 850 cents: no currency sign, no thousands separators. Cents must not be negative.
QString formatCents(qint64 cents);

// "$8.50" for 850 cents. Cents must not be negative.
QString formatMoney(qint64 cents);

} // namespace vorna
