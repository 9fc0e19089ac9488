/*
 * Builds the new-appointment screen and its form of five numbered blocks. The screen reads the
 * query items dia, barbero and hora, keeps the asked day only within the booking horizon, and
 * loads the resources asynchronously. The first load builds the form and preselects the asked
 * barber and time; later loads only replace the resource list. The form keeps the chosen duration,
 * barber and day in step with the slot picker's request so free times load again only when one of
 * them changes, looks the cédula up when its field loses focus, and submits through
 * createPanelAppointment, then shows the returned values and errors.
 */
#include "ui/workspace/appointment/newappointmentscreen.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/aggregates.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/datefield.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/initialsbadge.h"
#include "ui/elements/loadview.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/textarea.h"
#include "ui/elements/theme.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/appointment/freetimes.h"
#include "ui/workspace/appointment/servicechooser.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

namespace {

// Durations offered as toggles; any other duration is shown in the drop-down instead.
constexpr int kQuickDurations[] = {30, 45, 60};
// Two columns side by side need more room than one: the free times keep four full chips a row.
constexpr int kTwoColumnWidth = 880;

// Decides which of the two duration controls shows a duration, e.g. 45 is a toggle and 90 the
// drop-down.
bool isQuick(int minutes)
{
    return std::find(std::begin(kQuickDurations), std::end(kQuickDurations), minutes) != std::end(kQuickDurations);
}

// A numbered block of the form: a card with its heading.
QFrame *block(const QString &heading, QVBoxLayout **body, QWidget *parent, const QString &aside = QString())
{
    auto *card = new QFrame(parent);
    card->setProperty("card", true);
    a11y::setRole(card, QAccessible::Grouping);
    card->setAccessibleName(heading);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    QLabel *label = theme::makeLabel(heading, "cardTitle", card);
    a11y::setRole(label, QAccessible::Heading);
    title->addWidget(label);
    // The aside stands after the heading on its baseline, e.g. "(opcional)" for the deposit.
    if (!aside.isEmpty())
        title->addWidget(theme::makeLabel(aside, "small", card, "muted"), 0, Qt::AlignBaseline);
    title->addStretch(1);
    layout->addLayout(title);
    *body = layout;
    return card;
}

// The "⚠ message" line of a control that is not a Field.
QWidget *errorLine(const QString &name, WrapLabel **text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel *warning = theme::makeLabel(QStringLiteral("⚠"), "small", row, "danger");
    // The sign is hidden from accessibility so only the message is read out.
    a11y::hide(warning);
    *text = new WrapLabel(QString(), row);
    (*text)->setObjectName(name + QStringLiteral("-error"));
    (*text)->setProperty(theme::kTextStyle, QStringLiteral("small"));
    (*text)->setProperty(theme::kTone, QStringLiteral("danger"));
    layout->addWidget(warning, 0, Qt::AlignTop);
    layout->addWidget(*text, 1);
    // Starts hidden; setErrorLine shows it only while there is an error.
    row->hide();
    return row;
}

void setErrorLine(QWidget *row, WrapLabel *text, const std::optional<QString> &error)
{
    // No error empties the text as well as hiding the row, so no stale message stays for assistive
    // tools.
    text->setText(error.value_or(QString()));
    row->setVisible(error.has_value());
}

} // namespace

QString newAppointmentDay(const QString &dia, Instant now)
{
    const QString today = todayKey(now);
    // A valid day from today up to bookingHorizonDays ahead is kept; a past, too distant or
    // malformed day falls back to today.
    if (validDayKey(dia) && dia >= today && dia <= addDays(today, bookingHorizonDays))
        return dia;
    return today;
}

std::optional<Instant> newAppointmentStart(const QString &day, const QString &hora)
{
    // Only two-digit quarter hours from 00:00 to 23:45 pass: "9:00" and "09:10" are refused.
    static const QRegularExpression shape(QStringLiteral("^([01][0-9]|2[0-3]):(00|15|30|45)$"));
    if (!validDayKey(day) || !shape.match(hora).hasMatch())
        return std::nullopt;
    return localTime(day, hora);
}

// --- the form ---------------------------------------------------------------------------------

