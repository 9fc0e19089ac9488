/*
 * Replaces the context menu of line inputs across the application with a Spanish edit menu. One
 * application-wide event filter catches context-menu events, and only for a QLineEdit whose policy
 * is still the default does it build the menu with makeEditMenu and pop it up, consuming the
 * event.
 */
#include "ui/elements/editmenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace vorna {

namespace {

class EditMenuFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto *input = qobject_cast<QLineEdit *>(watched);
        if (!input || input->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        QMenu *menu = makeEditMenu(input);
        // The menu is parented to the input but deleted when it closes, so repeated right clicks
        // do not pile up menus.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        // Returning true stops the event, so the input's own menu does not open as well.
        return true;
    }
};

} // namespace

QMenu *makeEditMenu(QLineEdit *input)
{
    auto *menu = new QMenu(input);
    const bool editable = !input->isReadOnly();
    const bool selected = input->hasSelectedText();
    // Any echo mode but Normal hides the text, so Cut and Copy stay disabled for it.
    const bool secret = input->echoMode() != QLineEdit::Normal;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const bool canPaste = clipboard && !clipboard->text().isEmpty();

    const auto add = [menu](const QString &text, const QKeySequence &keys, bool enabled, auto slot) {
        QAction *action = menu->addAction(text, slot);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
        return action;
    };
    add(QStringLiteral("Deshacer"), QKeySequence::Undo, editable && input->isUndoAvailable(), [input] { input->undo(); });
    add(QStringLiteral("Rehacer"), QKeySequence::Redo, editable && input->isRedoAvailable(), [input] { input->redo(); });
    menu->addSeparator();
    add(QStringLiteral("Cortar"), QKeySequence::Cut, editable && selected && !secret, [input] { input->cut(); });
    add(QStringLiteral("Copiar"), QKeySequence::Copy, selected && !secret, [input] { input->copy(); });
    add(QStringLiteral("Pegar"), QKeySequence::Paste, editable && canPaste, [input] { input->paste(); });
    add(QStringLiteral("Eliminar"), QKeySequence::Delete, editable && selected, [input] { input->del(); });
    menu->addSeparator();
    add(QStringLiteral("Seleccionar todo"), QKeySequence::SelectAll, !input->text().isEmpty(),
        [input] { input->selectAll(); });
    return menu;
}

void installEditMenu(QApplication &app)
{
    static EditMenuFilter *filter = nullptr;
    // The static pointer makes repeated calls install the filter only once; the application owns
    // it.
    if (filter)
        return;
    filter = new EditMenuFilter(&app);
    app.installEventFilter(filter);
}

} // namespace vorna
