/*
 * Builds the customer card screen from one loaded CustomerCard: a top block with the name, phone,
 * national id and count of missed appointments, a form for the name and notes, the history of
 * records, a form to add a record, and the list of visits. The constructor sets up the page and an
 * AsyncLoader for the id taken from the query, and every load result passes through render. render
 * rebuilds the top, history and visits blocks each time, keeps the data form across loads and
 * renews the record form only when the number of records changes. place lays the blocks into the
 * grid by width, and render hands focus on when a block holding it is rebuilt.
 */
#include "ui/workspace/customers/customercard.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/carryover.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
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
#include "ui/elements/tellink.h"
#include "ui/elements/textarea.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/customers/customeractions.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

namespace {

using namespace customerfields;

constexpr int kMaxWidth = 1040;

// A titled section: a heading and a column under it.
QWidget *section(const QString &title, QVBoxLayout *&body)
{
    // The caller gets the column back through `body` and adds its widgets under the heading; zero
    // margins keep the section flush with its neighbours in the grid.
    auto *holder = new QWidget;
    holder->setAccessibleName(title);
    body = new QVBoxLayout(holder);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    auto *heading = styledText(title, "heading", holder);
    heading->setAccessibleName(title);
    body->addWidget(heading);
    return holder;
}

QFrame *recordCard(QWidget *parent)
{
    // Padding is 20 left and right and 16 top and bottom, with 6 between lines; buildHistory casts
    // the card's layout to QVBoxLayout, so that layout must stay vertical.
    return card(parent, {20, 16, 20, 16}, 6);
}

QString momentLabel(Instant instant)
{
    // Joins the label of the instant's business day and its time, with a comma between them.
    return dayLabel(dayKeyOf(instant)) + QStringLiteral(", ") + timeLabel(instant);
}

QString visitLabel(const Appointment &a)
{
    // Used for history lines and for the options of the record form's visit picker, so a visit
    // reads the same in both; shortDescription cuts the description.
    return momentLabel(a.startsAt) + QStringLiteral(" · ") + shortDescription(a.description);
}

PillTone visitTone(const QString &status)
{
    // Pending deposit is the only status shown as a danger pill; any status other than the three
    // named, cancelled included, gets the muted tone.
    if (status == AppointmentStatus::PendingDeposit)
        return PillTone::Danger;
    if (status == AppointmentStatus::Confirmed)
        return PillTone::Primary;
    if (status == AppointmentStatus::Completed)
        return PillTone::Plain;
    return PillTone::PlainMuted;
}

} // namespace

QString visitStatusLabel(const QString &status)
{
    // A status the domain does not know reads as cancelled, the quietest badge.
    const QString label = appointmentStatusLabel(status);
    return label.isEmpty() ? appointmentStatusLabel(QString(AppointmentStatus::Cancelled)) : label;
}

CustomerCardScreen::CustomerCardScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_id(query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded))
{
    setObjectName(QStringLiteral("customerCard"));
    // The top slot is added before the columns grid, so the top block always sits above the
    // columns.
    const ScreenPage page = buildScreenPage(this, kMaxWidth, {32, 16});
    m_view = page.view;
    QVBoxLayout *layout = page.body();
    layout->setSpacing(24);
    m_topSlot = new QVBoxLayout;
    m_topSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_topSlot);
    m_columns = new QGridLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setHorizontalSpacing(32);
    m_columns->setVerticalSpacing(28);
    layout->addLayout(m_columns);

    // A width change only records whether the class is Large or wider and places the existing
    // blocks again; nothing is rebuilt.
    Breakpoints::follow(this, [this](WidthClass c) {
        m_wide = c >= WidthClass::Large;
        place();
    });

    // The job captures the database handle, uid and id by value, so it reads nothing from the
    // screen while it runs.
    m_loader = new AsyncLoader<std::optional<CustomerCard>>(
        [db = m_context.db(), uid = m_context.uid(), id = m_id] { return loadCustomerCard(db, uid, id); }, {m_id},
        this);
    // The page that render returns, NotFound or Ready, is the one the view shows for each result.
    m_view->bind<std::optional<CustomerCard>>(m_loader,
                                              [this](const std::optional<CustomerCard> &data) { return render(data); });
}

