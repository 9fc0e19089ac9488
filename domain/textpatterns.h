#pragma once
// Internal helpers of the domain library: regular expressions and character tests shared by the
// text rules.

#include <QRegularExpression>

namespace vorna {

// Compiles a pattern that must match the whole text, once. The pattern is anchored with \A and
// \z rather than ^ and $, because $ would also accept a trailing line break. Compiling eagerly
// leaves matching a read-only operation that several threads may share through a static.
inline QRegularExpression wholeTextPattern(const QString &pattern,
                                           QRegularExpression::PatternOptions options = {})
{
    QRegularExpression re(QRegularExpression::anchoredPattern(pattern), options);
    re.optimize();
    return re;
}

// 0 to 9 only: other scripts' digits are not part of a number the owner types.
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace vorna
