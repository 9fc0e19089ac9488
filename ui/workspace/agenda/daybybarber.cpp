/*
 * A widget that stacks a row of barber chips, a status line and the day grid, and turns the grid's
 * signals into actions. Activating a free quarter hour opens the new-appointment route for that
 * barber and time, and activating a block opens the appointment. A drop the grid refuses only
 * shows a message. A drop it accepts is sent through runAsync, and moveAnswered then tells the
 * grid to keep the block or send it back. An event filter on the page's viewport and on the widget
 * itself keeps the widget's height fitted to the page. setDay and setNarrow both end in
 * rebuildChips, which decides which columns the grid shows.
 */
#include "ui/workspace/agenda/daybybarber.h"

#include "domain/businesstime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/workspace/agenda/daygrid.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QEvent>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vorna {

namespace {

constexpr int kMinimumHeight = 360;
constexpr int kChipsPerRow = 3;

} // namespace

QString newAppointmentAt(const QString &day, const QString &resourceId, Instant start)
{
    // Whole minutes from the day's start to `start`, with the seconds truncated. For example, 905
    // minutes is formatted as 905/60 = 15 and 905%60 = 5, giving "15:05", both parts zero-padded
    // to two digits.
    const qint64 minutes = msBetween(dayStart(day), start) / 60000;
    const QString time = QStringLiteral("%1:%2")
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    // The resource id is percent-encoded so that characters such as '&' or '=' in an id stay
    // inside its own query value.
    return routes::newAppointment(day) + QStringLiteral("&barbero=")
        + QString::fromLatin1(QUrl::toPercentEncoding(resourceId)) + QStringLiteral("&hora=") + time;
}

