#pragma once
// Text handling shared by the entry forms.

#include <QString>

namespace vorna {

// The text without white space at either end, white space being what a web form's trim()
// removes: Unicode space separators, tab, vertical tab, form feed, the line terminators and the
// byte-order mark (but not U+0085, which QString::trimmed() would also remove).
QString trimWhiteSpace(const QString &text);

} // namespace vorna
