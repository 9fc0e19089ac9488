/*
 * Marks widgets for assistive technology through a Qt accessibility factory. setRole,
 * setDisclosure and hide store their settings as dynamic properties on the widget, and
 * ElementAccessible reads those properties each time it answers a query. Qt caches one interface
 * per widget, so each setter drops a cached one that no longer matches. The next query then goes
 * through the factory again. install() registers the factory once, and name, role and isHidden
 * read through whatever interface Qt returns.
 */
#include "ui/elements/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace vorna::a11y {

namespace {

constexpr char kRoleProperty[] = "vornaAccessibleRole";
constexpr char kHiddenProperty[] = "vornaAccessibleHidden";
constexpr char kDisclosureProperty[] = "vornaAccessibleDisclosure";

class ElementAccessible : public QAccessibleWidget {
public:
    ElementAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // With no accessible name set, a label or button reports its visible text as its name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return label->text();
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
                return button->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->property(kHiddenProperty).toBool())
            s.invisible = true;
        if (qobject_cast<const QAbstractButton *>(widget()) && role() == QAccessible::Link)
            s.linked = true;
        // A disclosure button reports expanded or collapsed from isChecked, with checkable and
        // checked cleared so it is not announced as a toggle. The static_cast relies on
        // setDisclosure accepting only buttons.
        if (widget()->property(kDisclosureProperty).toBool()) {
            const bool open = static_cast<const QAbstractButton *>(widget())->isChecked();
            s.checkable = false;
            s.checked = false;
            s.expandable = true;
            s.expanded = open;
            s.collapsed = !open;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is offered only while the button is enabled, and it is placed first in
        // the list.
        if (qobject_cast<const QAbstractButton *>(widget()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        auto *button = qobject_cast<QAbstractButton *>(widget());
        if (button && action == pressAction() && button->isEnabled()) {
            button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// Unmarked widgets get nullptr, so Qt falls back to its own interface. A widget that is only
// hidden, with no role, gets the Graphic role.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    const bool hidden = widget->property(kHiddenProperty).toBool();
    if (!role.isValid() && !hidden)
        return nullptr;
    const auto r = role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Graphic;
    return new ElementAccessible(widget, r);
}

} // namespace

namespace {

// Interfaces are cached per widget, and one may already exist (setting a text or a name makes
// Qt announce it while assistive technology is active); drop it so the next query sees the
// new settings. An element's interface carries its role, so a changed role (a status line
// turning into an alert) drops it too.
void dropCachedInterface(QWidget *widget)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget)) {
        const QVariant role = widget->property(kRoleProperty);
        // The interface is dropped when it is not ours (created before the widget was marked) or
        // when it carries an older role.
        if (!dynamic_cast<ElementAccessible *>(iface) || (role.isValid() && iface->role() != QAccessible::Role(role.toInt())))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

} // namespace

void setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(kRoleProperty, int(role));
    dropCachedInterface(widget);
}

void setDisclosure(QAbstractButton *button)
{
    button->setProperty(kDisclosureProperty, true);
    setRole(button, QAccessible::Button);
}

void hide(QWidget *widget)
{
    // The name is cleared as well as flagging the widget hidden.
    widget->setAccessibleName(QString());
    widget->setProperty(kHiddenProperty, true);
    dropCachedInterface(widget);
}

void install()
{
    // A second call does nothing, so the factory is never installed twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

QString name(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QAccessible::Role role(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->role() : QAccessible::NoRole;
}

bool isHidden(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    // A widget with no interface at all also counts as hidden.
    return !iface || iface->state().invisible;
}

} // namespace vorna::a11y
