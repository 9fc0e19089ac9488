/*
 * Builds the status box as a row: an icon, then a column with the wrapped text above the extra
 * layout. The constructor applies the starting tone and text through the same setters callers use,
 * so the first state follows the same rules as any later change.
 */
#include "ui/elements/statusline.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/icons.h"
#include "ui/elements/scrollcontent.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vorna {

StatusLine::StatusLine(const QString &text, StatusTone tone, QWidget *parent)
    : QFrame(parent)
    , m_tone(tone)
    , m_icon(new IconView(icons::check(), 20, this))
    , m_text(new WrapLabel(QString(), this))
    , m_extra(new QVBoxLayout)
{
    setObjectName(QStringLiteral("statusLine"));
    a11y::setRole(this, QAccessible::StatusBar);
    m_text->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(m_text);
    m_extra->setSpacing(8);
    m_extra->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_extra);
    row->addLayout(column, 1);
    // setTone runs before setText, so the icon and colours already match the tone when a non-empty
    // text first shows the line.
    setTone(tone);
    setText(text);
}

QString StatusLine::text() const
{
    return m_text->text();
}

void StatusLine::setText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    // isVisible is checked after setVisible. The name change is announced only when the line is
    // really on screen, which also needs every ancestor to be shown.
    if (!text.isEmpty() && isVisible()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Any non-empty text, even one that has not changed, asks bringIntoView for this line again.
    if (!text.isEmpty())
        bringIntoView(this);
}

void StatusLine::setTone(StatusTone tone)
{
    m_tone = tone;
    // Only Danger switches to the alert shape and colour; every other tone gets the primary look
    // and the tick.
    const bool danger = tone == StatusTone::Danger;
    theme::setStyleProperty(this, theme::kTone, danger ? QStringLiteral("danger") : QStringLiteral("primary"));
    theme::setStyleProperty(m_text, theme::kTone, danger ? QStringLiteral("danger") : QStringLiteral("primary"));
    m_icon->setShape(danger ? icons::alert() : icons::check());
    m_icon->setColor(theme::color(danger ? theme::ColorRole::Danger : theme::ColorRole::Primary));
}

} // namespace vorna
