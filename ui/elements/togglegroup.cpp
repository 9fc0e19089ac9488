/*
 * Each addOption adds a checkable button whose clicks go to toggled. toggled builds the next list
 * and hands it to setSelected, which filters it and stores it; refresh then makes every button's
 * checked state match the stored list. selectionChanged fires only when the stored list really
 * changes.
 */
#include "ui/elements/togglegroup.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QHBoxLayout>

namespace vorna {

namespace {
constexpr int kGroupHeight = 48;
} // namespace

ToggleGroup::ToggleGroup(const QString &accessibleName, ToggleMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_row(new QHBoxLayout(this))
{
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(accessibleName);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
}

QPushButton *ToggleGroup::addOption(const QString &label, const QString &value, const QString &accessibleName)
{
    auto *button = new QPushButton(label, this);
    button->setProperty(theme::kVariant, QStringLiteral("toggle"));
    button->setProperty("focusRadius", 10);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(kGroupHeight);
    button->setMinimumWidth(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!accessibleName.isEmpty())
        button->setAccessibleName(accessibleName);
    // The group decides the checked state; a click only asks for a change.
    connect(button, &QPushButton::clicked, this, [this, value] { toggled(value); });
    m_options.append({value, button});
    // Stretch 1 on every button shares the row's width equally.
    m_row->addWidget(button, 1);
    refresh();
    return button;
}

void ToggleGroup::setSelected(const QStringList &values)
{
    QStringList next;
    for (const QString &v : values) {
        // Unknown values are dropped, and a repeated value is kept once at its first place, so
        // ["lu", "xx", "lu", "ma"] becomes ["lu", "ma"].
        if (button(v) && !next.contains(v))
            next.append(v);
    }
    if (m_mode == ToggleMode::Single && next.size() > 1)
        next = next.mid(0, 1);
    // refresh still runs here because a click has already flipped the button. In single mode, a
    // click on the chosen option unchecks it, the list stays the same, and this call checks it
    // again.
    if (next == m_selected) {
        refresh();
        return;
    }
    m_selected = next;
    refresh();
    emit selectionChanged(m_selected);
}

QVariant ToggleGroup::fieldValue() const
{
    if (m_mode == ToggleMode::Single)
        return value();
    return m_selected;
}

QPushButton *ToggleGroup::button(const QString &value) const
{
    for (const auto &option : m_options) {
        if (option.first == value)
            return option.second;
    }
    return nullptr;
}

void ToggleGroup::toggled(const QString &value)
{
    if (m_mode == ToggleMode::Single) {
        setSelected({value});
        return;
    }
    QStringList next = m_selected;
    // Choosing a value again after removing it moves it to the end of the order.
    if (next.contains(value))
        next.removeAll(value);
    else
        next.append(value);
    setSelected(next);
}

void ToggleGroup::refresh()
{
    for (const auto &option : std::as_const(m_options)) {
        const QSignalBlocker block(option.second);
        option.second->setChecked(m_selected.contains(option.first));
    }
}

} // namespace vorna
