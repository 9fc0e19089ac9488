#pragma once
// A status line: the outcome of an action ("Cambios guardados.", "Listo: esas horas quedan
// cerradas.") in a soft box with a tick (primary) or a warning circle (danger). It is a status
// region, announced when its text changes; an empty text hides it. Further content (a link)
// can be added after the text.

#include <QFrame>

class QHBoxLayout;
class QVBoxLayout;

namespace vorna {

class IconView;
class WrapLabel;

enum class StatusTone { Primary, Danger };

class StatusLine : public QFrame {
    Q_OBJECT

public:
    explicit StatusLine(const QString &text = QString(), StatusTone tone = StatusTone::Primary, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    StatusTone tone() const { return m_tone; }
    void setTone(StatusTone tone);

    // Room under the text for a link or a button.
    QVBoxLayout *extra() const { return m_extra; }

private:
    StatusTone m_tone;
    IconView *m_icon;
    WrapLabel *m_text;
    QVBoxLayout *m_extra;
};

} // namespace vorna
