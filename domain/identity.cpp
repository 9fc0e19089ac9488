#include "identity.h"

#include "textpatterns.h"

#include <QRegularExpression>

namespace vorna {

namespace {

bool allAsciiDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

QString asciiDigitsOnly(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

// A run of decimal digits read as a number, written back without leading zeros ("0004" reads
// "4", "0000" reads "0"). The runs are at most six digits, so no overflow is possible.
QString withoutLeadingZeros(QStringView digits)
{
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    return digits.mid(first).toString();
}

} // namespace

std::optional<QString> normalizeNationalId(const QString &text)
{
    if (text.size() > 30)
        return std::nullopt;
    // Unicode properties make \s match every white space character, not only ASCII blanks; the
    // digit classes stay ASCII because they are written as [0-9].
    static const QRegularExpression typed = wholeTextPattern(
        QStringLiteral(R"((?:(0?[1-9]|1[0-3])(?:\s*-?\s*(AV|PI))?|(PE|E|N))\s*-\s*([0-9]{1,4})\s*-\s*([0-9]{1,6}))"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression canonical = wholeTextPattern(
        QStringLiteral(R"((([1-9]|1[0-3])(AV|PI)?|E|N|PE)-[0-9]{1,4}-[0-9]{1,6})"));

    const QString upper = text.trimmed().toUpper();
    const QRegularExpressionMatch m = typed.match(upper);
    if (!m.hasMatch())
        return std::nullopt;

    QString prefix;
    if (m.hasCaptured(1))
        prefix = withoutLeadingZeros(m.capturedView(1)) + m.captured(2);
    else
        prefix = m.captured(3);
    const QString built = prefix + u'-' + withoutLeadingZeros(m.capturedView(4)) + u'-'
                          + withoutLeadingZeros(m.capturedView(5));
    if (!canonical.match(built).hasMatch())
        return std::nullopt;
    return built;
}

std::optional<QString> normalizeMobile(const QString &text)
{
    QString digits = asciiDigitsOnly(text);
    if (digits.size() == 11 && digits.startsWith(u"507"))
        digits.remove(0, 3);
    if (digits.size() != 8 || digits[0] != u'6')
        return std::nullopt;
    return QStringLiteral("+507") + digits;
}

QString formatMobile(const QString &stored)
{
    if (stored.size() != 12 || !stored.startsWith(u"+507"))
        return stored;
    const QStringView number = QStringView(stored).mid(4);
    if (!allAsciiDigits(number))
        return stored;
    return number.left(4).toString() + u'-' + number.mid(4).toString();
}

std::optional<QString> normalizeBusinessPhone(const QString &text)
{
    for (QChar c : text) {
        const bool allowed = isAsciiDigit(c) || c.isSpace() || c == u'+' || c == u'(' || c == u')'
                             || c == u'.' || c == u'-';
        if (!allowed)
            return std::nullopt;
    }
    QString digits = asciiDigitsOnly(text);
    if ((digits.size() == 10 || digits.size() == 11) && digits.startsWith(u"507"))
        digits.remove(0, 3);
    if (digits.size() != 7 && digits.size() != 8)
        return std::nullopt;
    return QStringLiteral("+507") + digits;
}

QString formatBusinessPhone(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return QString();
    QStringView number(*stored);
    if (number.startsWith(u"+507"))
        number = number.mid(4);
    if ((number.size() != 7 && number.size() != 8) || !allAsciiDigits(number))
        return *stored;
    return number.left(number.size() - 4).toString() + u'-' + number.right(4).toString();
}

bool hasControlChars(const QString &text, LineBreaks lineBreaks)
{
    for (QChar c : text) {
        const char16_t code = c.unicode();
        // The C1 controls (U+0080 to U+009F) are as invisible as the C0 ones; the direction
        // embeddings, overrides and isolates reorder what follows them, so a name holding one can
        // be drawn as a different name.
        const bool control = code < 32 || (code >= 127 && code <= 0x9F);
        const bool direction = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (!control && !direction)
            continue;
        if (lineBreaks == LineBreaks::Allowed && (code == u'\n' || code == u'\r' || code == u'\t'))
            continue;
        return true;
    }
    return false;
}

QString initials(const QString &name)
{
    QString result;
    int taken = 0;
    qsizetype i = 0;
    const qsizetype n = name.size();
    while (i < n && taken < 2) {
        while (i < n && name[i].isSpace())
            ++i;
        if (i >= n)
            break;
        // The first character of the word is a whole code point, so a letter outside the
        // basic plane keeps both halves of its surrogate pair.
        const qsizetype width = (name[i].isHighSurrogate() && i + 1 < n && name[i + 1].isLowSurrogate()) ? 2 : 1;
        result += name.mid(i, width).toUpper();
        ++taken;
        while (i < n && !name[i].isSpace())
            ++i;
    }
    return result;
}

std::optional<qint64> parseMoney(const QString &text)
{
    static const QRegularExpression pattern =
        wholeTextPattern(QStringLiteral(R"(\$?([0-9]+)(?:[.,]([0-9]{1,2}))?)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString dollars = withoutLeadingZeros(m.capturedView(1));
    if (dollars.size() > 5)
        return std::nullopt;
    QString fraction = m.captured(2);
    while (fraction.size() < 2)
        fraction.append(u'0');
    const qint64 cents = dollars.toLongLong() * 100 + fraction.toLongLong();
    if (cents > maxCents)
        return std::nullopt;
    return cents;
}

QString formatCents(qint64 cents)
{
    Q_ASSERT(cents >= 0);
    return QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString formatMoney(qint64 cents)
{
    return u'$' + formatCents(cents);
}

} // namespace vorna
