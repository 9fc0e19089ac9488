#pragma once
// A labelled multi-line field: the label, a text area of a few rows (line breaks kept), and the
// message line with the error or hint at the left and the count of characters against the
// input limit at the right ("37/500"). The limit is an input limit, as in a browser: typing or
// pasting beyond it is cut off. Tab leaves the area (it does not type a tab), so the keyboard
// moves through a form as it does through single-line fields.

#include "ui/elements/fieldframe.h"

class QPlainTextEdit;

namespace vorna {

class TextArea : public FieldFrame {
    Q_OBJECT

public:
    // maxLength counts UTF-16 units, as a browser's input limit does; 0 means no limit.
    TextArea(const QString &name, const QString &label, int maxLength, int rows = 3, QWidget *parent = nullptr);

    QPlainTextEdit *input() const { return m_input; }
    int maxLength() const { return m_maxLength; }

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);

signals:
    void textChanged(const QString &text);

private:
    void enforceLimit();

    QPlainTextEdit *m_input;
    int m_maxLength;
};

} // namespace vorna
