/*
 * Holds the content in an inner widget that the column places by hand: no wider than the maximum,
 * centred across, aligned to the top. Height-for-width questions are answered at that narrower
 * width, and the inner layout's requests are passed on through the event filter so that the
 * parents measure again.
 */
#include "ui/elements/centeredcolumn.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vorna {

CenteredColumn::CenteredColumn(int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
    , m_inner(new QWidget(this))
    , m_layout(new QVBoxLayout(m_inner))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_inner->installEventFilter(this);
}

int CenteredColumn::innerWidth(int width) const
{
    return qMin(width, m_maxWidth);
}

int CenteredColumn::heightForWidth(int width) const
{
    const int w = innerWidth(width);
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(w) : m_layout->totalSizeHint().height();
}

QSize CenteredColumn::sizeHint() const
{
    const QSize inner = m_layout->totalSizeHint();
    const int width = qMin(inner.width(), m_maxWidth);
    return {width, heightForWidth(width)};
}

QSize CenteredColumn::minimumSizeHint() const
{
    const QSize inner = m_layout->totalMinimumSize();
    return {qMin(inner.width(), m_maxWidth), inner.height()};
}

bool CenteredColumn::eventFilter(QObject *watched, QEvent *event)
{
    // The inner widget is placed by hand, so its layout changes must reach the column.
    if (watched == m_inner && event->type() == QEvent::LayoutRequest) {
        // updateGeometry tells the parent layout that the hints changed; place fits the inner
        // widget at once.
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void CenteredColumn::resizeEvent(QResizeEvent *)
{
    place();
}

void CenteredColumn::place()
{
    const int w = innerWidth(width());
    const int h = qMax(height(), heightForWidth(width()));
    // At 1000 wide with a 720 maximum, the inner widget sits at x 140 with width 720, and it is
    // never shorter than the column.
    m_inner->setGeometry((width() - w) / 2, 0, w, h);
}

} // namespace vorna
