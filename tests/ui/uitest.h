#pragma once
// Helpers shared by the interface tests: the real theme, and finding widgets the way a person
// (or a screen reader) does: by visible text and by accessible name.

#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace vorna::test {

// What the program keeps on this computer (QSettings) goes to a folder of this test run's own.
inline bool useOwnSettings()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    return true;
}

inline void installTheme()
{
    static bool done = false;
    if (!done) {
        theme::install(*qApp);
        done = true;
    }
}

// The visible widget under `root` whose label or button text is exactly `text`.
inline QWidget *findByText(QWidget *root, const QString &text)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == text)
            return w;
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->text() == text)
            return w;
    }
    return nullptr;
}

// The widget under `root` (or `root` itself) that assistive technology announces as `name`,
// optionally only one with the given role.
inline QWidget *findByAccessibleName(QWidget *root, const QString &name,
                                     QAccessible::Role role = QAccessible::NoRole)
{
    QList<QWidget *> candidates{root};
    candidates += root->findChildren<QWidget *>();
    for (QWidget *w : candidates) {
        if (!a11y::isHidden(w) && a11y::name(w) == name && (role == QAccessible::NoRole || a11y::role(w) == role))
            return w;
    }
    return nullptr;
}

// Whether `control` lies whole inside the visible part of `scroll`.
inline bool wholeInView(QScrollArea *scroll, QWidget *control)
{
    const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
    return scroll->viewport()->rect().contains(at);
}

} // namespace vorna::test
