/*
 * Builds the owner's settings screen as one scrolling column: a title, a refunds card that exists
 * only while refunds are due, the days-off card with its list of blocks and close-hours form, the
 * holidays card, the booking links, the business details form and a sign-out button. The fixed
 * parts are built once in the constructor. An AsyncLoader reads SettingsData and follows live
 * store targets, and each load runs render, which swaps in newly built refunds, blocks and
 * holidays widgets while keeping the focus in place. Each form runs its action with the session
 * and clock captured at build time and updates its own widgets in a result callback.
 */
#include "ui/workspace/settings/settingsscreen.h"

#include "domain/businesstime.h"
#include "domain/holidays.h"
#include "domain/identity.h"
#include "store/runtime.h"
#include "store/cloud/auth.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/carryover.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/appointment/appointmentactions.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/settings/settingsactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <tuple>
#include <utility>

namespace vorna {

namespace {

using namespace settingsfields;

// Start and end times the close-hours form shows when built and after each stored block.
const QString kDefaultStart = QStringLiteral("09:00");
const QString kDefaultEnd = QStringLiteral("18:00");
// How far ahead the day inputs let the owner pick.
constexpr int kPickableDays = 5 * 366;

// A section: its card-title heading above, named for assistive technology.
QFrame *section(const QString &title, QWidget *parent = nullptr)
{
    // The card and its heading both carry the title as accessible name.
    QFrame *frame = card(parent);
    frame->setAccessibleName(title);
    auto *heading = styledText(title, "cardTitle", frame);
    heading->setAccessibleName(title);
    cardColumn(frame)->addWidget(heading);
    return frame;
}

void setInvalid(QWidget *input, bool invalid)
{
    // The style sheet keys on this dynamic property; unpolish and polish make Qt re-evaluate it,
    // otherwise the red marking would not change until the widget was restyled for another reason.
    input->setProperty(theme::kInvalid, invalid);
    input->style()->unpolish(input);
    input->style()->polish(input);
}

// Zero gives only the confirmation; 1 uses the singular sentence; 3 reads "Ya hay 3 citas en esas
// horas; revísalas en la agenda".
QString overlapText(int count)
{
    const QString done = QStringLiteral("Listo: esas horas quedan cerradas.");
    if (count == 1)
        return done + QStringLiteral(" Ya hay 1 cita en esas horas; revísala en la agenda");
    if (count >= 2)
        return done + QStringLiteral(" Ya hay %1 citas en esas horas; revísalas en la agenda").arg(count);
    return done;
}

} // namespace

SettingsScreen::SettingsScreen(const PanelContext &context, const QUrlQuery &, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("settingsScreen"));
    // The page supplies the load view and the column that every section is added to.
    const ScreenPage page = buildScreenPage(this, theme::kFormMaxWidth, {32, 20});
    m_view = page.view;
    m_column = page.body();
    m_column->setSpacing(12);

