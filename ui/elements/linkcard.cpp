/*
 * Builds a card-shaped button that is a single link and opens its target on click. The row layout
 * is [leading?] [title and detail texts] [trailing?] [chevron]. The chevron always stays last
 * because the trailing widget is inserted in front of it. Child texts are hidden from assistive
 * technology and refreshName rebuilds the card's accessible name after each text or trailing
 * change.
 */
#include "ui/elements/linkcard.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/icons.h"
#include "ui/elements/routelink.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vorna {

namespace {
constexpr int kMinHeight = 64;
constexpr int kChevron = 20;
} // namespace

LinkCard::LinkCard(const QString &title, const QString &target, QWidget *parent)
    : QAbstractButton(parent)
    , m_target(target)
    , m_row(new QHBoxLayout(this))
    , m_title(new WrapLabel(title, this))
    , m_detail(new WrapLabel(QString(), this))
{
    a11y::setRole(this, QAccessible::Link);
    setProperty("focusRadius", theme::kRadiusCard);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_title->setMaxLines(1);
    m_title->setProperty(theme::kTextStyle, QStringLiteral("strong"));
    m_detail->setMaxLines(2);
    m_detail->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_detail->setProperty(theme::kTone, QStringLiteral("muted"));
    m_detail->hide();
    // The texts ignore the mouse so the whole card stays the hit area, and they are hidden so they
    // are not read twice alongside the card's name.
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_detail)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        a11y::hide(w);
    }

    m_row->setContentsMargins(16, 12, 12, 12);
    m_row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    m_row->addLayout(texts, 1);
    auto *chevron = new IconView(icons::chevronRight(), kChevron, this);
    chevron->setColor(theme::color(theme::ColorRole::Muted));
    m_row->addWidget(chevron, 0, Qt::AlignVCenter);

    connect(this, &QAbstractButton::clicked, this, [this] { openLink(m_target); });
    refreshName();
}

void LinkCard::setTitle(const QString &title)
{
    m_title->setText(title);
    refreshName();
}

void LinkCard::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    refreshName();
}

void LinkCard::setTrailing(QWidget *widget)
{
    // The previous trailing widget is deleted, and passing nullptr just removes it.
    delete m_trailing;
    m_trailing = widget;
    if (widget) {
        widget->setParent(this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        // count() - 1 is the chevron's index. With [texts, chevron] the widget lands at 1, giving
        // [texts, widget, chevron]; a leading widget shifts both indices equally.
        m_row->insertWidget(m_row->count() - 1, widget, 0, Qt::AlignVCenter);
    }
    refreshName();
}

void LinkCard::setLeading(QWidget *widget)
{
    // Unlike the trailing widget, the leading one does not contribute to the accessible name.
    delete m_leading;
    m_leading = widget;
    if (widget) {
        widget->setParent(this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->insertWidget(0, widget, 0, Qt::AlignVCenter);
    }
}

void LinkCard::refreshName()
{
    // Joins the non-empty parts. For example, a title "Ana", detail "Corte" and trailing name
    // "Pendiente" give "Ana, Corte, Pendiente".
    QStringList parts{m_title->text()};
    if (!m_detail->text().isEmpty())
        parts.append(m_detail->text());
    if (m_trailing && !a11y::name(m_trailing).isEmpty())
        parts.append(a11y::name(m_trailing));
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

QSize LinkCard::sizeHint() const
{
    // The card never reports less than 64 px of height, even with a single line of text.
    return {m_row->sizeHint().width(), qMax(kMinHeight, m_row->sizeHint().height())};
}

QSize LinkCard::minimumSizeHint() const
{
    return {m_row->minimumSize().width(), kMinHeight};
}

int LinkCard::heightForWidth(int width) const
{
    return qMax(kMinHeight, m_row->totalHeightForWidth(width));
}

void LinkCard::enterEvent(QEnterEvent *event)
{
    // Hover changes the border colour, so entering and leaving force a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void LinkCard::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void LinkCard::paintEvent(QPaintEvent *)
{
    using theme::ColorRole;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres, so it is drawn sharp and not
    // clipped at the widget edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = underMouse() || isDown();
    p.setPen(QPen(theme::color(hot ? ColorRole::Primary : ColorRole::Border), 1));
    p.setBrush(theme::color(isDown() ? ColorRole::PrimarySoft : ColorRole::Surface));
    p.drawRoundedRect(box, theme::kRadiusCard, theme::kRadiusCard);
}

} // namespace vorna
