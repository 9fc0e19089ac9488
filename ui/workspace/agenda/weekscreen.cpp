/*
 * The week agenda screen. `readQuery` derives the Monday and the requested barber from the URL
 * query. An `AsyncLoader` keyed by that Monday loads the `AgendaWeek` and follows live store
 * changes. Each load calls `render`, which settles the shown barber, summarises the days into
 * `m_days`, refreshes the barber chooser and builds either seven columns or day rows. The new list
 * replaces the old one while keeping focus and scroll. Clock ticks and width changes trigger
 * redraws, and `takeQuery` lets the same screen take a new query, reloading only when the Monday
 * changes.
 */
#include "ui/workspace/agenda/weekscreen.h"

#include "domain/businesstime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/carryover.h"
#include "ui/elements/clock.h"
#include "ui/elements/icons.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/services.h"
#include "ui/elements/squarelink.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/agenda/weekviews.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vorna {

namespace {

// Seven columns need the width of a large window; below it the days are rows.
constexpr int kWeekMaxWidth = 1400;
// Gap between the seven day columns.
constexpr int kColumnSpacing = 8;

// Totals every day in the summary. For example, 3 appointments on Monday and 4 on Tuesday give 7.
// The free time is lowercased to sit mid-sentence.
QString weekSummary(const QList<WeekDaySummary> &days)
{
    int count = 0;
    int free = 0;
    for (const WeekDaySummary &d : days) {
        count += int(d.appointments.size());
        free += d.freeMinutes;
    }
    return appointmentCountText(count) + QStringLiteral(" en la semana · ") + freeTimeText(free).toLower();
}

} // namespace

WeekScreen::WeekScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("week"));
    // This must come before the loader is created, since `makeLoad` and the loader key read
    // `m_monday`.
    readQuery(query);
    m_header = new PageHeader(routes::agendaDay(QString()), QStringLiteral("Semana"), QStringLiteral("Volver a la agenda"));
    const ScreenPage page = buildScreenPage(this, kWeekMaxWidth, {24, 16}, m_header);
    m_view = page.view;
    QVBoxLayout *body = page.body();
    body->setSpacing(12);
    QWidget *inner = page.inner();

    // The week: the one before, the week itself, the one after.
    auto *nav = new QHBoxLayout;
    nav->setSpacing(12);
    auto *previous = new SquareLink(icons::chevronLeft(), QStringLiteral("Semana anterior"), inner);
    auto *next = new SquareLink(icons::chevronRight(), QStringLiteral("Semana siguiente"), inner);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(2);
    m_range = styledText(QString(), "cardTitle", inner);
    m_range->setAlignment(Qt::AlignHCenter);
    // The link carries an empty day, which `readQuery` turns into today's week. `renderHeader`
    // hides it while that week is shown.
    m_thisWeek = new RouteLink(QStringLiteral("Volver a esta semana"), routes::week(QString()), LinkStyle::Text, inner);
    centre->addWidget(m_range);
    centre->addWidget(m_thisWeek, 0, Qt::AlignHCenter);
    nav->addWidget(previous, 0, Qt::AlignTop);
    nav->addLayout(centre, 1);
    nav->addWidget(next, 0, Qt::AlignTop);
    body->addLayout(nav);
    // The arrows move by 7 days and keep the chosen barber in the route.
    connect(previous, &QAbstractButton::clicked, this,
            [this] { navigateTo(routes::week(addDays(m_monday, -7), m_barber)); });
    connect(next, &QAbstractButton::clicked, this, [this] { navigateTo(routes::week(addDays(m_monday, 7), m_barber)); });

    // One barber or all; shown when more than one takes bookings.
    m_chooser = new SelectField(QStringLiteral("barbero"), QStringLiteral("Barbero"), inner);
    m_chooser->setMaximumWidth(360);
    // Hidden until `refreshChooser` finds more than one bookable barber.
    m_chooser->hide();
    body->addWidget(m_chooser);
    // Choosing the barber already asked for does nothing. Any other choice goes through the route,
    // so the URL always holds the choice.
    connect(m_chooser, &SelectField::activated, this, [this](const QString &value) {
        if (value != m_barber)
            navigateTo(routes::week(m_monday, value));
    });

    m_summary = styledText(QString(), "smallStrong", inner, "muted");
    body->addWidget(m_summary);
    m_slot = new QVBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_slot);

    // The load is keyed by the Monday, so any day of the same week maps to the same key.
    m_loader = new AsyncLoader<AgendaWeek>(makeLoad(), {m_monday}, this);
    // A booking, a move or a closure made anywhere shows in the week as soon as the store tells.
    m_loader->follow(m_context.live(), agendaWeekQueries(m_context.uid(), m_monday));
    // The free time left shrinks with the clock.
    connect(ClockTicks::shared(), &ClockTicks::ticked, this, [this] {
        // The summary is recomputed at the new time, and the week is redrawn only if any day's
        // free time or contents actually changed.
        if (m_loader->state() == LoadState::Ready
            && summarizeWeek(*m_loader->data(), m_shownBarber, m_context.now()) != m_days)
            m_view->redraw();
    });
    Breakpoints::follow(this, [this](WidthClass c) {
        // Columns are used only in the large width class. Crossing between the smaller classes
        // changes nothing and triggers no redraw.
        const bool columns = c == WidthClass::Large;
        if (columns == m_columns)
            return;
        m_columns = columns;
        if (m_loader->state() == LoadState::Ready)
            m_view->redraw();
    });
    // The date range and the "this week" link show before any data arrives.
    renderHeader();
    m_view->bind<AgendaWeek>(m_loader, [this](const AgendaWeek &data) { return render(data); });
}