    // Built before the loader exists, because render needs the slots and m_title that this
    // creates.
    buildFixedSections();
    // Keeps the booking card's Activa or Apagada text in step with the business held by the
    // context.
    connect(&m_context, &PanelContext::businessChanged, this, &SettingsScreen::refreshBookingState);
    // The loader captures db, uid and clock by value rather than this; clock() is read on each
    // load, so "today" moves with time.
    m_loader = new AsyncLoader<SettingsData>(
        [db = m_context.db(), uid = m_context.uid(), clock = m_context.clock()] { return loadSettings(db, uid, clock()); },
        {}, this);
    // Closures, refunds and the business changed on another computer show here as the store
    // tells them (the business through the context).
    m_loader->follow(m_context.live(), settingsTargets(m_context.uid(), m_context.now()));
    // render always returns Ready, so every successful load shows the page.
    m_view->bind<SettingsData>(m_loader, [this](const SettingsData &data) { return render(data); });
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::buildFixedSections()
{
    auto *title = styledText(QStringLiteral("Ajustes"), "screenTitle", this);
    title->setAccessibleName(QStringLiteral("Ajustes"));
    a11y::setRole(title, QAccessible::Heading);
    m_column->addWidget(title);
    // Kept as the place focus falls back to when the section that held it disappears.
    m_title = title;
    // The spacing is the column's second item, so the days card sits at index 2, where render puts
    // the refunds card in front of it.
    m_column->addSpacing(8);
    // The refunds section goes in front of the days off when there are any (index 2).
    QFrame *days = section(QStringLiteral("Días libres"));
    cardColumn(days)->addWidget(styledText(QStringLiteral("Días u horas en que no se atiende, como un feriado. Esas horas no "
                                                "salen como libres. Las citas que ya existen no se cancelan."),
                                 "small", days, "muted"));
    // Holds the replaceable list of blocks above the close-hours form in the same card.
    m_blocksSlot = new QVBoxLayout;
    m_blocksSlot->setContentsMargins(0, 0, 0, 0);
    cardColumn(days)->addLayout(m_blocksSlot);
    cardColumn(days)->addWidget(buildCloseHours());
    m_column->addWidget(days);
    QFrame *holidays = section(QStringLiteral("Feriados nacionales"));
    cardColumn(holidays)->addWidget(styledText(QStringLiteral("Los días de descanso obligatorio de Panamá en los próximos "
                                                              "12 meses. Cerrar un feriado cierra el negocio todo el "
                                                              "día, para todos los barberos."),
                                               "small", holidays, "muted"));
    // Holds the replaceable list of holiday rows under the card's note.
    m_holidaysSlot = new QVBoxLayout;
    m_holidaysSlot->setContentsMargins(0, 0, 0, 0);
    cardColumn(holidays)->addLayout(m_holidaysSlot);
    m_column->addWidget(holidays);
    m_column->addWidget(buildBookingLinks());
    m_column->addWidget(buildBusinessForm());
    m_column->addWidget(buildSignOut());
}

LoadView::Page SettingsScreen::render(const SettingsData &data)
{
    // Null until buildCloseHours has run; the hidden station value starts empty and is filled here
    // on each load, so the form closes hours on the station from the latest data.
    if (m_stationField)
        m_stationField->setProperty("fieldValue", data.stationId);
    // A refund marked or a day off removed leaves with its button: the focus goes on to the same
    // section's next item, or to the title when the section is gone, never to the side panel.
    // A change made elsewhere draws both lists anew: an open confirmation and the focus stay.
    QString focus = focusedPath(m_refunds);
    QWidget **held = nullptr;
    if (arrival::holdFocus(m_refunds, this)) {
        held = &m_refunds;
    } else {
        focus = focusedPath(m_blocks);
        if (arrival::holdFocus(m_blocks, this))
            held = &m_blocks;
    }
    QWidget *refunds = buildRefunds(data);
    carryOver(m_refunds, refunds);
    replaceIn(m_column, m_refunds, refunds);
    // buildRefunds gives null when nothing is due, and then no card is put back; otherwise the new
    // card goes in front of the days off.
    if (m_refunds)
        m_column->insertWidget(2, m_refunds);
    replaceIn(m_blocksSlot, m_blocks, buildBlocks(data));
    // The blocks and holidays widgets are never null, so both slots always get a new one.
    m_blocksSlot->addWidget(m_blocks);
    replaceIn(m_holidaysSlot, m_holidays, buildHolidays(data));
    m_holidaysSlot->addWidget(m_holidays);
    // Run on each load as well as on a business change, so the booking text is set even before the
    // first change.
    refreshBookingState();
    if (held)
        arrival::passOnFocus(this, *held, m_title, focus);
    return LoadView::Page::Ready;
}

QWidget *SettingsScreen::buildRefunds(const SettingsData &data)
{
    // Returning null is how the refunds card disappears once all are marked.
    if (data.refundsDue.isEmpty())
        return nullptr;
    QFrame *frame = section(QStringLiteral("Abonos por devolver"));
    frame->setProperty(theme::kTone, QStringLiteral("accent"));
    cardColumn(frame)->addWidget(styledText(QStringLiteral("Devuélvelos al cliente (por Yappy o en efectivo) y luego márcalos aquí."),
                                  "small", frame, "muted"));
    for (const Appointment &a : data.refundsDue) {
        auto *item = new QWidget(frame);
        auto *layout = new QVBoxLayout(item);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(8);
        // An appointment without a deposit shows an amount of zero.
        const QString amount = formatMoney(a.deposit ? a.deposit->amountCents : 0);
        auto *link = new LinkCard(amount + QStringLiteral(" · ") + a.customerName, routes::appointment(a.id), item);
        link->setDetail(QStringLiteral("Cita del ") + capitalised(dayLabel(dayKeyOf(a.startsAt))) + QStringLiteral(", ") +
                        timeLabel(a.startsAt));
        layout->addWidget(link);

        // Money given back is recorded only once the owner confirms it, as a cancellation is.
        auto *confirm = new Expander(QStringLiteral("Marcar devuelto"), Expander::Tone::Normal, item);
        // Named by appointment id, so each refund's confirmation has its own name.
        confirm->setObjectName(QStringLiteral("refund-") + a.id);
        auto [form, formLayout, banner, unused] = makeForm(confirm, QStringLiteral("Marcar devuelto"), 8, false);
        formLayout->insertWidget(0, styledText(QStringLiteral("¿Ya le devolviste ") + amount + QStringLiteral(" a ") +
                                                   a.customerName + QStringLiteral("?"),
                                               nullptr, form));
        // The appointment id travels as the hidden payment value read by submitRefundDone.
        addHiddenValue(form, appointmentfields::kPaymentId, a.id);
        formLayout->addWidget(new SubmitButton(QStringLiteral("Sí, ya lo devolví"), QStringLiteral("Guardando…"),
                                               ButtonVariant::Primary, form));
        confirm->body()->addWidget(form);
        // Nothing is done with the result here; a failure shows in the form's banner.
        form->setAction<AppointmentActionResult>(
            QStringLiteral("markRefunded"), kSaveFailedText,
            [session = m_context.session()](const FormData &values) { return submitRefundDone(values, session); },
            banner, [](const AppointmentActionResult &) {});
        layout->addWidget(confirm);
        cardColumn(frame)->addWidget(item);
    }
    return frame;
}

QWidget *SettingsScreen::buildBlocks(const SettingsData &data)
{
    // Created without a parent; the slot takes it in render.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    if (data.timeOff.isEmpty()) {
        // The wording promises 90 days; the range itself comes with the loaded data.
        layout->addWidget(styledText(QStringLiteral("No hay días libres en los próximos 90 días."), nullptr, holder));
        return holder;
    }
    for (const TimeOff &t : data.timeOff) {
        auto *row = new QFrame(holder);
        row->setProperty("tile", true);
        const QString label = timeOffLabel(t.startsAt, t.endsAt);
        row->setAccessibleName(label);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 12, 12);
        rowLayout->setSpacing(8);
        // The button stands beside the label from 640 wide and under it below, so the label
        // keeps the width of the row on a phone.
        auto *line = new QBoxLayout(QBoxLayout::LeftToRight);
        line->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledText(label, "strong", row));
        if (t.reason)
            texts->addWidget(styledText(*t.reason, "small", row, "muted"));
        line->addLayout(texts, 1);

        auto *form = new Form(row);
        form->setAccessibleName(QStringLiteral("Quitar ") + label);
        auto *formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        // Both values are read back by removeTimeOff from the submitted form.
        addHiddenValue(form, kId, t.id);
        addHiddenValue(form, kResourceId, t.resourceId);
        auto *remove =
            new SubmitButton(QStringLiteral("Quitar"), QStringLiteral("Quitando…"), ButtonVariant::Secondary, form);
        // Named by block id so each row's button is distinct.
        remove->setObjectName(QStringLiteral("remove-") + t.id);
        // The label gets the room; the button keeps to its text.
        remove->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        form->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        formLayout->addWidget(remove);
        line->addWidget(form, 0, Qt::AlignTop | Qt::AlignLeft);
        // Switches this row between side by side and stacked as the width class changes.
        Breakpoints::follow(row, [line](WidthClass c) {
            line->setDirection(c == WidthClass::Phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        });
        rowLayout->addLayout(line);
        // A failed removal is told beside its own row, which stays listed.
        auto *banner = new FormError(QString(), row);
        rowLayout->addWidget(banner);
        // The result callback is empty; a failure is shown in this row's banner.
        form->setAction<RemoveResult>(
            QStringLiteral("deleteTimeOff"), kSaveFailedText,
            [session = m_context.session()](const FormData &values) { return removeTimeOff(values, session); },
            banner, [](const RemoveResult &) {});
        layout->addWidget(row);
    }
    return holder;
}

