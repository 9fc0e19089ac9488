/*
 * Strips white space from both ends by moving two indices inward past what isWhiteSpace accepts,
 * then copying the middle.
 */
#include "ui/entry/entrytext.h"

namespace vorna {

namespace {

bool isWhiteSpace(QChar c)
{
    // U+FEFF counts even though isSpace() rejects it.
    if (c == QChar(0xFEFF))
        return true;
    if (c == QChar(0x0085))
        return false;
    return c.isSpace();
}

} // namespace

QString trimWhiteSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace vorna
