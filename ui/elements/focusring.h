#pragma once
// The keyboard focus outline for buttons and links: a 2 px ring in the focus colour drawn 2 px
// outside the control, shown when focus arrived from the keyboard. Inputs show focus through
// their own border instead (see the stylesheet).

#include <QColor>
#include <QPointer>
#include <QWidget>

class QApplication;

namespace vorna {

class FocusRing : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor)

public:
    // Tracks keyboard focus for the whole application. Idempotent.
    static void install(QApplication &app);

    // Widgets that are not buttons can ask for the ring with this property set to true;
    // "focusRadius" (int) gives the control's corner radius when it is not 12.
    static constexpr char kWantsRing[] = "focusRing";
    static constexpr char kRadius[] = "focusRadius";

    QColor ringColor() const { return m_color; }
    void setRingColor(const QColor &color);

    // The control the ring currently surrounds, if it is shown.
    static QWidget *currentTarget();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusRing(QWidget *parent);
    friend class FocusTracker;
    void follow(QWidget *target);
    void place();

    QPointer<QWidget> m_target;
    QColor m_color;
};

} // namespace vorna
