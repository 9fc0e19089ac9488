/*
 * TextArea puts a plain-text edit into a FieldFrame and sizes it for a given number of rows. After
 * every change it runs enforceLimit, which trims the text to the limit and updates the counter,
 * before textChanged reaches listeners.
 */
#include "ui/elements/textarea.h"

#include "ui/elements/theme.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace vorna {

namespace {
constexpr int kPaddingY = 11; // inside the 1 px border, 12 from the outer edge
} // namespace

TextArea::TextArea(const QString &name, const QString &label, int maxLength, int rows, QWidget *parent)
    : FieldFrame(name, label, parent)
    , m_input(new QPlainTextEdit(this))
    , m_maxLength(maxLength)
{
    m_input->setProperty("textArea", true);
    m_input->setTabChangesFocus(true);
    m_input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_input->document()->setDocumentMargin(0);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int lineHeight = QFontMetrics(m_input->font()).lineSpacing();
    // The height fits the rows plus top and bottom padding and border, and never drops below the
    // control height. For example, 3 rows at 22 px spacing give 66 + 2 * 12 = 90.
    m_input->setFixedHeight(qMax(theme::kControlHeight, rows * lineHeight + 2 * (kPaddingY + 1)));
    setControl(m_input, m_input);

    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        emit textChanged(text());
    });
    // Runs once at construction, so the counter shows "0/max" before any typing.
    enforceLimit();
}

QString TextArea::text() const
{
    return m_input->toPlainText();
}

void TextArea::setText(const QString &text)
{
    m_input->setPlainText(text);
}

void TextArea::setPlaceholder(const QString &placeholder)
{
    m_input->setPlaceholderText(placeholder);
}

void TextArea::enforceLimit()
{
    // A limit of 0 or less means no trimming and no counter.
    if (m_maxLength <= 0)
        return;
    const QString current = m_input->toPlainText();
    if (current.size() > m_maxLength) {
        int keep = m_maxLength;
        // Never cut a character written as two UTF-16 units in half.
        if (current.at(keep - 1).isHighSurrogate())
            --keep;
        QTextCursor cut(m_input->document());
        cut.setPosition(keep);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        // Blocking signals keeps the removal from re-entering this handler through textChanged;
        // the outer emit still reports the trimmed text.
        const QSignalBlocker block(m_input);
        cut.removeSelectedText();
        // After a trim the cursor goes to the end of the kept text.
        m_input->moveCursor(QTextCursor::End);
    }
    setCounter(QStringLiteral("%1/%2").arg(m_input->toPlainText().size()).arg(m_maxLength));
}

} // namespace vorna
