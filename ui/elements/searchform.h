#pragma once
// A search form: one search input with a magnifier at its left (accessible label and
// placeholder given by the screen) and the primary button "Buscar". Enter in the input or the
// button submits it; the screen decides what a search does (the customer list navigates with
// the text as its query).

#include "ui/elements/form.h"

class QLineEdit;
class QPushButton;

namespace vorna {

class SearchForm : public Form {
    Q_OBJECT

public:
    SearchForm(const QString &fieldName, const QString &accessibleLabel, const QString &placeholder,
               QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    QPushButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);

signals:
    void searched(const QString &text);

private:
    QLineEdit *m_input;
    QPushButton *m_button;
};

} // namespace vorna
