#pragma once
// A block of a screen drawn anew from changed data (a change made on another computer) keeps what
// the owner was doing in the old one: the text typed into its named inputs, the open sections and
// the focus. Controls are matched by the chain of object names from the block down to them, so a
// form inside the expander "refund-abc" matches only the same form of the same refund.

#include <QString>

class QWidget;

namespace vorna {

// Copies into `to` the text the owner typed in `from` (inputs edited since they were last filled
// in by the program) and opens in `to` the expanders open in `from`.
void carryOver(const QWidget *from, QWidget *to);

// Whether the owner typed into an input of `within` since the program last filled it in.
bool hasTypedText(const QWidget *within);

// The path of the named control of `within` that holds the focus, or an empty text. Taken before
// the focus is held elsewhere while `within` is replaced.
QString focusedPath(const QWidget *within);

// The control of `root` at `path` (as carryOver returns it), or nullptr.
QWidget *findByPath(QWidget *root, const QString &path);

} // namespace vorna