DayByBarber::DayByBarber(const PanelContext &context, QScrollArea *page, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_grid(new DayGrid(this))
    , m_message(new StatusLine(QString(), StatusTone::Danger, this))
    , m_chipRow(new QWidget(this))
    , m_chipLayout(new QGridLayout(m_chipRow))
{
    setObjectName(QStringLiteral("dayByBarberView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    a11y::setRole(m_chipRow, QAccessible::Grouping);
    m_chipRow->setAccessibleName(QStringLiteral("Barbero"));
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    // The chip row stays hidden until rebuildChips finds a narrow window with more than one
    // column.
    m_chipRow->hide();
    layout->addWidget(m_chipRow);
    layout->addWidget(m_message);
    // Stretch factor 1 gives the grid all the height left over after the chips and the message.
    layout->addWidget(m_grid, 1);
    m_message->setText(QString());

    // The day is read from the grid's model at the moment of activation, so a later setDay changes
    // which day the link names.
    connect(m_grid, &DayGrid::freeCellActivated, this, [this](const QString &resourceId, Instant start) {
        navigateTo(newAppointmentAt(m_grid->model().day, resourceId, start));
    });
    connect(m_grid, &DayGrid::blockActivated, this,
            [](const QString &id) { navigateTo(routes::appointment(id)); });
    connect(m_grid, &DayGrid::moveRequested, this, &DayByBarber::move);
    // A refused drop sends nothing to the store; the grid never moved the block, so only the
    // message changes.
    connect(m_grid, &DayGrid::moveRefused, this, [this] { m_message->setText(kTakenText); });

    // The page is optional. Without it the viewport is not watched, and fitHeight returns early.
    if (m_page)
        m_page->viewport()->installEventFilter(this);
    // The widget watches its own Move and Show events because its y() inside the page changes when
    // widgets above it appear or resize.
    installEventFilter(this);
}

bool DayByBarber::eventFilter(QObject *watched, QEvent *event)
{
    // The filter never consumes an event: it only refits the height and then hands the event on to
    // QWidget.
    if ((event->type() == QEvent::Resize && m_page && watched == m_page->viewport())
        || (watched == this && (event->type() == QEvent::Move || event->type() == QEvent::Show)))
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

// The grid scrolls by itself: the view is as high as the page shows below the header, so the
// barbers' names stay in sight.
void DayByBarber::fitHeight()
{
    if (!m_page || !parentWidget())
        return;
    int bottom = 0;
    // The bottom margin of the parent's layout is subtracted so that the widget's bottom edge
    // lands exactly at the bottom of the viewport.
    if (QLayout *outer = parentWidget()->layout())
        bottom = outer->contentsMargins().bottom();
    // For example, a viewport 800 px high with y() = 120 and a 16 px margin gives 664 px. A 400 px
    // viewport gives 264, which is raised to 360, and the page then scrolls.
    const int height = std::max(kMinimumHeight, m_page->viewport()->height() - y() - bottom);
    // The height is reapplied only when the current or minimum height differs, so repeated Move
    // and Show events do not keep resetting it.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void DayByBarber::setNarrow(bool narrow)
{
    m_narrow = narrow;
    rebuildChips();
}

void DayByBarber::setDay(const AgendaDay &data)
{
    // The grid receives both the raw day (which it needs for dayWithout during drags) and the
    // model built at the context's current time. Chips are rebuilt afterwards because they are
    // read from that new model.
    m_grid->setDay(data, buildDayGrid(data, m_context.now()));
    rebuildChips();
}

void DayByBarber::rebuildChips()
{
    const DayGridModel &model = m_grid->model();
    QStringList ids;
    // Each entry joins id and name, so renaming a barber also counts as a change and rebuilds the
    // chips.
    for (const DayColumn &c : model.columns)
        ids << c.resource.id + QLatin1Char('\n') + c.resource.name;
    // A narrow window with a single column shows that column without chips.
    const bool chooser = m_narrow && model.columns.size() > 1;
    m_chipRow->setVisible(chooser);
    // On wide windows every column is shown. The chips are kept, so a later switch back to narrow
    // with the same barbers reuses them.
    if (!m_narrow) {
        m_grid->setShownColumns({});
        return;
    }
    // Chips are recreated only when the list of barbers changes. A reload with the same barbers
    // keeps the existing buttons and their focus.
    if (ids != m_chipIds) {
        m_chipIds = ids;
        qDeleteAll(m_chips);
        m_chips.clear();
        for (int i = 0; i < model.columns.size(); ++i) {
            // Chips are built in column order, which is what lets showColumn match chip index to
            // column index.
            const Resource &r = model.columns[i].resource;
            // The first name on the chip, the whole name for assistive technology.
            auto *chip = new QPushButton(r.name.section(QLatin1Char(' '), 0, 0), m_chipRow);
            chip->setObjectName(QStringLiteral("barberChip-") + r.id);
            chip->setAccessibleName(r.name);
            chip->setToolTip(r.name);
            chip->setProperty(theme::kVariant, QStringLiteral("toggle"));
            chip->setProperty("focusRadius", 10);
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setMinimumHeight(44);
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The lambda captures the id rather than the index, so a click looks the column up in
            // whatever model the grid holds at that time.
            connect(chip, &QPushButton::clicked, this, [this, id = r.id] {
                m_chosenId = id;
                showColumn(m_grid->model().columnOf(id));
            });
            // Three chips per row. For example, the fifth chip (i = 4) goes to grid row 1, column
            // 1.
            m_chipLayout->addWidget(chip, i / kChipsPerRow, i % kChipsPerRow);
            m_chips.append(chip);
        }
    }
    // The chosen barber may be missing from a new day, and then the first column is shown. With no
    // columns, -1 reaches showColumn, which clears the selection.
    int column = model.columnOf(m_chosenId);
    if (column < 0 && !model.columns.isEmpty())
        column = 0;
    showColumn(column);
}

void DayByBarber::showColumn(int column)
{
    // -1 means no single column, so the grid shows all of them.
    if (column < 0) {
        m_grid->setShownColumns({});
        return;
    }
    m_grid->setShownColumns({column});
    // Exactly one chip is checked: the one whose index equals the shown column.
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setChecked(i == column);
    }
}

void DayByBarber::move(const QString &appointmentId, const QString &resourceId, Instant start)
{
    using namespace appointmentfields;
    // The previous reason is cleared before each new attempt.
    m_message->setText(QString());
    const FormData form{{kId, appointmentId}, {kResourceId, resourceId}, {kStartsAt, start.toIsoString()}};
    // The session and clock are copied into the worker lambda when the call is made, so the work
    // never reads m_context. The clock is only called once the worker runs.
    runAsync(
        this,
        [session = m_context.session(), clock = m_context.clock(), form] {
            return submitAppointmentMove(form, session, clock());
        },
        [this](AsyncResult<AppointmentActionResult> answer) {
            if (answer.ok()) {
                moveAnswered(answer.value());
                return;
            }
            // A failure of the call itself is turned into a failed result under the
            // "moveAppointment" key, so moveAnswered handles both outcomes the same way.
            AppointmentActionResult failed;
            failed.fail(QStringLiteral("moveAppointment"), decodeFailure(answer.failure()), kSaveFailedText);
            moveAnswered(failed);
        });
}

void DayByBarber::moveAnswered(const AppointmentActionResult &result)
{
    // On success the grid only marks the pending move as stored. The block is drawn at its new
    // place until the next setDay brings the reloaded day.
    if (result.ok) {
        m_grid->moveStored();
    } else {
        // The block goes back where it was, and the owner reads why.
        m_grid->springBack();
        // A taken slot, or a failure without an error text, shows kTakenText; otherwise the
        // result's own error is shown.
        m_message->setText(result.slotTaken ? kTakenText : result.error.value_or(kTakenText));
    }
    applyFormResult(result, nullptr, [] {});
}

} // namespace vorna
