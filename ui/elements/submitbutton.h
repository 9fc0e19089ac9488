#pragma once
// The submit button of a form: full width, 48 high, primary or secondary. While pending it is
// disabled (also for assistive technology), shows a wait cursor, is drawn at 70 % opacity and
// shows a small spinning ring before the pending label. It is pending when told so explicitly,
// or, when left to itself, while its enclosing Form is submitting.

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include <optional>

class QVariantAnimation;

namespace vorna {

class Form;

enum class ButtonVariant { Primary, Secondary };

class SubmitButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)

public:
    SubmitButton(const QString &label, const QString &pendingLabel,
                 ButtonVariant variant = ButtonVariant::Primary, QWidget *parent = nullptr);

    // An explicit pending flag wins over the form's state, also when it is false.
    void setPending(bool pending);
    // Back to following the enclosing form.
    void clearPending();
    bool isPending() const;

    QString label() const { return m_label; }
    QString pendingLabel() const { return m_pendingLabel; }

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void findForm();
    void refresh();

    QString m_label;
    QString m_pendingLabel;
    std::optional<bool> m_pendingFlag;
    QPointer<Form> m_form;
    QMetaObject::Connection m_formConnection;
    bool m_shownPending = false;
    QColor m_textColor;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
    // Disabling a focused button while pending moves focus on; it comes back when the answer
    // arrives, unless the owner moved it meanwhile.
    bool m_hadFocus = false;
    QPointer<QWidget> m_focusMovedTo;
};

} // namespace vorna
