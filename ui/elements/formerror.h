#pragma once
// The form-level error at the top of a form: nothing at all while the message is empty,
// otherwise an alert block in the danger colours.

#include <QFrame>

namespace vorna {

class WrapLabel;

class FormError : public QFrame {
    Q_OBJECT

public:
    explicit FormError(const QString &message = QString(), QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;

private:
    WrapLabel *m_text;
};

} // namespace vorna
