#include "ui/entry/entrylayout.h"

#include "ui/elements/breakpoints.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <vector>

namespace vorna {

namespace {

// The blur of 16 is a deviation of 8 px (see the passes below).
constexpr int kShadowOffsetY = 2;
constexpr qreal kShadowAlpha = 0.08;

// One pass of a box blur over the alpha channel, along rows or columns.
void boxBlur(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<int> source(length);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> uchar & {
            return horizontal ? image.scanLine(line)[i] : image.scanLine(i)[line];
        };
        for (int i = 0; i < length; ++i)
            source[i] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            const int add = i + radius + 1;
            const int drop = i - radius;
            sum += (add < length ? source[add] : 0) - (drop >= 0 ? source[drop] : 0);
        }
    }
}

// The scrolling body of a page. Its height follows its width (text wraps), and the scroll area
// asks for scroll bars as soon as the minimum height exceeds the window; a layout's minimum
// assumes the narrowest width, where every line wraps, so it is left out and the height is
// taken from the width the body really gets.
class PageBody : public QWidget {
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override
    {
        return {layout() ? layout()->minimumSize().width() : 0, 0};
    }
};

} // namespace

EntryCard::EntryCard(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("entryCard"));
    m_content->setSpacing(0);
    Breakpoints::follow(this, [this](WidthClass c) {
        const int pad = isWide(c) ? 32 : 20;
        m_content->setContentsMargins(kShadowMargin + pad, kShadowMargin + pad, kShadowMargin + pad,
                                      kShadowMargin + pad);
    });
}

QRect EntryCard::cardRect() const
{
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void EntryCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shadow = QImage();
}

void EntryCard::paintEvent(QPaintEvent *)
{
    const QRect card = cardRect();
    if (card.width() <= 0 || card.height() <= 0)
        return;

    if (m_shadow.isNull()) {
        // The card's shape as an alpha mask, blurred with three box passes (close to a Gaussian
        // whose standard deviation is half the blur, as a CSS shadow's), then tinted with the
        // shadow colour. Made once per size.
        QImage mask(size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 255));
            p.drawRoundedRect(QRectF(card).translated(0, kShadowOffsetY), theme::kRadiusCard, theme::kRadiusCard);
        }
        // Three passes of radius r give a deviation of sqrt(r (r + 1)); 7 is the closest to 8.
        constexpr int radius = 7;
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(mask, radius, true);
            boxBlur(mask, radius, false);
        }
        QColor shade = theme::color(theme::ColorRole::Foreground);
        shade.setAlphaF(kShadowAlpha);
        m_shadow = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.fill(shade);
        QPainter t(&m_shadow);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, mask);
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, m_shadow);

    const QRectF box = QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme::color(theme::ColorRole::Border), 1));
    p.setBrush(theme::color(theme::ColorRole::Surface));
    p.drawRoundedRect(box, theme::kRadiusCard, theme::kRadiusCard);
}

EntryPage::EntryPage(int maxWidth, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("entryPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *page = new PageBody;
    page->setObjectName(QStringLiteral("entryPageBody"));
    m_page = new QVBoxLayout(page);
    m_page->setSpacing(0);
    m_page->setSizeConstraint(QLayout::SetNoConstraint);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *columnWidget = new QWidget(page);
    // The column holds cards whose shadow margin lies outside the visible card.
    columnWidget->setMaximumWidth(maxWidth + 2 * EntryCard::kShadowMargin);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addStretch(1);
    row->addWidget(columnWidget, 100);
    row->addStretch(1);

    m_page->addStretch(1);
    m_page->addLayout(row);
    m_page->addStretch(1);
    setWidget(page);

    Breakpoints::follow(this, [this](WidthClass c) {
        // The card's shadow margin already stands between the window's edge and the card.
        const int side = qMax(0, screenPadding(c) - EntryCard::kShadowMargin);
        const int vertical = isWide(c) ? 40 : 24;
        m_page->setContentsMargins(side, vertical, side, vertical);
    });
}

void EntryPage::alignTop()
{
    // The last item is the stretch below the column; the first one, above it, goes.
    if (QLayoutItem *top = m_page->itemAt(0); top && top->spacerItem()) {
        m_page->removeItem(top);
        delete top;
    }
}

WrapLabel *entryText(const QString &text, const char *textStyle, const char *tone, QWidget *parent)
{
    auto *label = new WrapLabel(text, parent);
    if (textStyle)
        label->setProperty(theme::kTextStyle, QString::fromLatin1(textStyle));
    if (tone)
        label->setProperty(theme::kTone, QString::fromLatin1(tone));
    return label;
}

} // namespace vorna
