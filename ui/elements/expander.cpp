/*
 * Draws a disclosure section. ExpanderSummary is a checkable button whose checked state is the
 * open state, painted with elided text and a chevron. Expander stacks it above a body widget and
 * shows or hides that body from the button's toggled signal, so setExpanded and mouse or keyboard
 * toggling take the same path.
 */
#include "ui/elements/expander.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace vorna {

namespace {
constexpr int kExpanderIcon = 20;
constexpr int kSidePadding = 16;
} // namespace

ExpanderSummary::ExpanderSummary(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("expanderSummary"));
    setCheckable(true);
    a11y::setDisclosure(this);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(theme::kControlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ExpanderSummary::sizeHint() const
{
    // Width is the text plus both paddings, the chevron and an 8 px gap: a 100 px text gives 100 +
    // 32 + 20 + 8 = 160.
    return {fontMetrics().horizontalAdvance(text()) + 2 * kSidePadding + kExpanderIcon + 8, theme::kControlHeight};
}

QSize ExpanderSummary::minimumSizeHint() const
{
    // Room for the paddings, the chevron and 40 px of elided text: 32 + 20 + 40 = 92.
    return {2 * kSidePadding + kExpanderIcon + 40, theme::kControlHeight};
}

void ExpanderSummary::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stylesheet draws the hover background; text and chevron are drawn here.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The text is cleared so the style draws only the bevel; the text is drawn below, left-aligned
    // and elided, instead of a second time by the style.
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    const QColor ink = palette().color(QPalette::ButtonText);
    const int textWidth = width() - 2 * kSidePadding - kExpanderIcon - 8;
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(kSidePadding, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    const QRectF icon(width() - kSidePadding - kExpanderIcon, (height() - kExpanderIcon) / 2.0, kExpanderIcon, kExpanderIcon);
    p.save();
    p.translate(icon.center());
    // Rotating about the icon's centre turns the down chevron to point up while open.
    if (isChecked())
        p.rotate(180);
    p.translate(-icon.center());
    paintIcon(p, icon, icons::chevronDown(), ink);
    p.restore();
}

Expander::Expander(const QString &summary, Tone tone, QWidget *parent)
    : QFrame(parent)
    , m_summary(new ExpanderSummary(summary, this))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    setProperty("expander", true);
    if (tone == Tone::Danger)
        m_summary->setProperty(theme::kTone, QStringLiteral("danger"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_summary);
    layout->addWidget(m_body);
    m_bodyLayout->setContentsMargins(kSidePadding, 4, kSidePadding, kSidePadding);
    m_bodyLayout->setSpacing(12);
    // Starts closed, matching the unchecked summary; the hidden body takes no layout space.
    m_body->hide();
    connect(m_summary, &QPushButton::toggled, this, [this](bool open) {
        m_body->setVisible(open);
        emit expandedChanged(open);
    });
}

bool Expander::isExpanded() const
{
    return m_summary->isChecked();
}

void Expander::setExpanded(bool expanded)
{
    m_summary->setChecked(expanded);
}

} // namespace vorna
