/*
 * Turns bookings made on the web while the workspace is open into stacked, self-closing notices.
 * OnlineNotices subscribes through the panel context's live stream to appointments created from
 * construction time on. It converts each changed document and passes those whose channel is Web to
 * announce. announce records the id so each appointment shows once, puts the new notice at the top
 * and trims the stack. Each OnlineNotice closes itself on a timer unless hovered or focused, and
 * "Ver" opens the appointment. place() sizes and positions the container over the host again on
 * host resizes, layout requests and each notice's destruction.
 */
#include "ui/workspace/frame/onlinenotices.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "ui/elements/breakpoints.h"
#include "store/cloud/listen.h"
#include "store/schema.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/clock.h"
#include "ui/elements/icons.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna {

namespace {

using theme::ColorRole;

constexpr int kMaxNotices = 3;
constexpr int kWidth = 380;
constexpr int kMargin = 16;
// Long enough to read it from across the counter.
constexpr int kShownMs = 20000;

} // namespace

QString onlineBookingNotice(const Appointment &a)
{
    // "lunes 14": the weekday and the day number of "lunes 14 de diciembre".
    const QString day = dayLabel(dayKeyOf(a.startsAt)).section(QStringLiteral(" de "), 0, 0);
    QString text = QStringLiteral("Nueva reserva en línea: ") + a.customerName + QStringLiteral(" · ") + day +
                   QStringLiteral(", ") + timeLabel(a.startsAt);
    // Appointments in the agenda's own column, or with no resource name, get no " con …" suffix.
    if (a.resourceId != QLatin1String(agendaResourceId) && !a.resourceName.isEmpty())
        text += QStringLiteral(" con ") + a.resourceName;
    return text;
}

OnlineNotice::OnlineNotice(const Appointment &appointment, QWidget *parent)
    : QFrame(parent)
    , m_id(appointment.id)
    , m_timer(new QTimer(this))
{
    // The object name carries the appointment id, so each notice can be told apart by name.
    setObjectName(QStringLiteral("notice-") + appointment.id);
    setAttribute(Qt::WA_Hover);
    a11y::setRole(this, QAccessible::AlertMessage);
    const QString text = onlineBookingNotice(appointment);
    setAccessibleName(text);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 8, 12);
    layout->setSpacing(12);
    auto *label = new WrapLabel(text, this);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
    layout->addWidget(label, 1);

    auto *view = new QPushButton(QStringLiteral("Ver"), this);
    view->setObjectName(QStringLiteral("noticeView"));
    view->setProperty(theme::kVariant, QStringLiteral("secondary"));
    view->setCursor(Qt::PointingHandCursor);
    view->setAccessibleName(QStringLiteral("Ver la reserva de ") + appointment.customerName);
    layout->addWidget(view, 0, Qt::AlignVCenter);

    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("noticeClose"));
    close->setIcon(buttonIcon(icons::close(), theme::color(ColorRole::Muted), 18));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(QStringLiteral("Cerrar aviso"));
    layout->addWidget(close, 0, Qt::AlignTop);

    connect(view, &QPushButton::clicked, this, [this] {
        const QString route = routes::appointment(m_id);
        // Closing first hides the notice. Deletion waits for the event loop, so navigateTo still
        // runs inside a live object.
        closeLater();
        navigateTo(route);
    });
    connect(close, &QToolButton::clicked, this, &OnlineNotice::closeLater);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kShownMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Not while the owner is reading it or about to press "Ver".
        if (underMouse() || isAncestorOf(QApplication::focusWidget()))
            m_timer->start();
        else
            closeLater();
    });
    m_timer->start();
}

void OnlineNotice::closeLater()
{
    // Hiding takes the notice off screen at once. deleteLater lets this run from inside the
    // notice's own button handlers, and the destroyed signal then makes the container re-place
    // itself.
    hide();
    deleteLater();
}

void OnlineNotice::enterEvent(QEnterEvent *event)
{
    // Hovering stops the countdown. Leaving restarts it from the full interval, not from where it
    // stopped.
    m_timer->stop();
    QFrame::enterEvent(event);
}

void OnlineNotice::leaveEvent(QEvent *event)
{
    m_timer->start();
    QFrame::leaveEvent(event);
}

void OnlineNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A soft shadow under the card, then the card with the primary tint on its left edge.
    for (int i = 3; i >= 1; --i) {
        QColor shadow(0, 0, 0, 10 * i);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(box.adjusted(i - 3, i - 1, 3 - i, 1 + i - 3), theme::kRadiusCard, theme::kRadiusCard);
    }
    QPainterPath path;
    path.addRoundedRect(box, theme::kRadiusCard, theme::kRadiusCard);
    p.fillPath(path, theme::color(ColorRole::Surface));
    p.save();
    // The clip makes the 5 px primary stripe follow the card's rounded left corners.
    p.setClipPath(path);
    p.fillRect(QRectF(box.left(), box.top(), 5, box.height()), theme::color(ColorRole::Primary));
    p.restore();
    // The border goes last so it sits over both the fill and the stripe.
    p.setPen(QPen(theme::color(ColorRole::Border), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

OnlineNotices::OnlineNotices(const PanelContext &context, QWidget *host)
    : QWidget(host)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("onlineNotices"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // Lets the layout bound the container's size by the minimum and maximum sizes of its notices.
    m_layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The filter sees the host's resize and layout requests, which trigger place() below.
    host->installEventFilter(this);
    // Hidden until the first notice arrives.
    hide();

    // Bookings made from now on. The booking service stamps them with its own clock, which the
    // store keeps in step with ours closely enough for this.
    cloud::ListenStream *live = context.live();
    // Without a live stream nothing is subscribed; announce still works when called directly.
    if (!live)
        return;
    cloud::ListenSubscription *subscription =
        live->subscribe(appointmentsCreatedSince(context.uid(), systemNow()), this);
    connect(subscription, &cloud::ListenSubscription::changed, this, [this](const cloud::ListenSnapshot &snapshot) {
        // An appointment that arrives again in a later snapshot is dropped by announce's id set.
        for (const cloud::Document &doc : snapshot.changed) {
            Appointment a;
            try {
                a = appointmentFrom(doc);
            } catch (...) {
                continue;   // outside the schema: the screens that show it say so
            }
            // Only bookings from the web channel raise a notice; those entered in the workspace
            // itself do not.
            if (a.channel == Channel::Web)
                announce(a);
        }
    });
}

QList<OnlineNotice *> OnlineNotices::notices() const
{
    return findChildren<OnlineNotice *>(Qt::FindDirectChildrenOnly);
}

void OnlineNotices::announce(const Appointment &appointment)
{
    // The set is never cleared, so a notice closed by hand or by its timer does not come back for
    // the same appointment.
    if (m_announced.contains(appointment.id))
        return;
    m_announced.insert(appointment.id);
    auto *notice = new OnlineNotice(appointment, this);
    // Index 0 puts the newest notice first in the stack.
    m_layout->insertWidget(0, notice);
    // A fourth notice pushes out the oldest, the last item. It leaves the layout at once and is
    // deleted later.
    while (m_layout->count() > kMaxNotices) {
        QWidget *oldest = m_layout->itemAt(m_layout->count() - 1)->widget();
        m_layout->removeWidget(oldest);
        oldest->deleteLater();
    }
    connect(notice, &QObject::destroyed, this, [this] {
        // The zero-delay timer waits until the destruction has finished, so notices() counts only
        // the notices still alive.
        QTimer::singleShot(0, this, [this] {
            if (notices().isEmpty())
                hide();
            else
                place();
        });
    });
    show();
    raise();
    place();
    // The Alert event lets screen readers announce the new notice without it taking focus.
    QAccessibleEvent event(notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

bool OnlineNotices::eventFilter(QObject *watched, QEvent *event)
{
    // LayoutRequest catches changes inside the host that do not change its size but can move what
    // the notices must stay clear of.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void OnlineNotices::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // Bottom right over the screen on a wide window, clear of the screens' headers; across the
    // top on a phone, clear of the floating "Nueva cita".
    const int width = qMin(kWidth, host->width() - 2 * kMargin);
    // Each notice as high as its text needs at that width.
    int height = 0;
    for (OnlineNotice *n : notices()) {
        const int h = n->layout()->totalHeightForWidth(width);
        // totalHeightForWidth returns -1 when the layout has no height-for-width, so the minimum
        // height is used then.
        n->setFixedHeight(h > 0 ? h : n->layout()->totalMinimumSize().height());
        height += n->height();
    }
    // Spacing only between notices: three notices add 2 × 8 = 16.
    height += qMax<qsizetype>(0, notices().size() - 1) * m_layout->spacing();
    const bool wide = isWide(widthClassFor(host->width()));
    // For a 1200 × 800 wide host and 100 px of notices, the container sits at x = 1200 − 16 − 380
    // = 804 and y = 800 − 16 − 100 = 684.
    setGeometry(host->width() - kMargin - width, wide ? host->height() - kMargin - height : kMargin, width, height);
    // Raising again keeps the notices above any siblings added to the host since the last
    // placement.
    raise();
}

} // namespace vorna