WeekScreen::~WeekScreen() = default;

void WeekScreen::readQuery(const QUrlQuery &query)
{
    // A missing or invalid "dia" means today; any valid day is turned into the Monday of its week.
    const std::optional<QString> day = validDayKey(query.queryItemValue(QStringLiteral("dia"), QUrl::FullyDecoded));
    m_monday = weekMonday(day ? *day : todayKey(m_context.now()));
    // The barber id is taken as given; `render` falls back to all barbers when it names nobody
    // bookable.
    m_barber = query.queryItemValue(QStringLiteral("barbero"), QUrl::FullyDecoded);
}

AsyncLoader<AgendaWeek>::Load WeekScreen::makeLoad() const
{
    // The values are captured by value so a later query cannot change a load in flight. `clock()`
    // is read when the load runs, not when it is made.
    return [db = m_context.db(), uid = m_context.uid(), monday = m_monday, clock = m_context.clock()] {
        return loadAgendaWeek(db, uid, monday, clock());
    };
}

bool WeekScreen::takeQuery(const QUrlQuery &query)
{
    // With the same Monday, only the barber can have changed, so the loaded week is redrawn
    // without a reload. A new Monday gets a new load and key, and the live-change subscription is
    // pointed at the new week.
    const QString monday = m_monday;
    readQuery(query);
    renderHeader();
    if (monday != m_monday) {
        m_loader->update(makeLoad(), {m_monday});
        m_loader->follow(m_context.live(), agendaWeekQueries(m_context.uid(), m_monday));
    } else if (m_loader->state() == LoadState::Ready) {
        m_view->redraw();
    }
    return true;
}

void WeekScreen::renderHeader()
{
    m_range->setText(weekRangeLabel(m_monday));
    // Hidden while the shown week is already the current one.
    m_thisWeek->setVisible(m_monday != weekMonday(todayKey(m_context.now())));
}

void WeekScreen::refreshChooser(const AgendaWeek &data)
{
    // The list is rebuilt only when the bookable staff differ from the last ones shown.
    if (data.bookable != m_choices) {
        m_choices = data.bookable;
        // Rebuilt only when the staff changed, so a chooser in use is left alone.
        const QSignalBlocker quiet(m_chooser);
        m_chooser->clearOptions();
        m_chooser->addOption(QStringLiteral("Todos los barberos"), QString());
        for (const Resource &r : m_choices)
            m_chooser->addOption(r.name, r.id);
    }
    // With one bookable barber or none, the chooser stays hidden.
    m_chooser->setVisible(m_choices.size() > 1);
    const QSignalBlocker quiet(m_chooser);
    m_chooser->setValue(m_shownBarber);
}

