#pragma once
// How the agenda shows a day: by barber (a column each) or as the one time-ordered list. The
// owner's choice is kept on this computer; without one, windows from 1280 wide open by barber
// and narrower ones on the list.

#include "ui/elements/togglegroup.h"

#include <optional>

namespace vorna {

enum class AgendaLayout { ByBarber, List };

inline constexpr int kByBarberDefaultWidth = 1280;

// The choice kept on this computer, if the owner made one.
std::optional<AgendaLayout> storedAgendaLayout();
void storeAgendaLayout(AgendaLayout layout);

// The layout for a window `windowWidth` wide: the kept choice, or the default for the width.
AgendaLayout agendaLayoutFor(std::optional<AgendaLayout> stored, int windowWidth);

// The switch "Por barbero" / "Lista" above the day; a click keeps the choice.
class AgendaLayoutSwitch : public ToggleGroup {
    Q_OBJECT

public:
    explicit AgendaLayoutSwitch(QWidget *parent = nullptr);

    AgendaLayout layout() const;
    // Shows `layout` as chosen without keeping it.
    void showLayout(AgendaLayout layout);

signals:
    // The owner chose a layout (already kept).
    void chosen(vorna::AgendaLayout layout);
};

} // namespace vorna
