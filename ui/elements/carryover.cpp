/*
 * Carries the owner's edits from an old block of widgets to its rebuilt twin by matching controls
 * through the chain of object names under the block. pathOf builds that chain and skips unnamed
 * ancestors; findByPath narrows the candidates by the last name, then compares whole chains.
 * carryOver walks every descendant of the old block and copies modified line and plain-text inputs
 * and open expanders into their matches, while hasTypedText and focusedPath read the old block
 * before it is replaced.
 */
#include "ui/elements/carryover.h"

#include "ui/elements/expander.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

namespace vorna {

namespace {

// The object names from below `root` down to `w`, or empty when `w` or one of them has none
// that could tell it apart.
QString pathOf(const QWidget *root, const QWidget *w)
{
    QStringList names;
    // Unnamed ancestors are skipped rather than ending the walk, and root itself is left out, so a
    // control "amount" under an unnamed box inside "refund-abc" gives "refund-abc/amount".
    for (const QWidget *at = w; at && at != root; at = at->parentWidget()) {
        if (!at->objectName().isEmpty())
            names.prepend(at->objectName());
    }
    if (w->objectName().isEmpty())
        return QString();
    return names.join(u'/');
}

} // namespace

QWidget *findByPath(QWidget *root, const QString &path)
{
    if (!root || path.isEmpty())
        return nullptr;
    const QString last = path.section(u'/', -1);
    // The search by name is recursive; comparing the whole path then rejects controls of the same
    // name under other parents.
    for (QWidget *w : root->findChildren<QWidget *>(last)) {
        if (pathOf(root, w) == path)
            return w;
    }
    return nullptr;
}

bool hasTypedText(const QWidget *within)
{
    if (!within)
        return false;
    for (const QLineEdit *line : within->findChildren<QLineEdit *>()) {
        if (line->isModified() && !line->text().isEmpty())
            return true;
    }
    for (const QPlainTextEdit *text : within->findChildren<QPlainTextEdit *>()) {
        if (text->document()->isModified() && !text->toPlainText().isEmpty())
            return true;
    }
    return false;
}

QString focusedPath(const QWidget *within)
{
    const QWidget *focus = QApplication::focusWidget();
    return within && focus && within->isAncestorOf(focus) ? pathOf(within, focus) : QString();
}

void carryOver(const QWidget *from, QWidget *to)
{
    if (!from || !to)
        return;
    for (const QWidget *w : from->findChildren<QWidget *>()) {
        const QString path = pathOf(from, w);
        if (path.isEmpty())
            continue;
        QWidget *same = findByPath(to, path);
        if (!same)
            continue;
        // Only inputs flagged as modified count as typed; setting the flag on the copy keeps them
        // counted if the block is rebuilt once more.
        if (const auto *line = qobject_cast<const QLineEdit *>(w); line && line->isModified()) {
            if (auto *target = qobject_cast<QLineEdit *>(same)) {
                target->setText(line->text());
                target->setModified(true);
                target->setCursorPosition(line->cursorPosition());
            }
        } else if (const auto *text = qobject_cast<const QPlainTextEdit *>(w); text && text->document()->isModified()) {
            if (auto *target = qobject_cast<QPlainTextEdit *>(same)) {
                target->setPlainText(text->toPlainText());
                target->document()->setModified(true);
            }
        } else if (const auto *expander = qobject_cast<const Expander *>(w); expander && expander->isExpanded()) {
            if (auto *target = qobject_cast<Expander *>(same))
                target->setExpanded(true);
        }
    }
}

} // namespace vorna
