#pragma once
// Small fully round labels painted in a colour role: appointment statuses, deposit badges, the
// present moment on the agenda. The text stays the label's text, so it reads like any label.

#include <QLabel>

namespace vorna {

enum class PillTone {
    Primary,   // primary text on primary-soft
    Accent,    // accent-foreground text on accent-soft
};

class Pill : public QLabel {
    Q_OBJECT

public:
    static constexpr int kHeight = 26;

    Pill(const QString &text, PillTone tone, QWidget *parent = nullptr);

    PillTone tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillTone m_tone;
};

} // namespace vorna
