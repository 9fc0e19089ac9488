#pragma once
// An expandable section: a summary line that opens and closes the content under it ("Cambiar
// fecha u hora", "Nuevo registro", "Cancelar la cita"). The summary is a button (Enter or Space
// toggles it; assistive technology hears it as expanded or collapsed) with a chevron that turns
// when open; it may be drawn in the danger colour. Closed, the content takes no space.

#include <QFrame>
#include <QPushButton>

class QVBoxLayout;

namespace vorna {

class ExpanderSummary : public QPushButton {
    Q_OBJECT

public:
    explicit ExpanderSummary(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class Expander : public QFrame {
    Q_OBJECT

public:
    enum class Tone { Normal, Danger };

    explicit Expander(const QString &summary, Tone tone = Tone::Normal, QWidget *parent = nullptr);

    ExpanderSummary *summary() const { return m_summary; }
    // Where the content goes.
    QVBoxLayout *body() const { return m_bodyLayout; }

    bool isExpanded() const;
    void setExpanded(bool expanded);

signals:
    void expandedChanged(bool expanded);

private:
    ExpanderSummary *m_summary;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};

} // namespace vorna