LoadView::Page WeekScreen::render(const AgendaWeek &data)
{
    // A barber who no longer takes bookings (or an id that names nobody) shows every barber.
    const bool known = std::any_of(data.bookable.begin(), data.bookable.end(),
                                   [this](const Resource &r) { return r.id == m_barber; });
    // With three bookable barbers and a known id, that barber is shown. With a single bookable
    // barber, the id is dropped even when it matches, and the whole week is shown.
    m_shownBarber = known && data.bookable.size() > 1 ? m_barber : QString();
    m_days = summarizeWeek(data, m_shownBarber, m_context.now());
    refreshChooser(data);
    m_summary->setText(weekSummary(m_days));

    // The new list takes the same parent as the summary, the page's inner widget.
    QWidget *inner = m_summary->parentWidget();
    QWidget *list = m_columns ? buildColumns(inner) : buildRows(inner);
    // The week is drawn anew whenever it changes here or elsewhere: the header or block that held
    // the focus keeps it, and the scroll position stays as it is.
    const QString path = focusedPath(m_list);
    // The focused path is read from the old list before it goes. Focus is held only when an old
    // list exists, as on every redraw after the first.
    const bool held = m_list && arrival::holdFocus(m_list, this);
    // The new week is shown before the old one goes, so the page never passes through a shorter
    // height that would pull the scroll position up.
    m_slot->addWidget(list);
    // The new list is shown right away, so its height is in place before the old one is hidden.
    list->show();
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = list;
    // `passOnFocus` is given the header's heading along with the path, for when the saved path
    // leads nowhere in the new list.
    if (held)
        arrival::passOnFocus(this, m_list, m_header->heading(), path);
    return LoadView::Page::Ready;
}

QWidget *WeekScreen::buildColumns(QWidget *parent) const
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("weekColumns"));
    a11y::setRole(list, QAccessible::Section);
    list->setAccessibleName(QStringLiteral("Días de la semana"));
    auto *row = new QHBoxLayout(list);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(kColumnSpacing);
    const QString today = todayKey(m_context.now());
    // Blocks name their barber only when every barber is shown and there is more than one.
    const bool withBarber = m_shownBarber.isEmpty() && m_choices.size() > 1;
    for (const WeekDaySummary &day : m_days) {
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(new WeekDayHeader(day, day.day == today, list));
        column->addSpacing(2);
        // Closures come first in each column, then the appointments.
        for (const TimeOff &closure : day.closures)
            column->addWidget(new WeekClosure(closure, day.day, list));
        for (const Appointment &a : day.appointments)
            column->addWidget(new WeekBlock(a, withBarber, list));
        // The stretch keeps short columns packed at the top instead of spreading their blocks.
        column->addStretch(1);
        // Every column has the same stretch, so the seven days share the width equally.
        row->addLayout(column, 1);
    }
    return list;
}

QWidget *WeekScreen::buildRows(QWidget *parent) const
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("weekRows"));
    a11y::setRole(list, QAccessible::Section);
    list->setAccessibleName(QStringLiteral("Días de la semana"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(8);
    const QString today = todayKey(m_context.now());
    for (const WeekDaySummary &day : m_days) {
        // In rows, each day is a link card into that day's agenda.
        auto *card = new LinkCard(capitalised(dayLabel(day.day)), routes::agendaDay(day.day), list);
        card->setObjectName(QStringLiteral("day-") + day.day);
        QString detail = appointmentCountText(int(day.appointments.size())) + QStringLiteral(" · ")
            + freeTimeText(day.freeMinutes);
        const DayRange range = dayRange(day.day);
        for (const TimeOff &closure : day.closures) {
            // Only a closure that starts at or before the day's start and ends at or after its end
            // marks the day "Cerrado". Partial closures are not mentioned, and only the first full
            // one counts.
            if (closure.startsAt <= range.start && range.end <= closure.endsAt) {
                detail += QStringLiteral(" · Cerrado");
                if (closure.reason && !closure.reason->trimmed().isEmpty())
                    detail += QStringLiteral(": ") + closure.reason->trimmed();
                break;
            }
        }
        card->setDetail(detail);
        // Only today's card gets the "Hoy" pill.
        if (day.day == today)
            card->setTrailing(new Pill(QStringLiteral("Hoy"), PillTone::Primary, card));
        rows->addWidget(card);
    }
    return list;
}

} // namespace vorna