QWidget *SettingsScreen::buildHolidays(const SettingsData &data)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    // Closures of the whole year are used to tell which holidays are already closed all day.
    QList<Interval> closures;
    for (const TimeOff &t : data.yearTimeOff)
        closures.append({t.startsAt, t.endsAt});

    // One form per holiday and one for all the open ones; each names its days in a hidden value.
    const auto closeForm = [this, &data](QWidget *parent, const QStringList &days, const QString &label,
                                         ButtonVariant variant, FormError *banner) {
        auto *form = new Form(parent);
        form->setAccessibleName(label);
        auto *formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        addHiddenValue(form, kResourceId, data.stationId);
        addHiddenValue(form, kDays, days.join(QLatin1Char(',')));
        auto *button = new SubmitButton(label, QStringLiteral("Cerrando…"), variant, form);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        form->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        formLayout->addWidget(button);
        form->setAction<RemoveResult>(
            QStringLiteral("closeHolidays"), kSaveFailedText,
            [session = m_context.session(), clock = m_context.clock()](const FormData &values) {
                return closeHolidays(values, session, clock());
            },
            banner, [](const RemoveResult &) {});
        return form;
    };

    QStringList open;
    // The list starts at today's key, so past holidays never get a row.
    for (const Holiday &h : comingHolidays(todayKey(m_context.now()))) {
        const bool closed = closesWholeDay(h.day, closures);
        if (!closed && h.kind == HolidayKind::National)
            open.append(h.day);
        auto *row = new QFrame(holder);
        row->setProperty("tile", true);
        const QString when = capitalised(dayLabel(h.day));
        row->setAccessibleName(h.name + QStringLiteral(", ") + when);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 12, 12);
        rowLayout->setSpacing(8);
        auto *line = new QBoxLayout(QBoxLayout::LeftToRight);
        line->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledText(h.name, "strong", row));
        QString detail = when;
        if (h.movedFromSunday)
            detail += QStringLiteral(" · cae domingo, se descansa el lunes");
        if (h.kind == HolidayKind::Customary)
            detail += QStringLiteral(" · no es feriado por ley, muchos cierran");
        texts->addWidget(styledText(detail, "small", row, "muted"));
        line->addLayout(texts, 1);
        auto *banner = new FormError(QString(), row);
        QWidget *mark = nullptr;
        // A closed row shows a pill in place of the button.
        if (closed) {
            // As high as a button beside the texts, so closed and open rows line up alike.
            mark = new QWidget(row);
            auto *markLayout = new QHBoxLayout(mark);
            markLayout->setContentsMargins(0, 0, 0, 0);
            markLayout->addWidget(new Pill(QStringLiteral("Cerrado"), PillTone::Primary, mark), 0, Qt::AlignVCenter);
            line->addWidget(mark, 0, Qt::AlignTop | Qt::AlignLeft);
        } else {
            line->addWidget(closeForm(row, {h.day}, QStringLiteral("Cerrar ese día"), ButtonVariant::Secondary, banner), 0,
                            Qt::AlignTop | Qt::AlignLeft);
        }
        Breakpoints::follow(row, [line, mark](WidthClass c) {
            line->setDirection(c == WidthClass::Phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            // On a phone the mark takes the pill's own height; from 640 wide it takes a control's
            // height to line up with the buttons in open rows.
            if (mark)
                mark->setFixedHeight(c == WidthClass::Phone ? Pill::kHeight : theme::kControlHeight);
        });
        rowLayout->addLayout(line);
        rowLayout->addWidget(banner);
        layout->addWidget(row);
    }
    // With every national holiday closed, or none listed, there is no close-all form and no note.
    if (!open.isEmpty()) {
        auto *banner = new FormError(QString(), holder);
        layout->addSpacing(4);
        layout->addWidget(banner);
        layout->addWidget(closeForm(holder, open, QStringLiteral("Cerrar todos"), ButtonVariant::Primary, banner), 0,
                          Qt::AlignLeft);
        layout->addWidget(styledText(QStringLiteral("Cierra los feriados de ley que siguen abiertos; el Lunes de "
                                                    "Carnaval se cierra aparte."),
                                     "small", holder, "muted"));
    }
    return holder;
}

