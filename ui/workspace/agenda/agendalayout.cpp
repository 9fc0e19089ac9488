/*
 * Keeps the agenda layout choice in QSettings as one of two strings, and turns a stored choice, or
 * else the window width, into a layout. Each click on the switch writes the choice and emits
 * chosen, while showLayout only reflects a layout.
 */
#include "ui/workspace/agenda/agendalayout.h"

#include <QPushButton>
#include <QSettings>

namespace vorna {

namespace {

const QString kKey = QStringLiteral("agenda/vista");
const QString kByBarber = QStringLiteral("porBarbero");
const QString kList = QStringLiteral("lista");

} // namespace

// An absent key or any other string gives nullopt, and the width then decides.
std::optional<AgendaLayout> storedAgendaLayout()
{
    const QString value = QSettings().value(kKey).toString();
    if (value == kByBarber)
        return AgendaLayout::ByBarber;
    if (value == kList)
        return AgendaLayout::List;
    return std::nullopt;
}

void storeAgendaLayout(AgendaLayout layout)
{
    QSettings().setValue(kKey, layout == AgendaLayout::ByBarber ? kByBarber : kList);
}

AgendaLayout agendaLayoutFor(std::optional<AgendaLayout> stored, int windowWidth)
{
    if (stored)
        return *stored;
    // Without a stored choice, a window 1280 wide gives ByBarber and one 1279 wide gives List.
    return windowWidth >= kByBarberDefaultWidth ? AgendaLayout::ByBarber : AgendaLayout::List;
}

AgendaLayoutSwitch::AgendaLayoutSwitch(QWidget *parent)
    : ToggleGroup(QStringLiteral("Vista de la agenda"), ToggleMode::Single, parent)
{
    setObjectName(QStringLiteral("agendaLayout"));
    addOption(QStringLiteral("Por barbero"), kByBarber);
    addOption(QStringLiteral("Lista"), kList);
    for (const QString &value : {kByBarber, kList}) {
        connect(button(value), &QPushButton::clicked, this, [this, value] {
            const AgendaLayout layout = value == kByBarber ? AgendaLayout::ByBarber : AgendaLayout::List;
            storeAgendaLayout(layout);
            emit chosen(layout);
        });
    }
}

AgendaLayout AgendaLayoutSwitch::layout() const
{
    // Any value other than kList, including no selection, reads as ByBarber.
    return value() == kList ? AgendaLayout::List : AgendaLayout::ByBarber;
}

void AgendaLayoutSwitch::showLayout(AgendaLayout layout)
{
    // The group's signals are blocked while the option is selected, and nothing is written to the
    // settings.
    const QSignalBlocker quiet(this);
    setSelected({layout == AgendaLayout::ByBarber ? kByBarber : kList});
}

} // namespace vorna
