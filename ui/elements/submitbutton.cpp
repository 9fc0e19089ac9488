/*
 * SubmitButton decides whether it is pending: from the explicit flag, or else from the nearest
 * enclosing Form's submitting state. refresh turns each change of that answer into the enabled
 * state, label, cursor, spinner and focus handling. findForm runs when the button is reparented or
 * shown, so it follows whichever Form encloses it and refreshes on that form's submittingChanged.
 * paintEvent draws the stylesheet bevel and then its own label, with the ring in front while
 * pending.
 */
#include "ui/elements/submitbutton.h"

#include "ui/elements/arrivalfocus.h"
#include "ui/elements/focusring.h"

#include "ui/elements/form.h"
#include "ui/elements/theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVariantAnimation>

namespace vorna {

namespace {
// Ring diameter and the gap after it, in pixels. sizeHint reserves both next to the pending label,
// and paintEvent shifts the label by their sum.
constexpr int kRing = 16;
constexpr int kRingGap = 8;
constexpr qreal kPendingOpacity = 0.7;
} // namespace

SubmitButton::SubmitButton(const QString &label, const QString &pendingLabel, ButtonVariant variant,
                           QWidget *parent)
    : QPushButton(label, parent)
    , m_label(label)
    , m_pendingLabel(pendingLabel)
    , m_textColor(theme::color(variant == ButtonVariant::Primary ? theme::ColorRole::PrimaryForeground
                                                                 : theme::ColorRole::Foreground))
    , m_spin(new QVariantAnimation(this))
{
    setProperty(theme::kVariant,
                variant == ButtonVariant::Primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    setMinimumHeight(theme::kControlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);

    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    // One full turn every 900 ms; a loop count of -1 repeats until refresh stops the animation.
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });

    // A click submits the enclosing form when one was found; without a form it only emits clicked.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->submit();
    });
}

void SubmitButton::setPending(bool pending)
{
    m_pendingFlag = pending;
    refresh();
}

void SubmitButton::clearPending()
{
    m_pendingFlag.reset();
    refresh();
}

bool SubmitButton::isPending() const
{
    if (m_pendingFlag)
        return *m_pendingFlag;
    // With no explicit flag, pending follows the form; with no form the button is never pending.
    return m_form && m_form->isSubmitting();
}

void SubmitButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

bool SubmitButton::event(QEvent *e)
{
    // Reparenting or showing this button runs the search for the enclosing Form again.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        findForm();
    return QPushButton::event(e);
}

void SubmitButton::findForm()
{
    Form *form = nullptr;
    // Walks up the parent chain and stops at the nearest Form; form stays nullptr if there is
    // none.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if ((form = qobject_cast<Form *>(w)))
            break;
    }
    // With the same form, the existing connection is kept, so repeated Show events do not add
    // connections.
    if (form == m_form)
        return;
    // The old connection is dropped first, so a form the button has left no longer drives it.
    disconnect(m_formConnection);
    m_form = form;
    if (form)
        m_formConnection = connect(form, &Form::submittingChanged, this, [this] { refresh(); });
    refresh();
}

void SubmitButton::refresh()
{
    const bool pending = isPending();
    // Work happens only when the shown state changes. Repeated calls, from form signals or a
    // repeated setPending, do not restart the spinner or move focus again.
    if (pending == m_shownPending)
        return;
    m_shownPending = pending;
    // Disabling a focused button hands its focus to the next control, where a second Enter
    // would act on something else (signing out, marking an appointment attended). The focus
    // is let go instead, and comes back when the button is usable again.
    if (pending && window()->focusWidget() == this) {
        // Records how focus should come back: TabFocusReason if the focus ring was on this button,
        // otherwise MouseFocusReason.
        m_focusReturns = FocusRing::currentTarget() == this ? Qt::TabFocusReason : Qt::MouseFocusReason;
        // The arrival::kFocusReturns property stays true while focus is away and is set back to
        // false when the button is usable again.
        setProperty(arrival::kFocusReturns, true);
        clearFocus();
    }
    setEnabled(!pending);
    if (!pending && m_focusReturns) {
        const Qt::FocusReason reason = *m_focusReturns;
        m_focusReturns.reset();
        setProperty(arrival::kFocusReturns, false);
        // Focus comes back only if the button is visible and nothing else in the window took focus
        // meanwhile.
        if (isVisible() && !window()->focusWidget())
            setFocus(reason);
    }
    // The label is the button's text, so assistive technology announces the pending label too.
    setText(pending ? m_pendingLabel : m_label);
    if (pending) {
        setCursor(Qt::WaitCursor);
        m_spin->start();
    } else {
        setCursor(Qt::PointingHandCursor);
        m_spin->stop();
        m_angle = 0;
    }
    update();
}

QSize SubmitButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The width fits the longer of the label and the pending label with ring and gap. For example,
    // an 80 px label and a 70 px pending label give max(80, 70 + 24) = 94, plus 40 = 134.
    const int text = qMax(fm.horizontalAdvance(m_label), fm.horizontalAdvance(m_pendingLabel) + kRing + kRingGap);
    return {text + 40, theme::kControlHeight};
}

QSize SubmitButton::minimumSizeHint() const
{
    // A zero minimum width lets layouts squeeze the button; paintEvent elides the label to
    // whatever room is left.
    return {0, theme::kControlHeight};
}

void SubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted after it: bevel, ring and label.
    if (m_shownPending)
        p.setOpacity(kPendingOpacity);

    // The stylesheet draws the background and border (with hover); the label is drawn here so
    // that the ring can sit before it.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // With the text cleared, the style draws only the bevel; the label is drawn below so the ring
    // can sit before it.
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    const QFontMetrics fm(font());
    const QString label = text();
    const int ring = m_shownPending ? kRing + kRingGap : 0;
    // 32 px are kept for the sides. For example, a 200 px pending button leaves 200 - 32 - 24 =
    // 144 px for the elided label, and ring plus text are then centred as one block.
    const int available = width() - 32 - ring;
    const QString shown = fm.elidedText(label, Qt::ElideRight, qMax(0, available));
    const int total = ring + fm.horizontalAdvance(shown);
    int x = (width() - total) / 2;

    if (m_shownPending) {
        // A 1 px inset on each side gives a 14 px circle, so the 2 px pen stays inside the 16 px
        // ring area.
        const QRectF box(x + 1, (height() - kRing) / 2.0 + 1, kRing - 2, kRing - 2);
        QColor track = m_textColor;
        track.setAlphaF(0.3);
        p.setPen(QPen(track, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
        p.setPen(QPen(m_textColor, 2, Qt::SolidLine, Qt::RoundCap));
        // A quarter arc turning clockwise.
        p.drawArc(box, int((90 - m_angle) * 16), -90 * 16);
        x += ring;
    }

    p.setFont(font());
    p.setPen(m_textColor);
    // Drawn left-aligned from x, because x already centres the ring and text together.
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace vorna
