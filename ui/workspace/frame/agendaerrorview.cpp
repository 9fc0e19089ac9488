/*
 * Builds the agenda's error page: a centred column holding a screen-title heading and a painted
 * alert block. The block holds a title, a message and a retry button. The button only re-emits its
 * click as retryRequested; whoever connects to that signal decides what a retry does. The outer
 * margins follow the window's width class through Breakpoints::follow, so they change when the
 * window crosses a breakpoint.
 */
#include "ui/workspace/frame/agendaerrorview.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorna {

namespace {

using theme::ColorRole;

// The alert block: danger-soft with a danger line at 40 % opacity.
class AlertBlock : public QFrame {
public:
    explicit AlertBlock(QWidget *parent)
        : QFrame(parent)
    {
        // The alert-message role lets assistive technology treat the block's contents as an alert
        // rather than plain text.
        a11y::setRole(this, QAccessible::AlertMessage);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor line = theme::color(ColorRole::Danger);
        line.setAlphaF(0.4);
        p.setPen(QPen(line, 1));
        p.setBrush(theme::color(ColorRole::DangerSoft));
        // Insetting by half a pixel puts the 1 px antialiased border on whole pixels instead of
        // smearing it across two. The corner radius matches the theme's cards.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::kRadiusCard, theme::kRadiusCard);
    }
};

} // namespace

AgendaErrorView::AgendaErrorView(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    // The column is limited to the form width and centred, so on a wide window the alert does not
    // stretch edge to edge.
    auto *column = new CenteredColumn(theme::kFormMaxWidth, this);
    QVBoxLayout *layout = column->content();
    layout->setSpacing(16);

    auto *heading = new WrapLabel(QStringLiteral("Agenda"), column->inner());
    heading->setProperty(theme::kTextStyle, QStringLiteral("screenTitle"));
    a11y::setRole(heading, QAccessible::Heading);
    layout->addWidget(heading);

    auto *alert = new AlertBlock(column->inner());
    auto *alertLayout = new QVBoxLayout(alert);
    alertLayout->setContentsMargins(20, 18, 20, 20);
    alertLayout->setSpacing(6);
    auto *title = new WrapLabel(QStringLiteral("Algo salió mal"), alert);
    QFont titleFont = title->font();
    // A pixel size is set on the label's own font so the title size does not depend on the default
    // font.
    titleFont.setPixelSize(theme::kTextCardTitle);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setProperty(theme::kTone, QStringLiteral("danger"));
    auto *message = new WrapLabel(QStringLiteral("No pudimos cargar la agenda. Intenta de nuevo."), alert);
    auto *retry = new QPushButton(QStringLiteral("Intentar de nuevo"), alert);
    retry->setProperty(theme::kVariant, QStringLiteral("secondary"));
    retry->setMinimumHeight(theme::kControlHeight);
    retry->setCursor(Qt::PointingHandCursor);
    // A signal-to-signal connection: every click becomes retryRequested with nothing done here.
    connect(retry, &QPushButton::clicked, this, &AgendaErrorView::retryRequested);
    alertLayout->addWidget(title);
    alertLayout->addWidget(message);
    alertLayout->addSpacing(10);
    // Left alignment keeps the button at its natural width instead of stretching it across the
    // alert.
    alertLayout->addWidget(retry, 0, Qt::AlignLeft);
    layout->addWidget(alert);

    outer->addWidget(column);
    // The stretch takes all spare height below the column, so the content stays at the top.
    outer->addStretch(1);
    Breakpoints::follow(this, [outer](WidthClass c) {
        const int pad = screenPadding(c);
        // Eight extra pixels above the heading. For example, a padding of 16 gives margins 16, 24,
        // 16, 16.
        outer->setContentsMargins(pad, pad + 8, pad, pad);
    });
}

} // namespace vorna