NewAppointmentForm::NewAppointmentForm(const PanelContext &context, const QList<Resource> &resources,
                                       const QString &firstDay, const QString &lastDay, const QString &day,
                                       FreeTimesLoader loader, QWidget *parent)
    : Form(parent)
    , m_context(context)
    , m_error(new FormError(QString(), this))
{
    setObjectName(QStringLiteral("newAppointmentForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    // The form-wide error stands above both columns.
    outer->addWidget(m_error);

    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(12);
    // Left and right share the width 4 to 5.
    m_columns->addLayout(left, 4);
    m_columns->addLayout(right, 5);
    outer->addLayout(m_columns);

    buildCustomerBlock(left);
    buildDescriptionBlock(left);
    left->addStretch(1);
    buildDurationBlock(right);
    buildWhenBlock(right, firstDay, lastDay, day, std::move(loader));
    buildDepositBlock(right);
    right->addStretch(1);

    m_submit = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"), ButtonVariant::Primary,
                                this);
    outer->addSpacing(4);
    outer->addWidget(m_submit);

    // setResources and setDuration each call refreshRequest; the picker's request is replaced only
    // when it differs.
    setResources(resources);
    setDuration(kInitialDuration);
    offerServices();
    connectInputs();
    // The offered services follow later changes to the business without rebuilding the form.
    connect(&m_context, &PanelContext::businessChanged, this, &NewAppointmentForm::offerServices);

    setAction<NewAppointmentResult>(
        QStringLiteral("createPanelAppointment"), kSaveFailedText,
        [session = m_context.session(), clock = m_context.clock()](const FormData &form) {
            return createPanelAppointment(form, session, clock());
        },
        m_error,
        [this](const NewAppointmentResult &result) { showFields(result); });

    // Switches between one and two columns as the width class changes.
    Breakpoints::follow(this, [this](WidthClass c) { setWide(isWide(c)); });
}

// 1. The customer: the cédula, and a new customer's name and mobile or the one found.
void NewAppointmentForm::buildCustomerBlock(QVBoxLayout *column)
{
    QVBoxLayout *body = nullptr;
    column->addWidget(block(QStringLiteral("1. Cliente"), &body, this));
    m_nationalId = new Field(QStringLiteral("nationalId"), QStringLiteral("Cédula"), this);
    m_nationalId->setPlaceholder(QStringLiteral("8-123-4567"));
    // The widget caps the length too, though in UTF-16 units; the action still checks code points.
    m_nationalId->input()->setMaxLength(24);
    m_nationalId->input()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    // Its focus-out starts the customer lookup through eventFilter.
    m_nationalId->input()->installEventFilter(this);
    body->addWidget(m_nationalId);

    // Either these fields or the found-customer card is shown, as setLookup decides.
    m_newCustomer = new QWidget(this);
    auto *newLayout = new QVBoxLayout(m_newCustomer);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->setSpacing(14);
    m_name = new Field(QStringLiteral("name"), QStringLiteral("Nombre"), m_newCustomer);
    m_name->input()->setMaxLength(60);
    m_name->input()->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_phone = new Field(QStringLiteral("phone"), QStringLiteral("Celular"), m_newCustomer);
    m_phone->setType(FieldType::Phone);
    m_phone->setPlaceholder(QStringLiteral("6123-4567"));
    newLayout->addWidget(m_name);
    newLayout->addWidget(m_phone);
    body->addWidget(m_newCustomer);

    m_existing = new QFrame(this);
    m_existing->setObjectName(QStringLiteral("existingCustomer"));
    m_existing->setProperty("tint", QStringLiteral("primary"));
    a11y::setRole(m_existing, QAccessible::StatusBar);
    auto *existingLayout = new QHBoxLayout(m_existing);
    existingLayout->setContentsMargins(14, 12, 14, 12);
    existingLayout->setSpacing(12);
    m_badge = new InitialsBadge(QString(), 44, m_existing);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_existingName = theme::makeLabel(QString(), "strong", m_existing);
    m_existingName->setWordWrap(true);
    m_existingPhone = theme::makeLabel(QString(), "small", m_existing, "muted");
    texts->addWidget(m_existingName);
    texts->addWidget(m_existingPhone);
    existingLayout->addWidget(m_badge, 0, Qt::AlignVCenter);
    existingLayout->addLayout(texts, 1);
    // Hidden until a lookup finds the customer.
    m_existing->hide();
    body->addWidget(m_existing);
}

// 2. The work: the shop's services, when it offers any, and the description they fill.
void NewAppointmentForm::buildDescriptionBlock(QVBoxLayout *column)
{
    QVBoxLayout *body = nullptr;
    column->addWidget(block(QStringLiteral("2. Descripción"), &body, this));
    m_services = new ServiceChooser(this);
    m_services->setProperty(Form::kFieldName, QStringLiteral("services"));
    body->addWidget(m_services);
    m_servicesError = errorLine(QStringLiteral("services"), &m_servicesErrorText, this);
    body->addWidget(m_servicesError);
    m_description = new TextArea(QStringLiteral("description"), QString(), maxDescriptionLength, 3, this);
    m_description->input()->setAccessibleName(QStringLiteral("Descripción"));
    m_description->setPlaceholder(QStringLiteral("Ej.: corte y barba, degradado bajo"));
    body->addWidget(m_description);
}

// 3. How long: three quick choices and the rest in a drop-down.
void NewAppointmentForm::buildDurationBlock(QVBoxLayout *column)
{
    QVBoxLayout *body = nullptr;
    column->addWidget(block(QStringLiteral("3. ¿Cuánto dura?"), &body, this));
    m_durationRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_durationRow->setSpacing(8);
    m_quick = new ToggleGroup(QStringLiteral("Duración"), ToggleMode::Single, this);
    for (int minutes : kQuickDurations)
        m_quick->addOption(durationLabel(minutes), QString::number(minutes));
    m_otherDuration = new SelectField(QStringLiteral("otherDuration"), QString(), this, QStringLiteral("Otra duración"));
    // Only the chosen duration is submitted, under its own name.
    m_otherDuration->comboBox()->setProperty(Form::kFieldName, QVariant());
    // "Otra" has an empty value, which means no duration from the drop-down.
    m_otherDuration->addOption(QStringLiteral("Otra"), QString());
    for (int minutes : durationChoices)
        m_otherDuration->addOption(durationLabel(minutes), QString::number(minutes));
    m_durationRow->addWidget(m_quick, 3);
    m_durationRow->addWidget(m_otherDuration, 2);
    body->addLayout(m_durationRow);
    m_durationValue = new QWidget(this);
    // A hidden carrier submitted as durationMinutes; setDuration writes its value.
    m_durationValue->setProperty(Form::kFieldName, QStringLiteral("durationMinutes"));
    m_durationValue->hide();
    m_durationError = errorLine(QStringLiteral("durationMinutes"), &m_durationErrorText, this);
    body->addWidget(m_durationError);
}

// 4. Who and when: the barber, the day and its free times.
void NewAppointmentForm::buildWhenBlock(QVBoxLayout *column, const QString &firstDay, const QString &lastDay,
                                        const QString &day, FreeTimesLoader loader)
{
    QVBoxLayout *body = nullptr;
    column->addWidget(block(QStringLiteral("4. Fecha y hora"), &body, this));
    m_resource = new SelectField(QStringLiteral("resourceId"), QStringLiteral("Barbero"), this);
    body->addWidget(m_resource);
    m_day = new DateField(QStringLiteral("day"), QStringLiteral("Fecha"), this);
    m_day->setRange(firstDay, lastDay);
    m_day->setDayKey(day);
    body->addWidget(m_day);
    m_picker = new SlotPicker(std::move(loader), QStringLiteral("startsAt"), this);
    body->addWidget(m_picker);
    // The resource's error stands under the free times, so it shows also without the drop-down.
    m_resourceError = errorLine(QStringLiteral("resourceId"), &m_resourceErrorText, this);
    body->addWidget(m_resourceError);
}

// 5. The deposit already paid.
void NewAppointmentForm::buildDepositBlock(QVBoxLayout *column)
{
    QVBoxLayout *body = nullptr;
    column->addWidget(block(QStringLiteral("5. Abono"), &body, this, QStringLiteral("(opcional)")));
    m_deposit = new Field(QStringLiteral("deposit"), QStringLiteral("Monto recibido"), this);
    m_deposit->setPlaceholder(QStringLiteral("0.00"));
    m_deposit->setHint(QStringLiteral("Si el cliente ya pagó un abono por Yappy o en efectivo."));
    m_deposit->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    body->addWidget(m_deposit);
}

// The duration choices set the duration; the barber and the day ask for free times again.
void NewAppointmentForm::connectInputs()
{
    connect(m_quick, &ToggleGroup::selectionChanged, this, [this](const QStringList &selected) {
        // A quick choice cannot be switched off by clicking it again: a duration stays chosen.
        setDuration(selected.isEmpty() ? m_duration : selected.first().toInt());
    });
    connect(m_otherDuration, &SelectField::activated, this, [this](const QString &value) {
        // Picking "Otra" re-applies the current duration, so the drop-down goes back to showing
        // it, or to "Otra" when it is a toggle.
        if (!value.isEmpty())
            setDuration(value.toInt());
        else
            setDuration(m_duration);
    });
    connect(m_services, &ServiceChooser::chosenChanged, this, &NewAppointmentForm::chooseServices);
    // A new barber or day asks the picker for free times again.
    connect(m_resource, &SelectField::valueChanged, this, &NewAppointmentForm::refreshRequest);
    connect(m_day, &DateField::dayChanged, this, &NewAppointmentForm::refreshRequest);

    // The name and phone fields come right after the cédula even while hidden.
    setTabOrder(m_nationalId->input(), m_name->input());
    setTabOrder(m_name->input(), m_phone->input());
    setTabOrder(m_phone->input(), m_description->input());
}

void NewAppointmentForm::setWide(bool wide)
{
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // On a phone the three quick choices take the whole row and "Otra" stands under them.
    m_durationRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void NewAppointmentForm::preselect(const QString &resourceId, const QString &startsAt)
{
    // The barber choice is not muted, so it refreshes the picker's request at once.
    if (!resourceId.isEmpty())
        m_resource->setValue(resourceId);
    m_wantedStart = startsAt;
    if (m_wantedStart.isEmpty())
        return;
    // The wanted start is applied on the first Ready state and then cleared, so later reloads
    // leave the picker's choice alone.
    connect(m_picker, &SlotPicker::stateChanged, this, [this](SlotPicker::State state) {
        if (state != SlotPicker::State::Ready || m_wantedStart.isEmpty())
            return;
        m_picker->setValue(m_wantedStart);
        m_wantedStart.clear();
    });
}

QString NewAppointmentForm::resourceId() const
{
    return m_resource->value();
}

QString NewAppointmentForm::day() const
{
    return m_day->dayKey();
}

void NewAppointmentForm::setResources(const QList<Resource> &resources)
{
    // The chosen barber is kept if still offered, otherwise the first is taken.
    const QString chosen = m_resource->value();
    // Muted so the refresh runs once, explicitly, after the options are rebuilt.
    const QSignalBlocker quiet(m_resource);
    m_resource->clearOptions();
    for (const Resource &r : resources)
        m_resource->addOption(r.name, r.id);
    if (chosen.isEmpty() || !m_resource->setValue(chosen))
        m_resource->comboBox()->setCurrentIndex(0);
    // With a single barber the drop-down is hidden but still holds that barber's id.
    m_resource->setVisible(resources.size() > 1);
    refreshRequest();
}

void NewAppointmentForm::setDuration(int minutes)
{
    // E.g. 45 selects the toggle 45 and sets the drop-down to "Otra"; 90 selects no toggle and
    // shows 90 with the chosen look.
    m_duration = minutes;
    m_durationValue->setProperty("fieldValue", QString::number(minutes));
    {
        // Muted so setting the controls does not re-enter the handlers in connectInputs.
        const QSignalBlocker quietQuick(m_quick);
        m_quick->setSelected(isQuick(minutes) ? QStringList{QString::number(minutes)} : QStringList{});
    }
    {
        const QSignalBlocker quietOther(m_otherDuration);
        m_otherDuration->setValue(isQuick(minutes) ? QString() : QString::number(minutes));
    }
    m_otherDuration->setChosenLook(!isQuick(minutes));
    refreshRequest();
}

QString NewAppointmentForm::description() const
{
    return m_description->text();
}

void NewAppointmentForm::offerServices()
{
    // With no booking settings the chooser is given no services.
    const std::optional<BookingSettings> &booking = m_context.business().booking;
    m_services->setServices(booking ? booking->services : QList<ServiceItem>());
}

// Choosing services writes their names as the description and their time as the duration; both
// stay editable. Back to "Otra", a description the services wrote is taken away again.
void NewAppointmentForm::chooseServices(const QList<ServiceItem> &chosen)
{
    if (chosen.isEmpty()) {
        // The description is cleared only if it was not edited after the services filled it.
        if (m_description->text() == m_filledDescription)
            m_description->setText(QString());
        m_filledDescription.clear();
        return;
    }
    QStringList names;
    qint64 minutes = 0;
    for (const ServiceItem &s : chosen) {
        names.append(s.name);
        minutes += s.minutes;
    }
    // E.g. Corte (30) and Barba (15) give "Corte, Barba", cut to the description's limit, and 45
    // minutes.
    m_filledDescription = names.join(QStringLiteral(", ")).left(maxDescriptionLength);
    m_description->setText(m_filledDescription);
    // A total isValidDuration refuses leaves the current duration as it is.
    if (isValidDuration(int(minutes)))
        setDuration(int(minutes));
}

void NewAppointmentForm::refreshRequest()
{
    // The picker loads again (and forgets the chosen start) only when the request changed.
    FreeTimesRequest request{m_duration, m_resource->value(), m_day->dayKey(), QString()};
    // Refreshing with an unchanged request keeps the chosen start.
    if (!(request == m_picker->request()))
        m_picker->setRequest(request);
}

bool NewAppointmentForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only leaving the field runs a lookup, not each keystroke; the event still goes on to Form.
    if (watched == m_nationalId->input() && event->type() == QEvent::FocusOut)
        runLookup();
    return Form::eventFilter(watched, event);
}

void NewAppointmentForm::runLookup()
{
    const QString text = m_nationalId->text();
    // The ticket grows even for empty text, so an answer still on its way is dropped.
    const quint64 ticket = ++m_lookupTicket;
    if (text.trimmed().isEmpty()) {
        // Clearing the field hides the found card and shows the new-customer fields without hint.
        setLookup(std::nullopt);
        return;
    }
    runAsync(this, [text, session = m_context.session()] { return lookupCustomer(text, session); },
             [this, ticket](AsyncResult<CustomerLookup> answer) {
                 // Only the answer for the text last left in the field counts.
                 if (ticket != m_lookupTicket)
                     return;
                 // A failed run is shown as an Invalid lookup.
                 setLookup(answer.ok() ? answer.value() : CustomerLookup{});
             });
}

void NewAppointmentForm::setLookup(const std::optional<CustomerLookup> &lookup)
{
    m_lookup = lookup;
    const bool existing = lookup && lookup->kind == CustomerLookup::Kind::Existing;
    // Invalid and no lookup both leave the new-customer fields shown.
    m_newCustomer->setVisible(!existing);
    // A customer found is used as stored: the typed name and mobile are not submitted.
    m_name->input()->setProperty(Form::kFieldName, existing ? QVariant() : QVariant(QStringLiteral("name")));
    m_phone->input()->setProperty(Form::kFieldName, existing ? QVariant() : QVariant(QStringLiteral("phone")));
    // The "Cliente nuevo" hint appears only for a valid cédula nobody has yet.
    m_name->setHint(lookup && lookup->kind == CustomerLookup::Kind::New ? QStringLiteral("Cliente nuevo") : QString());
    if (existing) {
        m_badge->setName(lookup->name);
        m_existingName->setText(lookup->name);
        // Only the last four digits of the mobile are shown, after a mask.
        m_existingPhone->setText(QStringLiteral("Cliente de antes · cel. ****") + lookup->phoneLast4);
        m_existing->setAccessibleName(lookup->name + QStringLiteral(", ") + m_existingPhone->text());
    }
    m_existing->setVisible(existing);
}

void NewAppointmentForm::showResult(const NewAppointmentResult &result)
{
    // No error clears the form-wide message.
    m_error->setMessage(result.error.value_or(QString()));
    showFields(result);
}

void NewAppointmentForm::showFields(const NewAppointmentResult &result)
{
    const NewAppointmentValues &v = result.values;
    const NewAppointmentFieldErrors &e = result.fieldErrors;
    m_nationalId->setText(v.nationalId);
    // Name and phone are written back only while their fields are part of the form.
    if (m_newCustomer->isVisibleTo(this)) {
        m_name->setText(v.name);
        m_phone->setText(v.phone);
    }
    // The chooser gets the submitted ids back, none for an empty text.
    m_services->setChosenIds(v.services.isEmpty() ? QStringList() : v.services.split(u','));
    m_description->setText(v.description);
    m_deposit->setText(v.deposit);

    m_nationalId->setError(e.nationalId.value_or(QString()));
    m_name->setError(e.name.value_or(QString()));
    m_phone->setError(e.phone.value_or(QString()));
    m_description->setError(e.description.value_or(QString()));
    setErrorLine(m_servicesError, m_servicesErrorText, e.services);
    setErrorLine(m_durationError, m_durationErrorText, e.durationMinutes);
    setErrorLine(m_resourceError, m_resourceErrorText, e.resourceId);
    m_deposit->setError(e.deposit.value_or(QString()));
    // A start taken meanwhile: fresh free times, and the choice is gone.
    if (result.slotTaken)
        m_picker->reload();
    m_picker->setError(e.startsAt.value_or(QString()));

    // The caret goes to the first field to correct.
    if (e.nationalId)
        m_nationalId->input()->setFocus(Qt::OtherFocusReason);
    else if (e.name && m_newCustomer->isVisible())
        m_name->input()->setFocus(Qt::OtherFocusReason);
    else if (e.phone && m_newCustomer->isVisible())
        m_phone->input()->setFocus(Qt::OtherFocusReason);
    else if (e.description)
        m_description->input()->setFocus(Qt::OtherFocusReason);
    else if (e.startsAt || result.slotTaken)
        m_picker->takeFocus();
    else if (e.deposit)
        m_deposit->input()->setFocus(Qt::OtherFocusReason);
}

// --- the screen -------------------------------------------------------------------------------

NewAppointmentScreen::NewAppointmentScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("newAppointment"));
    // The clock is read once, so the day and its horizon come from the same instant.
    const Instant now = m_context.now();
    m_today = todayKey(now);
    // The three items are decoded in full; the day and time are checked before any use.
    m_askedDay = query.queryItemValue(QStringLiteral("dia"), QUrl::FullyDecoded);
    m_askedBarber = query.queryItemValue(QStringLiteral("barbero"), QUrl::FullyDecoded);
    m_askedTime = query.queryItemValue(QStringLiteral("hora"), QUrl::FullyDecoded);
    m_day = newAppointmentDay(m_askedDay, now);

    // The header's right edge lines up with the form's two columns.
    const ScreenPage page = buildScreenPage(
        this, kTwoColumnWidth, {0, 16},
        new PageHeader(routes::agendaDay(m_day), QStringLiteral("Nueva cita"), QStringLiteral("Volver a la agenda")),
        12);
    m_view = page.view;
    m_scroll = page.scroll;
    m_formSlot = page.body();

    m_loader = new AsyncLoader<QList<Resource>>(
        [db = m_context.db(), uid = m_context.uid(), clock = m_context.clock()] {
            return loadNewAppointment(db, uid, clock());
        },
        {}, this);
    m_view->bind<QList<Resource>>(m_loader, [this](const QList<Resource> &resources) {
        // Only the first load builds the form; later loads keep what the owner entered and only
        // refresh the barbers.
        if (!m_form) {
            m_form = new NewAppointmentForm(m_context, resources, m_today, addDays(m_today, bookingHorizonDays), m_day,
                                            freeTimesLoader(m_context), m_scroll->widget());
            // From a free quarter hour of the day by barber: that barber and that time.
            const std::optional<Instant> start = m_day == m_askedDay ? newAppointmentStart(m_day, m_askedTime) : std::nullopt;
            m_form->preselect(m_askedBarber, start ? start->toIsoString() : QString());
            m_formSlot->addWidget(m_form);
        } else {
            m_form->setResources(resources);
        }
        return LoadView::Page::Ready;
    });
}

NewAppointmentScreen::~NewAppointmentScreen() = default;

} // namespace vorna
