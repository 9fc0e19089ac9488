/*
 * Draws the brand as a clickable link: a square mark painted by paintLogoMark, then the word and a
 * trailing dot in a colour of its own, and it navigates to the root route when clicked. sizeHint
 * and paintEvent both use wordFont and the same mark constants, so the hint keeps matching what is
 * painted.
 */
#include "ui/elements/brandlink.h"
#include "ui/elements/routes.h"

#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/logomark.h"
#include "ui/elements/theme.h"
#include "ui/elements/services.h"

#include <QPainter>

namespace vorna {

namespace {
// The mark's side and the gap after it, in pixels; the word starts at their sum.
constexpr int kMark = 34;
constexpr int kMarkGap = 10;
const QString kWord = QStringLiteral("vorna");
const QString kDot = QStringLiteral(".");
} // namespace

BrandLink::BrandLink(QWidget *parent)
    : QAbstractButton(parent)
    , m_dotColor(theme::color(theme::ColorRole::Accent))
{
    // Set here in the constructor because the role must be given before the widget is first
    // queried.
    a11y::setRole(this, QAccessible::Link);
    setAccessibleName(kWord);
    setToolTip(QStringLiteral("Ir al inicio"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRadius", 8);
    connect(this, &QAbstractButton::clicked, this, [] { navigateTo(routes::kRoot); });
}

void BrandLink::setDotColor(const QColor &color)
{
    m_dotColor = color;
    update();
}

QFont BrandLink::wordFont() const
{
    QFont f = font();
    f.setPixelSize(24);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return f;
}

QSize BrandLink::sizeHint() const
{
    const QFontMetrics fm(wordFont());
    const int text = fm.horizontalAdvance(kWord + kDot);
    return {kMark + kMarkGap + text + 2, qMax(kMark, fm.height())};
}

void BrandLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the mark vertically: a height of 40 gives a top of 3.
    const int top = (height() - kMark) / 2;
    paintLogoMark(p, QRectF(0, top, kMark, kMark));

    const QFont f = wordFont();
    const QFontMetrics fm(f);
    p.setFont(f);
    // Centre the word's x-height band on the mark rather than its full line box, which sits
    // visually low next to a square.
    const int baseline = top + kMark / 2 + (fm.ascent() - fm.descent()) / 2;
    const int x = kMark + kMarkGap;
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(x, baseline), kWord);
    p.setPen(m_dotColor);
    // The dot begins where the word's advance ends, so it reads as part of the word.
    p.drawText(QPoint(x + fm.horizontalAdvance(kWord), baseline), kDot);
}

} // namespace vorna
