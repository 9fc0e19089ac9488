#pragma once
// Small fully round labels painted in a colour role: appointment statuses, deposit badges, the
// present moment on the agenda. The text stays the label's text, so it reads like any label.
// A long text is elided with "…" when the row is too narrow for it.

#include <QLabel>

namespace vorna {

enum class PillTone {
    Primary,   // primary text on primary-soft
    Accent,    // accent-foreground text on accent-soft
    Danger,    // danger text on danger-soft, inside a danger-tinted border
    Plain,     // foreground text inside a border line
    PlainMuted, // muted text inside a border line
};

class Pill : public QLabel {
    Q_OBJECT

public:
    static constexpr int kHeight = 26;

    Pill(const QString &text, PillTone tone, QWidget *parent = nullptr);

    PillTone tone() const { return m_tone; }
    void setTone(PillTone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillTone m_tone;
};

} // namespace vorna