CustomerCardScreen::~CustomerCardScreen() = default;

void CustomerCardScreen::replace(QWidget *&slot, QWidget *with)
{
    // Only m_top lives in the top slot; removing a widget a layout does not hold does nothing, so
    // the grid blocks pass through harmlessly. render relies on `slot` holding `with` once
    // replaceIn returns.
    if (slot)
        m_topSlot->removeWidget(slot);
    replaceIn(m_columns, slot, with);
}

LoadView::Page CustomerCardScreen::render(const std::optional<CustomerCard> &data)
{
    // loadCustomerCard found no customer for the id; nothing is built.
    if (!data)
        return LoadView::Page::NotFound;
    // Visits booked, moved or marked and records added on another computer show here too.
    m_loader->follow(m_context.live(), customerCardTargets(m_context.uid(), data->customer.nationalId));
    // A block drawn anew that held the focus (the record form once its record is added) hands it
    // on within the screen, to that block's first control or else the title, never to the side
    // panel.
    const bool renewRecordForm = m_recordCount != data->records.size();
    // Both values are taken before anything is rebuilt: whether the old record form holds typed
    // text, and which control inside it had the focus, so the focus can land on the same control
    // in the new form.
    const QString recordFocus = hasTypedText(m_recordForm) ? focusedPath(m_recordForm) : QString();
    // Blocks are checked top, history, record form, visits, and the first one holding focus is the
    // one passed on. The record form counts only when it is about to be renewed, and the data form
    // is never rebuilt, so it is never checked.
    QWidget **held = nullptr;
    if (arrival::holdFocus(m_top, this))
        held = &m_top;
    else if (arrival::holdFocus(m_history, this))
        held = &m_history;
    else if (renewRecordForm && arrival::holdFocus(m_recordForm, this))
        held = &m_recordForm;
    else if (arrival::holdFocus(m_visits, this))
        held = &m_visits;
    // The top is rebuilt on every load, which also points m_title at the new heading that focus
    // falls back to.
    replace(m_top, buildTop(*data));
    m_topSlot->addWidget(m_top);
    // The data form stays across reloads so its success text and typed values survive; only
    // its loaded values follow the store.
    if (!m_data)
        m_data = buildData(*data);
    else if (m_refreshData)
        m_refreshData(*data);
    // History is rebuilt on every load; it holds no input to lose.
    replace(m_history, buildHistory(*data));
    // m_recordCount starts at -1, so the first render always builds the form; later loads keep it
    // while the count of records is unchanged, so unrelated changes leave a half-typed record
    // alone.
    if (renewRecordForm) {
        QWidget *form = buildRecordForm(*data);
        // A record added elsewhere while the owner types one here: the typing stays.
        if (hasTypedText(m_recordForm)) {
            // The new form takes the old one's typed values and opens, so they stay in sight.
            carryOver(m_recordForm, form);
            if (auto *expander = qobject_cast<Expander *>(form))
                expander->setExpanded(true);
        }
        replace(m_recordForm, form);
        m_recordCount = data->records.size();
    }
    replace(m_visits, buildVisits(*data));
    // Runs after every block exists; place does nothing before m_data is set.
    place();
    if (held)
        arrival::passOnFocus(this, *held, m_title, held == &m_recordForm ? recordFocus : QString());
    return LoadView::Page::Ready;
}

void CustomerCardScreen::place()
{
    // Guards the width callback, which can run before the first render has built the blocks.
    if (!m_data)
        return;
    // Data, history and the record form go together and visits apart; m_wide picks how the two
    // groups are arranged.
    placeColumns(m_columns, {m_data, m_history, m_recordForm}, m_visits, m_wide, 1, 1);
}

QWidget *CustomerCardScreen::buildTop(const CustomerCard &data)
{
    auto *top = new QWidget;
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *back = new RouteLink(QStringLiteral("Volver a clientes"), QStringLiteral("/app/clientes"), LinkStyle::Text,
                               top);
    layout->addWidget(back, 0, Qt::AlignLeft);
    auto *title = styledText(data.customer.name, "screenTitle", top);
    title->setAccessibleName(data.customer.name);
    a11y::setRole(title, QAccessible::Heading);
    layout->addWidget(title);
    m_title = title;

    // Counts only visits with status no-show, over every visit on the card.
    int absences = 0;
    for (const Appointment &a : data.visits) {
        if (a.status == AppointmentStatus::NoShow)
            ++absences;
    }
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(new TelLink(formatMobile(data.customer.phone), data.customer.phone, LinkStyle::Text, top));
    auto *rest = styledText(QStringLiteral(" · Cédula ") + data.customer.nationalId + QStringLiteral(" · Ausencias: ") +
                          QString::number(absences),
                      nullptr, top, "muted");
    rest->setObjectName(QStringLiteral("customerFacts"));
    line->addWidget(rest, 1);
    layout->addLayout(line);
    return top;
}

QWidget *CustomerCardScreen::buildData(const CustomerCard &data)
{
    QVBoxLayout *body = nullptr;
    QWidget *holder = section(QStringLiteral("Datos del cliente"), body);
    auto [form, layout, banner, done] = makeForm(holder, QStringLiteral("Datos del cliente"));
    // The canonical national id travels as a hidden field, so submitCustomerData knows which
    // customer to change; the typed id from the query is never sent.
    addHiddenValue(form, kId, data.customer.nationalId);
    auto *name = new Field(kName, QStringLiteral("Nombre"), form);
    name->input()->setMaxLength(60);
    name->setText(data.customer.name);
    auto *notes = new TextArea(kNotes, QStringLiteral("Notas"), 1000, 3, form);
    notes->setText(data.customer.notes.value_or(QString()));
    layout->addWidget(name);
    layout->addWidget(notes);
    layout->addWidget(new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Secondary, form),
                      0, Qt::AlignLeft);
    body->addWidget(form);

    // Whether the fields show the values of the last answer; otherwise they follow the loads.
    auto answered = std::make_shared<bool>(false);
    // Kept on the screen and called by render on each later load in place of rebuilding the form.
    m_refreshData = [name, notes, answered](const CustomerCard &card) {
        if (*answered)
            return;
        name->setText(card.customer.name);
        notes->setText(card.customer.notes.value_or(QString()));
    };
    // The session is read once, when the form is built, and the job hands that copy to
    // submitCustomerData.
    form->setAction<CustomerDataResult>(
        QStringLiteral("updateCustomer"), kSaveFailedText,
        [session = m_context.session()](const FormData &fields) { return submitCustomerData(fields, session); },
        banner,
        [name, notes, done = done, answered](const CustomerDataResult &result) {
            // value_or gives an empty string for a field without an error, so each answer also
            // clears the errors of the previous one; the success line shows only when ok is set.
            name->setError(result.fieldErrors.name.value_or(QString()));
            notes->setError(result.fieldErrors.notes.value_or(QString()));
            done->setText(result.ok ? QStringLiteral("Cambios guardados.") : QString());
            // The fields take the answer's values only when hasValues says so, and from then on
            // `answered` keeps them fixed against later loads.
            if (result.hasValues) {
                *answered = true;
                name->setText(result.values.name);
                notes->setText(result.values.notes);
            }
        });
    return holder;
}

QWidget *CustomerCardScreen::buildHistory(const CustomerCard &data)
{
    QVBoxLayout *body = nullptr;
    QWidget *holder = section(QStringLiteral("Historial"), body);
    // The placeholder line stands in for an empty history; the loop below then adds nothing.
    if (data.records.isEmpty())
        body->addWidget(styledText(QStringLiteral("Todavía no hay registros."), nullptr, holder, "muted"));
    for (const CustomerRecord &r : data.records) {
        QFrame *frame = recordCard(holder);
        // The static_cast relies on recordCard giving a vertical layout.
        auto *layout = static_cast<QVBoxLayout *>(frame->layout());
        // The title leads its record: as large as the body under it, and heavier.
        auto *title = styledText(r.title, "semibold", frame);
        layout->addWidget(title);
        if (r.body) {
            // Line breaks of the body are kept as typed.
            QString body = *r.body;
            // CRLF is folded first so a Windows break turns into one separator rather than two;
            // each remaining newline then becomes a Unicode line separator.
            body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            body.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
            layout->addWidget(styledText(body, nullptr, frame));
        }
        QString line = momentLabel(r.createdAt);
        // A record whose appointment is not among the card's visits shows only its time; the first
        // visit with a matching id is used.
        if (r.appointmentId) {
            for (const Appointment &a : data.visits) {
                if (a.id == *r.appointmentId) {
                    line += QStringLiteral(" · Visita: ") + visitLabel(a);
                    break;
                }
            }
        }
        layout->addWidget(styledText(line, "small", frame, "muted"));
        body->addWidget(frame);
    }
    return holder;
}

QWidget *CustomerCardScreen::buildRecordForm(const CustomerCard &data)
{
    auto *expander = new Expander(QStringLiteral("Nuevo registro"), Expander::Tone::Normal);
    auto [form, layout, banner, done] = makeForm(expander, QStringLiteral("Nuevo registro"));
    // The hidden customer id tells submitCustomerRecord which customer the record belongs to.
    addHiddenValue(form, kCustomerId, data.customer.nationalId);
    auto *title = new Field(kTitle, QStringLiteral("Qué se hizo"), form);
    title->setPlaceholder(QStringLiteral("Ej.: Corte degradado"));
    title->input()->setMaxLength(80);
    auto *body = new TextArea(kBody, QStringLiteral("Detalle (opcional)"), 2000, 3, form);
    layout->addWidget(title);
    layout->addWidget(body);
    // The picker is created on the first visit that is not cancelled, with an empty "Sin visita"
    // option first, so it appears only when at least one visit can be chosen; cancelled visits are
    // never offered.
    SelectField *visit = nullptr;
    for (const Appointment &a : data.visits) {
        if (a.status == AppointmentStatus::Cancelled)
            continue;
        if (!visit) {
            visit = new SelectField(kAppointmentId, QStringLiteral("Visita (opcional)"), form);
            visit->addOption(QStringLiteral("Sin visita"), QString());
        }
        visit->addOption(visitLabel(a), a.id);
    }
    // With no selectable visit an empty hidden appointmentId is still sent, so the submitted form
    // always carries that field.
    if (visit)
        layout->addWidget(visit);
    else
        addHiddenValue(form, kAppointmentId, QString());
    layout->addWidget(new SubmitButton(QStringLiteral("Agregar registro"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Primary, form),
                      0, Qt::AlignLeft);
    expander->body()->addWidget(form);
    form->setAction<CustomerRecordResult>(
        QStringLiteral("addCustomerRecord"), kSaveFailedText,
        [session = m_context.session(), clock = m_context.clock()](const FormData &fields) {
            return submitCustomerRecord(fields, session, clock());
        },
        banner,
        [title, body, visit, done = done](const CustomerRecordResult &result) {
            title->setError(result.fieldErrors.title.value_or(QString()));
            body->setError(result.fieldErrors.body.value_or(QString()));
            if (visit)
                visit->setError(result.fieldErrors.appointmentId.value_or(QString()));
            done->setText(result.ok ? QStringLiteral("Registro agregado.") : QString());
            title->setText(result.values.title);
            body->setText(result.values.body);
            if (visit)
                visit->setValue(result.values.appointmentId);
        });
    return expander;
}

QWidget *CustomerCardScreen::buildVisits(const CustomerCard &data)
{
    QVBoxLayout *body = nullptr;
    QWidget *holder = section(QStringLiteral("Visitas"), body);
    // Visit rows sit closer together than the sections' default spacing of 12.
    body->setSpacing(8);
    if (data.visits.isEmpty())
        body->addWidget(styledText(QStringLiteral("Todavía no tiene citas."), nullptr, holder, "muted"));
    for (const Appointment &a : data.visits) {
        // Each row shows the visit's moment and links to that appointment's route.
        auto *row = new LinkCard(momentLabel(a.startsAt), routes::appointment(a.id), holder);
        // The description's lines run on in one muted line of at most two rows.
        QString description = a.description.simplified();
        // The detail joins the flattened description and the resource name.
        row->setDetail(description + QStringLiteral(" · ") + a.resourceName);
        row->setTrailing(new Pill(visitStatusLabel(a.status), visitTone(a.status)));
        body->addWidget(row);
    }
    // The stretch keeps the rows at the top when the visits column is taller than its content.
    body->addStretch(1);
    return holder;
}

} // namespace vorna
