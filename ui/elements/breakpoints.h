#pragma once
// Layout breakpoints follow the width of the top-level window: 640, 768 and 1024. The window's
// width class is decided here, in one place; widgets only react to it.

#include <QObject>
#include <functional>

class QWidget;

namespace vorna {

enum class WidthClass {
    Phone,    // below 640
    Small,    // 640 to 767
    Medium,   // 768 to 1023
    Large,    // 1024 and wider
};

inline constexpr int kBreakpointSmall = 640;
inline constexpr int kBreakpointMedium = 768;
inline constexpr int kBreakpointLarge = 1024;

WidthClass widthClassFor(int windowWidth);

// True from 768 wide: the side panel, header without border, 24 px screen padding.
inline bool isWide(WidthClass c) { return c == WidthClass::Medium || c == WidthClass::Large; }

// The padding around a screen's content: 24 from 768 wide, 16 below.
int screenPadding(WidthClass c);

// Watches one top-level window and announces when its width crosses a breakpoint.
class Breakpoints : public QObject {
    Q_OBJECT

public:
    // The watcher of `widget`'s top-level window, created on first use.
    static Breakpoints *of(QWidget *widget);

    // Calls `apply` with the width class of `widget`'s window now and whenever it changes, for
    // as long as `widget` lives. A widget that is not yet in its window is followed once it is
    // shown there.
    static void follow(QWidget *widget, std::function<void(WidthClass)> apply);

    WidthClass widthClass() const { return m_class; }

signals:
    void changed(vorna::WidthClass widthClass);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Breakpoints(QWidget *window);
    QWidget *m_window;
    WidthClass m_class;
};

} // namespace vorna