namespace {

// What the close-hours form shows after it stored a closure: the overlap status and the way to
// the agenda. Hidden until then.
QFrame *closedNotice(QWidget *form, StatusLine **status)
{
    auto *done = new QFrame(form);
    auto *layout = new QVBoxLayout(done);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    *status = new StatusLine(QString(), StatusTone::Primary, done);
    layout->addWidget(*status);
    layout->addWidget(new RouteLink(QStringLiteral("Ir a la agenda"), routes::kAgenda, LinkStyle::Text, done), 0,
                      Qt::AlignLeft);
    // Stays hidden until a block is stored; a new submit hides it again.
    done->hide();
    return done;
}

// The close-hours form's inputs.
struct CloseHoursInputs {
    DateField *startDay = nullptr;
    SelectField *startTime = nullptr;
    DateField *endDay = nullptr;
    SelectField *endTime = nullptr;
    Field *reason = nullptr;
    // Shown only when the range fails as a whole, not for a single bad field.
    WrapLabel *rangeError = nullptr;   // "the end comes before the start", under both
};

// A headed pair of a day and a quarter-hour time, side by side from 640 wide and stacked below,
// where both would be too narrow to read. The start offers every time but the last, the end all.
std::pair<DateField *, SelectField *> dayAndTime(QWidget *form, QVBoxLayout *layout, const QList<TimeOption> &options,
                                                 const QString &heading, const QString &dayName,
                                                 const QString &timeName, bool end)
{
    layout->addWidget(styledText(heading, "label", form));
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(12);
    // Attached to the form, so this row follows the form's width class.
    Breakpoints::follow(form, [row](WidthClass c) {
        row->setDirection(c == WidthClass::Phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    auto *day = new DateField(dayName, QStringLiteral("Día"), form);
    auto *time = new SelectField(timeName, QStringLiteral("Hora"), form);
    day->input()->setAccessibleName(heading + QStringLiteral(": día"));
    time->comboBox()->setAccessibleName(heading + QStringLiteral(": hora"));
    // With 97 options the start gets 96 and cannot pick 24:00; the end gets all 97.
    for (qsizetype i = 0; i < options.size() - (end ? 0 : 1); ++i)
        time->addOption(options[i].label, options[i].value);
    row->addWidget(day, 1);
    row->addWidget(time, 1);
    layout->addLayout(row);
    return {day, time};
}

// The form as it opens: today from the default start to the default end, no reason.
void resetCloseHours(const CloseHoursInputs &in, Instant now)
{
    const QString today = todayKey(now);
    for (DateField *d : {in.startDay, in.endDay}) {
        // Both days can be picked from today up to 1830 days ahead.
        d->setRange(today, addDays(today, kPickableDays));
        d->setDayKey(today);
    }
    in.startTime->setValue(kDefaultStart);
    in.endTime->setValue(kDefaultEnd);
    in.reason->setText(QString());
}

void showCloseHoursErrors(const CloseHoursInputs &in, const TimeOffFieldErrors &e)
{
    // An absent error sets an empty text, which clears any message left by the previous submit.
    in.startDay->setError(e.startDay.value_or(QString()));
    in.startTime->setError(e.startTime.value_or(QString()));
    in.endDay->setError(e.endDay.value_or(QString()));
    in.endTime->setError(e.endTime.value_or(QString()));
    in.reason->setError(e.reason.value_or(QString()));
    in.rangeError->setText(e.end ? QStringLiteral("⚠ ") + *e.end : QString());
    in.rangeError->setVisible(bool(e.end));
    // A range that ends too early marks both end inputs.
    setInvalid(in.endDay->input(), e.end || e.endDay);
    setInvalid(in.endTime->comboBox(), e.end || e.endTime);
}

} // namespace

QWidget *SettingsScreen::buildCloseHours()
{
    auto *expander = new Expander(QStringLiteral("Cerrar un día u horas"));
    auto [form, layout, banner, unused] = makeForm(expander, QStringLiteral("Cerrar un día u horas"), 16, false);
    // Kept as a member so render can set the station once data has loaded.
    m_stationField = addHiddenValue(form, kResourceId, QString());

    StatusLine *status = nullptr;
    QFrame *done = closedNotice(form, &status);
    layout->addWidget(done);

    CloseHoursInputs in;
    const QList<TimeOption> options = quarterHourOptions();
    std::tie(in.startDay, in.startTime) =
        dayAndTime(form, layout, options, QStringLiteral("Desde"), kStartDay, kStartTime, false);
    std::tie(in.endDay, in.endTime) = dayAndTime(form, layout, options, QStringLiteral("Hasta"), kEndDay, kEndTime, true);
    in.rangeError = styledText(QString(), "small", form, "danger");
    in.rangeError->setObjectName(QStringLiteral("end-error"));
    in.rangeError->hide();
    layout->addWidget(in.rangeError);
    in.reason = new Field(kReason, QStringLiteral("Motivo (opcional)"), form);
    in.reason->setPlaceholder(QStringLiteral("Ej.: Feriado"));
    in.reason->input()->setMaxLength(120);
    layout->addWidget(in.reason);
    layout->addWidget(new SubmitButton(QStringLiteral("Cerrar estas horas"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Primary, form));
    expander->body()->addWidget(form);
    // Sets the opening values; called again after each stored block.
    resetCloseHours(in, m_context.now());

    // Hides the last notice as soon as a new submit starts, so an old count is never shown beside
    // a new attempt.
    connect(form, &Form::submittingChanged, done, [done](bool submitting) {
        if (submitting)
            done->hide();
    });
    form->setAction<TimeOffResult>(
        QStringLiteral("createTimeOff"), kSaveFailedText,
        [session = m_context.session(), clock = m_context.clock()](const FormData &values) {
            return submitTimeOff(values, session, clock());
        },
        banner,
        [this, in, done, status](const TimeOffResult &result) {
            // Run before the ok check so errors from an earlier attempt are cleared on success
            // too.
            showCloseHoursErrors(in, result.fieldErrors);
            if (!result.ok)
                return;
            status->setText(overlapText(result.overlapping));
            // Any overlapping confirmed appointment turns the notice to danger tone, since those
            // need a look in the agenda.
            status->setTone(result.overlapping > 0 ? StatusTone::Danger : StatusTone::Primary);
            done->show();
            // On success the inputs go back to today with the default hours and no reason; on
            // failure they keep what was typed.
            resetCloseHours(in, m_context.now());
        });
    return expander;
}

QWidget *SettingsScreen::buildBookingLinks()
{
    QFrame *frame = section(QStringLiteral("Reservas por internet"));
    m_bookingLink = new LinkCard(QStringLiteral("Página de reservas"), routes::kBookingSettings, frame);
    // Created without a parent and handed to the link card as its trailing widget.
    m_bookingState = styledText(QString(), "small", nullptr, "muted");
    m_bookingLink->setTrailing(m_bookingState);
    cardColumn(frame)->addWidget(m_bookingLink);
    cardColumn(frame)->addWidget(new LinkCard(QStringLiteral("Barberos"), routes::kStaff, frame));
    return frame;
}

void SettingsScreen::refreshBookingState()
{
    const Business &business = m_context.business();
    // Booking counts as on only when the business has booking settings and they are enabled.
    const bool on = business.booking && business.booking->enabled;
    m_bookingState->setText(on ? QStringLiteral("Activa") : QStringLiteral("Apagada"));
    // The card reads as one link named by its texts; set the detail again so the name follows.
    m_bookingLink->setDetail(QString());
}

QWidget *SettingsScreen::buildBusinessForm()
{
    QFrame *frame = section(QStringLiteral("Mi negocio"));
    auto [form, layout, banner, unused] = makeForm(frame, QStringLiteral("Mi negocio"), 16, false);
    layout->addWidget(styledText(QStringLiteral("Tu negocio"), "label", form, "muted"));

    // The fields start from the business held by the context when the form is built.
    const Business &business = m_context.business();
    auto *name = new Field(kName, QStringLiteral("Nombre del negocio"), form);
    name->input()->setMaxLength(80);
    name->setText(business.name);
    // Puts the cursor at the start so a long name shows its beginning.
    name->input()->setCursorPosition(0);
    auto *phone = new Field(kPhone, QStringLiteral("Teléfono (opcional)"), form);
    phone->setType(FieldType::Phone);
    phone->setPlaceholder(QStringLiteral("Ej.: 6123-4567 o 223-4567"));
    phone->setHint(QStringLiteral("Fijo o celular."));
    phone->setText(formatBusinessPhone(business.phone));
    auto *address = new Field(kAddress, QStringLiteral("Dirección (opcional)"), form);
    address->input()->setMaxLength(200);
    address->setPlaceholder(QStringLiteral("Ej.: Calle 50, local 3"));
    address->setText(business.address.value_or(QString()));
    address->input()->setCursorPosition(0);
    layout->addWidget(name);
    layout->addWidget(phone);
    layout->addWidget(address);
    auto *saved = new StatusLine(QString(), StatusTone::Primary, form);
    saved->hide();
    layout->addWidget(saved);
    layout->addWidget(new SubmitButton(QStringLiteral("Guardar cambios"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Primary, form));
    cardColumn(frame)->addWidget(form);

    connect(form, &Form::submittingChanged, saved, [saved](bool submitting) {
        if (submitting)
            saved->hide();
    });
    // The business changed on another computer: the fields that still show what they were last
    // filled in with show the new details; what the owner has changed here stays.
    struct Filled {
        QString name, phone, address;
    };
    // Shared so the change handler keeps and updates the same record across calls.
    auto filled = std::make_shared<Filled>(Filled{name->text(), phone->text(), address->text()});
    connect(&m_context, &PanelContext::businessChanged, form, [this, name, phone, address, filled] {
        const Business &business = m_context.business();
        const auto refill = [](Field *field, QString &last, const QString &value) {
            // A field the owner has edited no longer equals its last filled text and is left
            // alone; for example, with "Barbería" filled and "Barbería Sur" typed, a remote rename
            // does not touch the name field.
            if (field->text() != last)
                return;
            field->setText(value);
            last = value;
        };
        refill(name, filled->name, business.name);
        refill(phone, filled->phone, formatBusinessPhone(business.phone));
        refill(address, filled->address, business.address.value_or(QString()));
    });
    form->setAction<BusinessResult>(
        QStringLiteral("updateBusinessSettings"), kSaveFailedText,
        [session = m_context.session()](const FormData &values) { return submitBusinessSettings(values, session); },
        banner,
        [name, phone, address, saved](const BusinessResult &result) {
            name->setError(result.fieldErrors.name.value_or(QString()));
            phone->setError(result.fieldErrors.phone.value_or(QString()));
            // With no phone error the hint text is set back.
            if (!result.fieldErrors.phone)
                phone->setHint(QStringLiteral("Fijo o celular."));
            address->setError(result.fieldErrors.address.value_or(QString()));
            // Field errors are applied before this check so each submit clears the previous ones.
            if (!result.ok)
                return;
            saved->setText(QStringLiteral("Cambios guardados"));
            saved->show();
            // The change broadcast makes the session read the business again: the header and
            // the booking entry follow the new details.
        });
    return frame;
}

QWidget *SettingsScreen::buildSignOut()
{
    auto *button = new QPushButton(QStringLiteral("Cerrar sesión"));
    button->setProperty(theme::kVariant, QStringLiteral("secondary"));
    button->setMinimumHeight(theme::kControlHeight);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, button] {
        // Disabled at once so a second click cannot start another sign-out.
        button->setEnabled(false);
        button->setText(QStringLiteral("Cerrando sesión…"));
        // Whatever the service answers, the owner ends up on the sign-in screen.
        runAsync(
            this, [] { getCloud().auth->signOut(); }, [](AsyncResult<std::monostate>) { navigateTo(routes::kSignIn); });
    });
    return button;
}

} // namespace vorna
