/*
 * The day's reminders screen. The constructor builds the header, the day navigation, a summary
 * line and an empty slot. It then binds an `AsyncLoader` for `m_day` that also follows live
 * changes. Each load calls `render`, which rebuilds `m_entries`, settles `m_currentId` and has
 * `showList` build a fresh list widget to swap into `m_slot`. Row clicks reach `choose` through
 * `eventFilter`, "Siguiente" reaches `advance`, and a successful send sets `m_focusAfter` so the
 * rebuild after the reload focuses "Siguiente". `m_focusAfter`, `m_reveal` and `m_current`
 * together move focus and scroll to the current row after every rebuild.
 */
#include "ui/workspace/agenda/remindersscreen.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/form.h"
#include "ui/elements/icons.h"
#include "ui/elements/formerror.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/routes.h"
#include "ui/elements/squarelink.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/agenda/agendarows.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vorna {

namespace {

// Each row carries its appointment id under this property, which is how `eventFilter` knows which
// row was clicked.
const char kAppointmentProperty[] = "reminderAppointment";

// The day asked for, or tomorrow.
QString remindersDayFor(const QString &dia, Instant now)
{
    // A missing or invalid "dia" falls through to tomorrow, counted from the business's today at
    // `now`.
    if (const auto day = validDayKey(dia))
        return *day;
    return addDays(todayKey(now), 1);
}

QString sentSummary(const ReminderList &list)
{
    // Only reachable entries count. For example, 3 reachable with 1 sent gives "1 de 3
    // recordadas", and a single entry takes the singular form.
    int sent = 0;
    for (const ReminderEntry &e : list.reachable)
        sent += e.sent() ? 1 : 0;
    const int total = int(list.reachable.size());
    return total == 1 ? QStringLiteral("%1 de 1 recordada").arg(sent)
                      : QStringLiteral("%1 de %2 recordadas").arg(sent).arg(total);
}

QString whoAndWhere(const ReminderEntry &e)
{
    QStringList parts;
    // The barber and the mobile are left out when empty, so default-station bookings and customers
    // without a record show fewer parts.
    if (!e.barber.isEmpty())
        parts << e.barber;
    if (!e.mobile.isEmpty())
        parts << formatMobile(e.mobile);
    parts << e.appointment.description.simplified();
    return parts.join(QStringLiteral(" · "));
}

} // namespace

RemindersScreen::RemindersScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_day(remindersDayFor(query.queryItemValue(QStringLiteral("dia"), QUrl::FullyDecoded), context.now()))
{
    setObjectName(QStringLiteral("reminders"));
    auto *header = new PageHeader(routes::agendaDay(m_day), QStringLiteral("Recordatorios"),
                                  QStringLiteral("Volver a la agenda"));
    const ScreenPage page = buildScreenPage(this, theme::kFormMaxWidth, {24, 16}, header);
    m_view = page.view;
    m_scroll = page.scroll;
    m_body = page.body();
    m_body->setSpacing(12);
    QWidget *inner = page.inner();

    // The day: the one before, the day itself, the one after.
    auto *nav = new QHBoxLayout;
    nav->setSpacing(12);
    auto *previous = new SquareLink(icons::chevronLeft(), QStringLiteral("Día anterior"), inner);
    auto *next = new SquareLink(icons::chevronRight(), QStringLiteral("Día siguiente"), inner);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(2);
    auto *title = styledText(agendaTitle(m_day, todayKey(m_context.now())), "cardTitle", inner);
    title->setAlignment(Qt::AlignHCenter);
    auto *label = styledText(dayLabel(m_day), "small", inner, "muted");
    label->setAlignment(Qt::AlignHCenter);
    centre->addWidget(title);
    centre->addWidget(label);
    nav->addWidget(previous, 0, Qt::AlignVCenter);
    nav->addLayout(centre, 1);
    nav->addWidget(next, 0, Qt::AlignVCenter);
    m_body->addLayout(nav);
    // The arrows open the reminders route of the neighbouring day instead of reloading this screen
    // in place.
    connect(previous, &QAbstractButton::clicked, this, [this] { navigateTo(routes::reminders(addDays(m_day, -1))); });
    connect(next, &QAbstractButton::clicked, this, [this] { navigateTo(routes::reminders(addDays(m_day, 1))); });

    m_summary = styledText(QString(), "smallStrong", inner, "muted");
    m_body->addWidget(m_summary);
    m_slot = new QVBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    m_body->addLayout(m_slot);

    // A page that grows with the rows just built can scroll to the current one only then.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_reveal && m_current)
            m_scroll->ensureWidgetVisible(m_current, 0, 24);
    });
    // The loader is keyed by the day, and the load captures the handle, uid and day by value.
    m_loader = new AsyncLoader<ReminderDay>(
        [db = m_context.db(), uid = m_context.uid(), day = m_day] { return loadReminderDay(db, uid, day); }, {m_day},
        this);
    // A reminder sent or a booking made on another computer shows here too.
    m_loader->follow(m_context.live(), agendaDayQueries(m_context.uid(), m_day));
    m_view->bind<ReminderDay>(m_loader, [this](const ReminderDay &data) { return render(data); });
}

RemindersScreen::~RemindersScreen() = default;

LoadView::Page RemindersScreen::render(const ReminderDay &data)
{
    // The whole list is rebuilt from each load, so marks stored here or elsewhere appear only
    // through a reload.
    m_entries = buildReminderList(data, m_context.business().name);
    // The current one stays while it is listed; otherwise the first not yet reminded.
    const auto listed = std::any_of(m_entries.reachable.begin(), m_entries.reachable.end(),
                                    [this](const ReminderEntry &e) { return e.appointment.id == m_currentId; });
    if (!listed) {
        const int first = nextToRemind(m_entries.reachable, -1);
        m_currentId = first < 0 ? QString() : m_entries.reachable[first].appointment.id;
        // Arriving, the keys start on the first reminder to send.
        if (!m_list)
            m_focusAfter = FocusAfter::Send;
    }
    showList();
    return LoadView::Page::Ready;
}

void RemindersScreen::choose(const QString &id)
{
    // Clicking the row that is already current rebuilds nothing.
    if (id == m_currentId)
        return;
    m_currentId = id;
    m_focusAfter = FocusAfter::Send;
    showList();
}

void RemindersScreen::advance()
{
    // An id that is no longer listed leaves `at` at -1, and the search then starts from the first
    // entry.
    int at = -1;
    for (int i = 0; i < m_entries.reachable.size(); ++i) {
        if (m_entries.reachable[i].appointment.id == m_currentId)
            at = i;
    }
    // `nextToRemind` skips the current entry itself, so -1 here means every other entry has been
    // sent.
    const int next = nextToRemind(m_entries.reachable, at);
    if (next >= 0)
        m_currentId = m_entries.reachable[next].appointment.id;
    else if (at < 0 || m_entries.reachable[at].sent())
        m_currentId.clear();   // everybody reminded: the list says so
    // Otherwise the current one is the only one left and stays.
    m_focusAfter = FocusAfter::Send;
    showList();
}

void RemindersScreen::showList()
{
    // A new widget is built on every call and only enters `m_slot` after the old one is removed.
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // These pointers are reset because only `buildRow` for the current row sets them again; with
    // no current row they stay null.
    m_send = nullptr;
    m_next = nullptr;
    m_current = nullptr;
    m_reveal = false;

    m_summary->setText(m_entries.reachable.isEmpty() ? QString() : sentSummary(m_entries));
    m_summary->setVisible(!m_entries.reachable.isEmpty());
    // With no appointments at all, an empty card is shown. With only unreachable customers,
    // neither that card nor the done banner appears.
    if (m_entries.reachable.isEmpty() && m_entries.unreachable.isEmpty()) {
        auto *empty = card(list);
        cardColumn(empty)->addWidget(styledText(QStringLiteral("No hay citas confirmadas ese día."), nullptr, empty, "muted"));
        layout->addWidget(empty);
    } else if (!m_entries.reachable.isEmpty() && m_currentId.isEmpty()) {
        layout->addWidget(new StatusLine(QStringLiteral("Listo: ya recordaste todas las citas de ese día."),
                                         StatusTone::Primary, list));
    }
    for (const ReminderEntry &e : m_entries.reachable)
        layout->addWidget(buildRow(e, e.appointment.id == m_currentId, list));
    if (!m_entries.unreachable.isEmpty())
        layout->addWidget(buildUnreachable(list));

    // The old list is hidden at once and deleted later, since this can run from a handler on one
    // of its own widgets.
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = list;
    m_slot->addWidget(m_list);

    // Keys carry on where they were: after "Siguiente" to the next reminder's send button, after
    // a reminder was sent to "Siguiente".
    QWidget *focus = m_focusAfter == FocusAfter::Next ? m_next.data() : m_focusAfter == FocusAfter::Send ? m_send.data() : nullptr;
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        // The rows just built are shown and laid out by the event loop; then the current one is
        // brought into view.
        m_reveal = true;
        if (m_current)
            m_current->installEventFilter(this);
    }
    // This is reset so that the next rebuild, which a live reload may trigger, does not move focus
    // again unless something asks for it.
    m_focusAfter = FocusAfter::None;
}

QWidget *RemindersScreen::buildRow(const ReminderEntry &entry, bool current, QWidget *parent)
{
    const Appointment &a = entry.appointment;
    QFrame *row = card(parent, {16, 14, 16, 14}, 6);
    // The accessible name gives the time, the customer and, when sent, that the reminder went out.
    row->setAccessibleName(timeLabel(a.startsAt) + QStringLiteral(", ") + a.customerName
                           + (entry.sent() ? QStringLiteral(", recordatorio enviado") : QString()));
    row->setProperty(kAppointmentProperty, a.id);
    // Only the current row gets the highlight tone and becomes `m_current`. Other rows get the
    // filter that turns a click into a choice.
    if (current) {
        row->setProperty(theme::kTone, QStringLiteral("current"));
        m_current = row;
    } else {
        // Any other row becomes the current one with a click.
        row->setCursor(Qt::PointingHandCursor);
        row->installEventFilter(this);
    }
    QVBoxLayout *layout = cardColumn(row);

    // The time above the name, so a long name keeps the whole width on a phone too.
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(styledText(timeLabel(a.startsAt), "smallStrong", row, "primary"), 1, Qt::AlignVCenter);
    if (entry.sent())
        top->addWidget(new Pill(QStringLiteral("Recordado"), PillTone::PlainMuted, row), 0, Qt::AlignVCenter);
    layout->addLayout(top);
    auto *name = styledText(a.customerName, "strong", row);
    name->setMaxLines(2);
    layout->addWidget(name);
    auto *detail = styledText(whoAndWhere(entry), "small", row, "muted");
    detail->setMaxLines(2);
    layout->addWidget(detail);
    // Rows other than the current one end here, without an error banner or buttons.
    if (!current)
        return row;

    layout->addSpacing(6);
    auto *banner = new FormError(QString(), row);
    layout->addWidget(banner);
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons->setSpacing(12);
    auto *form = new Form(row);
    form->setAccessibleName(QStringLiteral("Enviar recordatorio a ") + a.customerName);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    addHiddenValue(form, reminderfields::kId, a.id);
    // Once sent, the send button drops to secondary and "Siguiente" becomes the primary action,
    // guiding the user onward.
    auto *send = new SubmitButton(entry.sent() ? QStringLiteral("Enviar otra vez") : QStringLiteral("Enviar por WhatsApp"),
                                  QStringLiteral("Anotando…"),
                                  entry.sent() ? ButtonVariant::Secondary : ButtonVariant::Primary, form);
    formLayout->addWidget(send);
    buttons->addWidget(form, 1);
    auto *next = new QPushButton(QStringLiteral("Siguiente"), row);
    next->setProperty(theme::kVariant, entry.sent() ? QStringLiteral("primary") : QStringLiteral("secondary"));
    next->setMinimumHeight(theme::kControlHeight);
    next->setCursor(Qt::PointingHandCursor);
    // With `autoDefault` on, Enter activates "Siguiente" while it has focus, so a day can be
    // worked through with the keyboard.
    next->setAutoDefault(true);
    buttons->addWidget(next, 1);
    // Side by side from 640 wide; on a phone the send button takes the whole width above.
    Breakpoints::follow(row, [buttons](WidthClass c) {
        buttons->setDirection(c == WidthClass::Phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    layout->addLayout(buttons);
    // These are `QPointer`s, so they read null once this row is deleted by the next rebuild.
    m_send = send;
    m_next = next;

    // The chat opens at once; the mark is stored meanwhile and comes back with the reload.
    connect(form, &Form::submitted, this, [link = entry.link](const FormData &) { openLink(link); });
    // The stored time comes from the context clock at submit. Errors appear in this row's banner.
    // A success sets focus to "Siguiente" for the rebuild that follows.
    form->setAction<ReminderResult>(
        QStringLiteral("markReminderSent"), QStringLiteral("No pudimos anotar el recordatorio. Intenta de nuevo."),
        [session = m_context.session(), clock = m_context.clock()](const FormData &values) {
            return submitReminderSent(values, session, clock());
        },
        banner, [this](const ReminderResult &result) {
            if (result.ok)
                m_focusAfter = FocusAfter::Next;
        });
    // "Siguiente" only moves the current row forward; it stores nothing.
    connect(next, &QPushButton::clicked, this, &RemindersScreen::advance);
    return row;
}

QWidget *RemindersScreen::buildUnreachable(QWidget *parent)
{
    // Unreachable customers get a single card with time, name and barber, and no send button,
    // since no link could be built for them.
    QFrame *frame = card(parent, {20, 18, 20, 18}, 8);
    frame->setAccessibleName(QStringLiteral("Sin celular válido"));
    auto *heading = styledText(QStringLiteral("Sin celular válido"), "cardTitle", frame);
    a11y::setRole(heading, QAccessible::Heading);
    cardColumn(frame)->addWidget(heading);
    cardColumn(frame)->addWidget(styledText(QStringLiteral("No tienen un celular de Panamá guardado: avísales por otra vía."),
                                            "small", frame, "muted"));
    for (const ReminderEntry &e : m_entries.unreachable) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        auto *time = styledText(timeLabel(e.appointment.startsAt), "smallStrong", frame);
        // A fixed minimum width lines up the names under one another.
        time->setMinimumWidth(84);
        line->addWidget(time, 0, Qt::AlignTop);
        QString text = e.appointment.customerName;
        if (!e.barber.isEmpty())
            text += QStringLiteral(" · ") + e.barber;
        auto *who = styledText(text, "small", frame);
        who->setMaxLines(2);
        line->addWidget(who, 1);
        cardColumn(frame)->addLayout(line);
    }
    return frame;
}

bool RemindersScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The current row has its place once the page laid it out: bring it into view then.
    if (watched == m_current && m_reveal && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        m_scroll->ensureWidgetVisible(m_current, 0, 24);
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // This can be the current row too, since `showList` installs the filter on it for the
        // reveal. Its id reaches `choose`, which ignores the current id.
        const QString id = watched->property(kAppointmentProperty).toString();
        if (!id.isEmpty()) {
            // Chosen after the click has been handled: the row is replaced by then.
            QMetaObject::invokeMethod(this, [this, id] { choose(id); }, Qt::QueuedConnection);
            // The release is consumed so nothing beneath the row reacts to the same click.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorna
