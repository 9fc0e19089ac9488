/*
 * TabBar lays its checkable tab buttons in a row. addTab wires each button's click, and Left and
 * Right keys through the event filter, to setCurrentIndex. setCurrentIndex keeps only the current
 * tab checked and emits currentChanged only when the index really changes. The first tab added
 * becomes current.
 */
#include "ui/elements/tabbar.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace vorna {

TabBar::TabBar(const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("tabBar"));
    setAttribute(Qt::WA_StyledBackground);
    a11y::setRole(this, QAccessible::PageTabList);
    setAccessibleName(accessibleName);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(4);
}

int TabBar::addTab(const QString &label)
{
    auto *tab = new QPushButton(label, this);
    // The index is read before the append, so it equals the new tab's position and is captured by
    // the click handler.
    const int index = int(m_tabs.size());
    tab->setProperty(theme::kVariant, QStringLiteral("tab"));
    tab->setProperty("focusRadius", 10);
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setMinimumHeight(40);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    a11y::setRole(tab, QAccessible::PageTab);
    tab->installEventFilter(this);
    connect(tab, &QPushButton::clicked, this, [this, index] { setCurrentIndex(index); });
    m_tabs.append(tab);
    m_row->addWidget(tab, 1);
    // m_current is -1 only before the first tab, so the first tab added becomes current and later
    // ones start unchecked.
    if (m_current < 0)
        setCurrentIndex(0);
    else
        tab->setChecked(false);
    return index;
}

void TabBar::setCurrentIndex(int index)
{
    // Indices out of range are ignored and leave the check states alone.
    if (index < 0 || index >= count())
        return;
    // Every tab is rechecked even when the index is unchanged. Clicking the current checkable tab
    // toggles it off, and this puts it back.
    for (int i = 0; i < count(); ++i)
        m_tabs[i]->setChecked(i == index);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

bool TabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int at = int(m_tabs.indexOf(static_cast<QPushButton *>(watched)));
        if (at >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // Adding count() before % keeps the result non-negative. With 3 tabs, Left on tab 0
            // gives (0 - 1 + 3) % 3 = 2, and Right on tab 2 gives (2 + 1 + 3) % 3 = 0.
            const int to = (at + (key == Qt::Key_Right ? 1 : -1) + count()) % count();
            setCurrentIndex(to);
            m_tabs[to]->setFocus(Qt::TabFocusReason);
            // Returning true consumes the arrow key, so the button does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorna
