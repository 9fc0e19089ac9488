/*
 * Builds the appointment detail screen. An async loader reads the appointment, its customer and
 * previous visits, and the load view hands each result to render. render rebuilds the summary and
 * previous-visits cards every time, but rebuilds the action card only when the status changes.
 * Each lifecycle event, the move and the deposit is its own form, whose action runs a blocking
 * function from appointmentactions with the session and clock taken from the panel context.
 * followClock runs on every clock tick and after each render; it shows or hides the attend form,
 * the no-show form, the "not yet" note and the reminder link through pointers that buildSummary
 * and buildActions reset and refill. placeColumns lays the cards out in one or two columns by
 * width class.
 */
#include "ui/workspace/appointment/appointmentdetail.h"
#include "ui/elements/routes.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/carryover.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/icons.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/tellink.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/appointment/appointmentactions.h"
#include "ui/workspace/appointment/freetimes.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace vorna {

namespace {

using namespace appointmentfields;

// Two columns need more room than a single form; as wide as the new-appointment form's two, so
// a wide window shows the detail as a centred page too.
constexpr int kMaxWidth = 880;

// Whole minutes between start and end, truncated: 5,400,000 ms gives 90. An end before the start
// is clamped to 0 rather than going negative.
int durationMinutes(const Appointment &a)
{
    return qMax(0, int(msBetween(a.startsAt, a.endsAt) / 60000));
}

// The texts and look of one lifecycle event's form: the button label, the label while the action
// runs, and the line shown after success.
struct EventButton {
    QLatin1String event;
    QString label;
    QString pending;
    QString success;
    ButtonVariant variant;
};

// Any event that is not complete, mark_no_show or cancel gets the reopen texts, so an unknown
// event still yields a usable button.
EventButton eventButton(QLatin1String event)
{
    if (event == AppointmentEvent::Complete)
        return {event, QStringLiteral("Ya lo atendí"), QStringLiteral("Guardando…"), QStringLiteral("Cita atendida."),
                ButtonVariant::Primary};
    if (event == AppointmentEvent::MarkNoShow)
        return {event, QStringLiteral("No vino"), QStringLiteral("Guardando…"),
                QStringLiteral("Marcada como \"No vino\"."), ButtonVariant::Secondary};
    if (event == AppointmentEvent::Cancel)
        return {event, QStringLiteral("Sí, cancelar la cita"), QStringLiteral("Cancelando…"),
                QStringLiteral("Cita cancelada."), ButtonVariant::Secondary};
    return {event, QStringLiteral("Reabrir"), QStringLiteral("Reabriendo…"), QStringLiteral("Cita reabierta."),
            ButtonVariant::Secondary};
}

// One lifecycle event as a form of its own: its banner, its success text and its button.
Form *eventForm(const PanelContext &context, const QString &id, QLatin1String event, QWidget *parent)
{
    const EventButton look = eventButton(event);
    auto [form, layout, banner, done] = makeForm(parent, look.label, 8);
    // appointmentEvent reads the appointment and the event from these two hidden values of the
    // submitted FormData.
    addHiddenValue(form, kId, id);
    addHiddenValue(form, kEvent, QString(event));
    layout->addWidget(new SubmitButton(look.label, look.pending, look.variant, form));
    // The session is captured when the form is built, but clock() is called inside the action, so
    // `now` is the moment of submitting. This matters for the attended and no-show checks against
    // the start.
    form->setAction<AppointmentActionResult>(
        QStringLiteral("appointmentEvent"), kSaveFailedText,
        [session = context.session(), clock = context.clock()](const FormData &data) {
            return appointmentEvent(data, session, clock());
        },
        banner,
        [done = done, success = look.success](const AppointmentActionResult &result) {
            // Only success writes the done line; a refused result leaves it untouched.
            if (result.ok)
                done->setText(success);
        });
    return form;
}

// Moving the appointment to another free time of its own resource, keeping its duration.
QWidget *moveForm(const PanelContext &context, const Appointment &appointment, Expander *holder)
{
    auto [form, layout, banner, done] = makeForm(holder, QStringLiteral("Cambiar fecha u hora"));
    addHiddenValue(form, kId, appointment.id);
    addHiddenValue(form, kResourceId, appointment.resourceId);

    // The day picker spans today to today plus the booking horizon. The appointment's own day is
    // preselected when it lies in that span; otherwise today is. For example, a past appointment
    // being moved opens on today.
    const QString today = todayKey(context.now());
    const QString last = addDays(today, bookingHorizonDays);
    const QString own = dayKeyOf(appointment.startsAt);
    auto *date = new DateField(QStringLiteral("fecha"), QStringLiteral("Fecha"), form);
    date->setRange(today, last);
    date->setDayKey(own >= today && own <= last ? own : today);
    // The day picks the free times; it is not part of what is submitted.
    date->input()->setProperty(Form::kFieldName, QVariant());
    layout->addWidget(date);

    auto *picker = new SlotPicker(freeTimesLoader(context), kStartsAt, form);
    // The request carries the appointment's own id as the one to exclude, so the time it now holds
    // counts as free when choosing a new one.
    const auto request = [appointment, date] {
        return FreeTimesRequest{durationMinutes(appointment), appointment.resourceId, date->dayKey(), appointment.id};
    };
    // The free times are read once the section is first opened, not with every detail shown.
    const auto follow = [picker, request, holder] {
        // Loads when the section is open. Once the picker holds a complete request, later day
        // changes keep it current even while the section is closed.
        if (holder->isExpanded() || picker->request().isComplete())
            picker->setRequest(request());
    };
    // The picker is the context object of both connections, so they end when the picker is
    // destroyed with its card.
    QObject::connect(holder, &Expander::expandedChanged, picker, follow);
    QObject::connect(date, &DateField::dayChanged, picker, follow);
    layout->addWidget(picker);
    layout->addWidget(new SubmitButton(QStringLiteral("Guardar el cambio"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Primary, form));
    form->setAction<AppointmentActionResult>(
        QStringLiteral("moveAppointment"), kSaveFailedText,
        [session = context.session(), clock = context.clock()](const FormData &data) {
            return submitAppointmentMove(data, session, clock());
        },
        banner,
        [done = done, picker](const AppointmentActionResult &result) {
            // An empty string clears an error left from an earlier refusal.
            picker->setError(result.fieldErrors.startsAt.value_or(QString()));
            done->setText(result.ok ? QStringLiteral("Cita movida.") : QString());
            // After a successful move the old time is freed and the new one is taken. After a slot
            // taken meanwhile, the list is stale. Both cases reload the free times.
            if (result.ok || result.slotTaken)
                picker->reload();
            // A refused time is chosen again right there.
            if (!result.ok && (result.slotTaken || result.fieldErrors.startsAt))
                picker->takeFocus();
        });
    return form;
}

// Noting a deposit received for a confirmed appointment without one.
QWidget *depositEntry(const PanelContext &context, const Appointment &appointment, QWidget *parent)
{
    // The done line sits outside the expander, so hiding the expander after success still leaves
    // "Abono anotado." visible.
    auto *holder = new QWidget(parent);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto *expander = new Expander(QStringLiteral("Anotar abono"), Expander::Tone::Normal, holder);
    expander->setObjectName(QStringLiteral("depositEntry"));
    auto *done = new StatusLine(QString(), StatusTone::Primary, holder);
    holderLayout->addWidget(expander);
    holderLayout->addWidget(done);

    // The form's own done line goes unused; the holder's line is used instead, because the
    // expander holding this form is hidden on success.
    auto [form, layout, banner, unused] = makeForm(expander, QStringLiteral("Anotar abono"), 16, false);
    addHiddenValue(form, kAppointmentId, appointment.id);
    auto *amount = new Field(kAmount, QStringLiteral("Monto recibido"), form);
    amount->setType(FieldType::Number);
    amount->setPlaceholder(QStringLiteral("10.00"));
    amount->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    layout->addWidget(amount);
    layout->addWidget(
        new SubmitButton(QStringLiteral("Anotar abono"), QStringLiteral("Anotando…"), ButtonVariant::Primary, form));
    expander->body()->addWidget(form);
    // A refused or failed deposit shows kDepositFailed, not the generic save text.
    form->setAction<AppointmentActionResult>(
        QStringLiteral("recordDeposit"), kDepositFailed,
        [session = context.session(), clock = context.clock()](const FormData &data) {
            return submitDeposit(data, session, clock());
        },
        banner,
        [expander, done, amount](const AppointmentActionResult &result) {
            // The amount is written back from the result's values, so a refused amount stays as
            // typed.
            amount->setText(result.values.amount);
            if (!result.ok) {
                amount->input()->setFocus(Qt::OtherFocusReason);
                return;
            }
            expander->hide();
            done->setText(QStringLiteral("Abono anotado."));
        });
    return holder;
}

} // namespace

// The appointment id comes from the fully decoded "id" query value and keys the loader.
AppointmentDetailScreen::AppointmentDetailScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_id(query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded))
{
    setObjectName(QStringLiteral("appointmentDetail"));
    // Narrow windows draw the header as a bar across the whole width; the cards keep the screen
    // padding.
    const ScreenPage page = buildScreenPage(this, kMaxWidth, {32, 0, 40, true});
    m_view = page.view;
    QVBoxLayout *layout = page.body();
    layout->setSpacing(20);
    // The header has a layout of its own, so renderHeader can swap it without touching the card
    // grid.
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_headerSlot);
    m_columns = new QGridLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setHorizontalSpacing(20);
    m_columns->setVerticalSpacing(12);
    layout->addLayout(m_columns);

    // Each tick re-evaluates which time-dependent actions are offered, without reloading the
    // appointment.
    connect(ClockTicks::shared(), &ClockTicks::ticked, this, &AppointmentDetailScreen::followClock);

    // On narrow widths the grid takes the screen padding itself; on wide widths the centred page
    // supplies the margins.
    Breakpoints::follow(this, [this](WidthClass c) {
        m_wide = isWide(c);
        const int pad = screenPadding(c);
        m_columns->setContentsMargins(m_wide ? 0 : pad, 0, m_wide ? 0 : pad, 0);
        placeColumns();
    });

    m_loader = new AsyncLoader<std::optional<AppointmentDetail>>(
        [db = m_context.db(), uid = m_context.uid(), id = m_id] { return loadAppointmentDetail(db, uid, id); }, {m_id},
        this);
    // Changes made on another computer or on the booking page show here as the store tells them:
    // the appointment at once, its customer and their visits once the appointment says who it is.
    m_loader->follow(m_context.live(), appointmentDetailTargets(m_context.uid(), m_id, QString()));
    m_view->bind<std::optional<AppointmentDetail>>(
        m_loader, [this](const std::optional<AppointmentDetail> &data) { return render(data); });
}

AppointmentDetailScreen::~AppointmentDetailScreen() = default;

void AppointmentDetailScreen::replace(QWidget *&slot, QWidget *with)
{
    replaceIn(m_columns, slot, with);
}

LoadView::Page AppointmentDetailScreen::render(const std::optional<AppointmentDetail> &data)
{
    // No appointment, for example an unknown or deleted id, shows the not-found page.
    if (!data)
        return LoadView::Page::NotFound;
    const Appointment &a = data->appointment;
    m_loader->follow(m_context.live(), appointmentDetailTargets(m_context.uid(), m_id, a.customerId));
    // The header is rebuilt only when the appointment's day changes.
    renderHeader(dayKeyOf(a.startsAt));
    // A card drawn anew that held the focus (the button just pressed) hands it on within the
    // screen, to the same card's next control or else the title, never to the side panel.
    const bool rebuildActions = !m_actions || m_actionsKey != a.status;
    // Read before the old summary is replaced, so focus can go back to the matching control in the
    // new one.
    const QString summaryFocus = focusedPath(m_summary);
    QWidget **held = nullptr;
    // At most one card holds the focus; the summary is checked first, then the previous visits,
    // then the action card, and the action card only when it is about to be rebuilt.
    if (arrival::holdFocus(m_summary, this))
        held = &m_summary;
    else if (arrival::holdFocus(m_previous, this))
        held = &m_previous;
    else if (rebuildActions && arrival::holdFocus(m_actions, this))
        held = &m_actions;
    QWidget *summary = buildSummary(*data);
    QWidget *previous = buildPrevious(*data);
    // A deposit being typed when the appointment changed elsewhere stays typed.
    carryOver(m_summary, summary);
    replace(m_summary, summary);
    replace(m_previous, previous);
    // The action block stays while the status does, so the move form keeps its day, its
    // success text and its free times across reloads.
    if (rebuildActions) {
        replace(m_actions, buildActions(*data));
        m_actionsKey = a.status;
    }
    // followClock compares against m_startsAt and the pointers just refilled by the builders, so
    // both must be set before it runs.
    m_startsAt = a.startsAt;
    followClock();
    placeColumns();
    // The fallback is the header's heading when the card has no next control; only the summary
    // passes a path back to the same control.
    if (held)
        arrival::passOnFocus(this, *held, m_header ? m_header->heading() : nullptr,
                             held == &m_summary ? summaryFocus : QString());
    return LoadView::Page::Ready;
}

void AppointmentDetailScreen::followClock()
{
    // The attend form and the "not yet" note are exact opposites, so exactly one of them shows.
    // The null checks cover statuses whose action card has neither form.
    const Instant now = m_context.now();
    const bool completeDue = eventDue(AppointmentEvent::Complete, m_startsAt, now);
    if (m_completeForm)
        m_completeForm->setVisible(completeDue);
    if (m_notYet)
        m_notYet->setVisible(!completeDue);
    if (m_noShowForm)
        m_noShowForm->setVisible(eventDue(AppointmentEvent::MarkNoShow, m_startsAt, now));
    // The reminder link disappears once `now` reaches the start, matching the condition under
    // which buildSummary created it.
    if (m_reminder)
        m_reminder->setVisible(now < m_startsAt);
}

void AppointmentDetailScreen::renderHeader(const QString &day)
{
    const QString target = routes::agendaDay(day);
    // Same day as before: the existing header stays, and a reload does not recreate it.
    if (m_header && m_headerTarget == target)
        return;
    if (m_header) {
        // Hidden at once and deleted once control returns to the event loop, so the old header
        // never shows beside the new one.
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = new PageHeader(target, QStringLiteral("Cita"), QStringLiteral("Volver a la agenda"));
    m_headerTarget = target;
    m_headerSlot->addWidget(m_header);
}

void AppointmentDetailScreen::placeColumns()
{
    // An action card counts as having actions only when its layout holds an item. For example, a
    // cancelled appointment gets an empty card from buildActions.
    const bool hasActions = m_actions && m_actions->layout() && m_actions->layout()->count() > 0;
    // A block just built has no parent yet: shown now, it would open as a window of its own and
    // take the activation from the main one. Put into the grid, it shows with it.
    if (m_actions && !hasActions)
        m_actions->hide();
    // Without actions the right column stays empty, so the summary keeps its width; a narrow
    // screen leaves the empty block out.
    if (m_actions && !m_wide && !hasActions)
        m_columns->removeWidget(m_actions);
    // Wide screens always pass the action card, even an empty one, so the right column keeps its
    // place; narrow screens pass it only when it has actions.
    vorna::placeColumns(m_columns, {m_summary, m_previous}, m_wide || hasActions ? m_actions : nullptr, m_wide, 3, 2);
}

QWidget *AppointmentDetailScreen::buildSummary(const AppointmentDetail &data)
{
    const Appointment &a = data.appointment;
    // The previous summary and its link are being replaced; the pointer is set again only when a
    // new link is made.
    m_reminder = nullptr;
    QFrame *frame = card();
    frame->setAccessibleName(QStringLiteral("Resumen de la cita"));
    QVBoxLayout *layout = cardColumn(frame);
    layout->setSpacing(16);

    // The name shares its line with the status; the description below takes the whole width.
    auto *head = new QVBoxLayout;
    head->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *name = styledText(a.customerName, "heading", frame);
    a11y::setRole(name, QAccessible::Heading);
    top->addWidget(name, 1);
    if (a.channel == Channel::Web)
        top->addWidget(new Pill(onlineBookingLabel(), PillTone::PlainMuted, frame), 0, Qt::AlignTop);
    top->addWidget(new Pill(appointmentStatusLabel(a.status), PillTone::Primary, frame), 0, Qt::AlignTop);
    // The reminder pill shows only for confirmed appointments; its tooltip with day and time
    // doubles as its accessible name.
    if (a.reminderSentAt && a.status == AppointmentStatus::Confirmed) {
        auto *reminded = new Pill(QStringLiteral("Recordado"), PillTone::PlainMuted, frame);
        reminded->setToolTip(QStringLiteral("Recordatorio enviado: ") + dayLabel(dayKeyOf(*a.reminderSentAt))
                             + QStringLiteral(", ") + timeLabel(*a.reminderSentAt));
        reminded->setAccessibleName(reminded->toolTip());
        top->addWidget(reminded, 0, Qt::AlignTop);
    }
    head->addLayout(top);
    // The description keeps the owner's line breaks: one wrapping label per line.
    for (const QString &line : a.description.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            head->addWidget(styledText(line.trimmed(), nullptr, frame, "muted"));
    }
    layout->addLayout(head);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // Builds one caption-over-value tile; its accessible name joins caption and value so both are
    // read together.
    const auto tile = [frame](const QString &caption, const QString &value) {
        auto *box = new QFrame(frame);
        box->setProperty("tile", true);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 12, 14, 12);
        boxLayout->setSpacing(4);
        boxLayout->addWidget(styledText(caption, "caption", box, "muted"));
        boxLayout->addWidget(styledText(value, "cardTitle", box));
        boxLayout->addStretch(1);
        box->setAccessibleName(caption + QStringLiteral(": ") + value);
        return box;
    };
    tiles->addWidget(tile(QStringLiteral("Fecha"), capitalised(dayLabel(dayKeyOf(a.startsAt)))), 1);
    tiles->addWidget(tile(QStringLiteral("Hora · ") + durationLabel(durationMinutes(a)),
                          timeLabel(a.startsAt) + QStringLiteral(" – ") + timeLabel(a.endsAt)),
                     1);
    layout->addLayout(tiles);

    // What was booked and what it costs, when the appointment stores it.
    if (!a.services.isEmpty() || a.priceCents) {
        auto *box = new QFrame(frame);
        box->setProperty("tile", true);
        box->setObjectName(QStringLiteral("appointmentServices"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 12, 14, 12);
        boxLayout->setSpacing(6);
        boxLayout->addWidget(styledText(QStringLiteral("Servicios"), "caption", box, "muted"));
        const auto row = [box, boxLayout](const QString &what, const QString &amount, const char *style) {
            auto *line = new QHBoxLayout;
            line->setSpacing(12);
            line->addWidget(styledText(what, style, box), 1);
            auto *value = styledText(amount, style, box);
            value->setAlignment(Qt::AlignRight | Qt::AlignTop);
            line->addWidget(value);
            boxLayout->addLayout(line);
        };
        for (const ServiceItem &service : a.services)
            row(service.name + QStringLiteral(" · ") + durationLabel(int(service.minutes)),
                formatMoney(service.priceCents), nullptr);
        if (a.priceCents)
            row(QStringLiteral("Precio"), formatMoney(*a.priceCents), "smallStrong");
        // The spoken summary lists the service names only, then the total price when one is
        // stored, not each service's price.
        QStringList spoken;
        for (const ServiceItem &service : a.services)
            spoken.append(service.name);
        box->setAccessibleName(QStringLiteral("Servicios: ") + spoken.join(QStringLiteral(", "))
                               + (a.priceCents ? QStringLiteral(". Precio ") + formatMoney(*a.priceCents) : QString()));
        layout->addWidget(box);
    }

    if (a.deposit) {
        auto *line = new QFrame(frame);
        line->setProperty("depositLine", true);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(16, 12, 16, 12);
        lineLayout->setSpacing(12);
        lineLayout->addWidget(
            styledText(QStringLiteral("Abono ") + depositStatusLabel(a.deposit->status).toLower(), "smallStrong", line, "accent"),
            1);
        auto *amount = styledText(formatMoney(a.deposit->amountCents), "smallStrong", line, "accent");
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineLayout->addWidget(amount);
        layout->addWidget(line);
    }
    if (a.status == AppointmentStatus::Cancelled && a.cancelReason)
        layout->addWidget(styledText(cancelReasonLabel(*a.cancelReason), "small", frame, "muted"));
    // A deposit can be noted only on a confirmed appointment that has none yet. Once one exists,
    // the deposit line replaces the entry on the next render.
    if (a.status == AppointmentStatus::Confirmed && !a.deposit)
        layout->addWidget(depositEntry(m_context, a, frame));

    // Calling and reminding need the loaded customer's phone; without a customer neither control
    // appears.
    if (data.customer) {
        const QString phone = data.customer->phone;
        layout->addWidget(new TelLink(QStringLiteral("Llamar · ") + formatMobile(phone), phone,
                                      LinkStyle::SecondaryButton, frame));
        // Offered while the appointment is still ahead; followClock hides it once it starts.
        if (a.status == AppointmentStatus::Confirmed && m_context.now() < a.startsAt) {
            const QString link = appointmentReminderLink(a, phone, m_context.business().name, data.staff);
            // An empty link means the phone is not a Panamanian mobile, so no reminder button is
            // made and m_reminder stays null.
            if (!link.isEmpty()) {
                m_reminder = new RouteLink(QStringLiteral("Recordar por WhatsApp"), link, LinkStyle::SecondaryButton, frame);
                layout->addWidget(m_reminder);
            }
        }
    }
    return frame;
}

QWidget *AppointmentDetailScreen::buildPrevious(const AppointmentDetail &data)
{
    QFrame *frame = card();
    frame->setAccessibleName(QStringLiteral("Visitas anteriores"));
    QVBoxLayout *layout = cardColumn(frame);
    auto *heading = styledText(QStringLiteral("Visitas anteriores"), "cardTitle", frame);
    a11y::setRole(heading, QAccessible::Heading);
    layout->addWidget(heading);
    // An empty visit list shows the first-visit line above where rows would be.
    if (data.previous.isEmpty())
        layout->addWidget(styledText(QStringLiteral("Es su primera visita."), nullptr, frame, "muted"));
    for (const Appointment &visit : data.previous) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *what = styledText(visit.description, nullptr, frame);
        // Long descriptions are capped at two lines so each visit stays one compact row.
        what->setMaxLines(2);
        row->addWidget(what, 1);
        auto *when = styledText(dayLabel(dayKeyOf(visit.startsAt)), "small", frame, "muted");
        when->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(when, 0, Qt::AlignTop);
        layout->addLayout(row);
    }
    // A walk-in booked without a cédula has no card of their own.
    if (data.appointment.customerId != QLatin1String(walkInCustomerId))
        layout->addWidget(new RouteLink(QStringLiteral("Ver ficha del cliente"),
                                        routes::customerCard(data.appointment.customerId), LinkStyle::Text, frame),
                          0, Qt::AlignLeft);
    return frame;
}

// The three time-dependent pointers are cleared first, so statuses that do not create them leave
// followClock nothing stale to touch.
QWidget *AppointmentDetailScreen::buildActions(const AppointmentDetail &data)
{
    const Appointment &a = data.appointment;
    m_completeForm = nullptr;
    m_noShowForm = nullptr;
    m_notYet = nullptr;
    QFrame *frame = card();
    frame->setAccessibleName(QStringLiteral("Acciones de la cita"));
    QVBoxLayout *layout = cardColumn(frame);
    // The cancel confirmation is shared by confirmed and pending-deposit appointments; the event
    // form sits inside a danger expander, so cancelling takes two steps.
    const auto cancelBlock = [&] {
        auto *cancel = new Expander(QStringLiteral("Cancelar la cita"), Expander::Tone::Danger, frame);
        cancel->body()->addWidget(
            styledText(QStringLiteral("¿Seguro que quieres cancelar esta cita? El horario queda libre."), nullptr, cancel));
        cancel->body()->addWidget(eventForm(m_context, a.id, AppointmentEvent::Cancel, cancel));
        layout->addWidget(cancel);
    };
    // All three time-dependent widgets are added here regardless of the time; followClock decides
    // which of them are visible.
    if (a.status == AppointmentStatus::Confirmed) {
        auto *heading = styledText(QStringLiteral("¿Qué pasó con la cita?"), "cardTitle", frame);
        a11y::setRole(heading, QAccessible::Heading);
        layout->addWidget(heading);
        // Attended and no-show are offered only once they can be true; followClock shows them
        // when that moment comes while the screen stays open.
        m_notYet = styledText(QStringLiteral("Podrás marcarla como atendida desde el día de la cita."), "small",
                              frame, "muted");
        layout->addWidget(m_notYet);
        m_completeForm = eventForm(m_context, a.id, AppointmentEvent::Complete, frame);
        layout->addWidget(m_completeForm);
        m_noShowForm = eventForm(m_context, a.id, AppointmentEvent::MarkNoShow, frame);
        layout->addWidget(m_noShowForm);
        auto *move = new Expander(QStringLiteral("Cambiar fecha u hora"), Expander::Tone::Normal, frame);
        move->body()->addWidget(moveForm(m_context, a, move));
        layout->addWidget(move);
        cancelBlock();
    } else if (a.status == AppointmentStatus::PendingDeposit) {
        cancelBlock();
    } else if (a.status == AppointmentStatus::Completed || a.status == AppointmentStatus::NoShow) {
        layout->addWidget(eventForm(m_context, a.id, AppointmentEvent::Reopen, frame));
    }
    return frame;
}

} // namespace vorna
