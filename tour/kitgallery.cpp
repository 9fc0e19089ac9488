// The element gallery of the screenshot tour: every element of the shared kit in each of its
// states (at rest, focused, with an error, disabled, pending), with realistic Spanish data,
// so that the whole kit can be looked at side by side and read as one product.
//
// Pictures: gallery-WxH.png (focus on a drop-down), gallery-keyboard-WxH.png (focus on a
// toggle button: the ring is the only mark), gallery-dialog-WxH.png (the modal dialog).

#include "tour/kitgallery.h"

#include "domain/businesstime.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/initialsbadge.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/searchform.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/tabbar.h"
#include "ui/elements/tellink.h"
#include "ui/elements/textarea.h"
#include "ui/elements/theme.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace vorna {

namespace {

// The long name used in fields, options, badges, link cards and the dialog title.
const QString kLongName = QStringLiteral("María José Castillo de Sánchez");

// Pumps the event loop until at least `ms` milliseconds have passed, in processEvents calls of up
// to 20 ms, the same way the entry tour's Shooter does.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Writes <folder>/<name>.png from a grab of the widget; unlike the entry tour, the caller builds
// the whole name, sizes included.
bool save(QWidget *widget, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The frame carries the dynamic property card, which renderKitGallery uses to find where the last
// card ends; the title label is the layout's first item, and the layout is handed back through
// `content` so the caller keeps adding to it.
QFrame *card(const QString &title, QWidget *parent, QVBoxLayout **content)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(theme::makeLabel(title, "cardTitle", frame));
    *content = layout;
    return frame;
}

// A caption naming the state shown under it.
QLabel *state(const QString &text, QWidget *parent)
{
    // The text is upper-cased here, so callers pass it in normal case.
    auto *label = theme::makeLabel(text.toUpper(), "caption", parent, "muted");
    return label;
}

// Two columns from 768 wide, one below: each cell a state caption over its element.
class StateGrid : public QWidget {
public:
    // Breakpoints::follow's callback sets the column count from isWide and places the cells again.
    explicit StateGrid(QWidget *parent)
        : QWidget(parent)
        , m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(16);
        m_grid->setVerticalSpacing(16);
        Breakpoints::follow(this, [this](WidthClass c) {
            m_columns = isWide(c) ? 2 : 1;
            place();
        });
    }

    void add(const QString &caption, QWidget *element)
    {
        // Each element is reparented into its own cell under its caption; the trailing stretch
        // keeps the element at the top when the other cell in its row is taller.
        auto *cell = new QWidget(this);
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(state(caption, cell));
        element->setParent(cell);
        column->addWidget(element);
        column->addStretch(1);
        m_cells.append(cell);
        place();
    }

private:
    // Removes every cell and adds it back row by row: with 2 columns, cell 5 goes to row 2, column
    // 1 (5 / 2, 5 % 2); with 1 column it goes to row 5, column 0. Only columns in use get stretch,
    // so an empty second column takes no width.
    void place()
    {
        for (QWidget *cell : std::as_const(m_cells))
            m_grid->removeWidget(cell);
        for (int i = 0; i < m_cells.size(); ++i)
            m_grid->addWidget(m_cells[i], i / m_columns, i % m_columns);
        for (int c = 0; c < 2; ++c)
            m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    }

    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
    // One column until the breakpoint callback sets the count.
    int m_columns = 1;
};

// Ten fixed times on `day`, each stored as its ISO instant with its display label; the gaps
// between them give the picker an uneven day.
FreeTimes sampleTimes(const QString &day)
{
    FreeTimes times;
    for (const char *at : {"09:00", "09:15", "09:30", "10:45", "11:00", "14:00", "14:15", "15:30", "16:45", "17:00"}) {
        const Instant start = localTime(day, QString::fromLatin1(at));
        times.times.append({start.toIsoString(), timeLabel(start)});
    }
    return times;
}

// What renderKitGallery needs after building: the page to show and delete, the date field whose
// calendar it opens, the two widgets it focuses for the two focus pictures, and the semaphore the
// loading picker waits on.
struct Gallery {
    QWidget *page = nullptr;
    DateField *date = nullptr;
    QWidget *focusSelect = nullptr;
    QWidget *focusToggle = nullptr;
    // A default QSemaphore has no permits, so the loading picker's acquire blocks until
    // renderKitGallery releases it.
    std::shared_ptr<QSemaphore> held = std::make_shared<QSemaphore>();
};

// Cards are only parented to body here; they enter a column layout in the Breakpoints callback at
// the end, which decides the column for each card in `cards` order.
Gallery buildGallery(const QString &today)
{
    Gallery g;
    g.page = new QWidget;
    g.page->setObjectName(QStringLiteral("gallery"));
    g.page->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(g.page);
    outer->setContentsMargins(0, 8, 0, 32);
    // The page is cut to its content below; a minimum from the layout would stop that.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setSpacing(0);
    outer->addWidget(new PageHeader(QStringLiteral("/app/agenda/"), QStringLiteral("Elementos de pantalla")));

    auto *body = new QWidget(g.page);
    auto *columns = new QHBoxLayout(body);
    columns->setSpacing(12);
    // Two column layouts side by side in one row; the second gets its stretch set to 0 below the
    // large width class, so only the first takes width.
    QVBoxLayout *column[2] = {new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout *col : column) {
        col->setSpacing(12);
        columns->addLayout(col, 1);
    }
    outer->addWidget(body);
    outer->addStretch(1);
    QList<QFrame *> cards;
    const auto addCard = [&](QFrame *frame) { cards.append(frame); };

    // --- Single-line fields and buttons, next to which the new elements must sit ------------
    QVBoxLayout *c = nullptr;
    addCard(card(QStringLiteral("Campos y botones"), body, &c));
    {
        auto *grid = new StateGrid(body);
        auto *name = new Field(QStringLiteral("name"), QStringLiteral("Nombre"));
        name->setText(kLongName);
        grid->add(QStringLiteral("En reposo"), name);
        auto *id = new Field(QStringLiteral("nationalId"), QStringLiteral("Cédula"));
        id->setPlaceholder(QStringLiteral("8-123-4567"));
        id->setHint(QStringLiteral("Cliente nuevo"));
        grid->add(QStringLiteral("Con ayuda"), id);
        auto *phone = new Field(QStringLiteral("phone"), QStringLiteral("Celular"));
        phone->setType(FieldType::Phone);
        phone->setText(QStringLiteral("6123"));
        phone->setError(QStringLiteral("Escribe un celular de Panamá (6xxx-xxxx)"));
        grid->add(QStringLiteral("Con error"), phone);
        auto *off = new Field(QStringLiteral("slug"), QStringLiteral("Enlace"));
        off->setText(QStringLiteral("el-corte-fino"));
        off->input()->setEnabled(false);
        grid->add(QStringLiteral("Desactivado"), off);
        grid->add(QStringLiteral("Principal"), new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…")));
        auto *pending = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"));
        pending->setPending(true);
        grid->add(QStringLiteral("Pendiente"), pending);
        grid->add(QStringLiteral("Secundario"), new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"), ButtonVariant::Secondary));
        auto *removing = new SubmitButton(QStringLiteral("Quitar"), QStringLiteral("Quitando…"), ButtonVariant::Secondary);
        removing->setPending(true);
        grid->add(QStringLiteral("Secundario pendiente"), removing);
        c->addWidget(grid);
    }

    // --- Multi-line fields ---------------------------------------------------------------
    addCard(card(QStringLiteral("Texto de varias líneas"), body, &c));
    {
        auto *grid = new StateGrid(body);
        auto *rest = new TextArea(QStringLiteral("description"), QStringLiteral("2. Descripción"), maxDescriptionLength);
        rest->setPlaceholder(QStringLiteral("Ej.: corte y barba, degradado bajo"));
        grid->add(QStringLiteral("En reposo"), rest);
        auto *typed = new TextArea(QStringLiteral("notes"), QStringLiteral("Notas"), 1000);
        typed->setText(QStringLiteral("Prefiere degradado bajo con raya marcada.\nAlérgico a la loción con alcohol."));
        typed->setHint(QStringLiteral("Solo las ves tú."));
        grid->add(QStringLiteral("Con texto y ayuda"), typed);
        auto *error = new TextArea(QStringLiteral("description2"), QStringLiteral("2. Descripción"), maxDescriptionLength);
        error->setError(QStringLiteral("Describe el trabajo de la cita"));
        grid->add(QStringLiteral("Con error"), error);
        auto *disabled = new TextArea(QStringLiteral("body"), QStringLiteral("Detalle (opcional)"), 2000);
        disabled->setText(QStringLiteral("Corte clásico con tijera."));
        disabled->setEnabled(false);
        grid->add(QStringLiteral("Desactivado"), disabled);
        c->addWidget(grid);
    }

    // --- Drop-downs ----------------------------------------------------------------------
    addCard(card(QStringLiteral("Listas desplegables"), body, &c));
    {
        auto *grid = new StateGrid(body);
        auto *barber = new SelectField(QStringLiteral("resourceId"), QStringLiteral("Barbero"));
        barber->addOption(kLongName, QStringLiteral("r1"));
        barber->addOption(QStringLiteral("Luis Alberto Pérez"), QStringLiteral("r2"));
        grid->add(QStringLiteral("Con foco"), barber);
        // The combo box inside the field, not the field, is what receives focus for the default
        // picture.
        g.focusSelect = barber->comboBox();
        auto *duration = new SelectField(QStringLiteral("otherDuration"), QStringLiteral("Duración"));
        // The first option, Otra, has an empty value.
        duration->addOption(QStringLiteral("Otra"), QString());
        for (int minutes : durationChoices)
            duration->addOption(durationLabel(minutes), QString::number(minutes));
        duration->setValue(QStringLiteral("90"));
        duration->setChosenLook(true);
        grid->add(QStringLiteral("Elegida"), duration);
        auto *visit = new SelectField(QStringLiteral("appointmentId"), QStringLiteral("Visita (opcional)"));
        visit->addOption(QStringLiteral("Sin visita"), QString());
        visit->setError(QStringLiteral("Elige una de sus visitas"));
        grid->add(QStringLiteral("Con error"), visit);
        auto *off = new SelectField(QStringLiteral("startTime"), QStringLiteral("Hora"));
        off->addOption(QStringLiteral("9:00 a. m."), QStringLiteral("09:00"));
        off->setEnabled(false);
        grid->add(QStringLiteral("Desactivado"), off);
        c->addWidget(grid);
    }

    // --- Date and time -------------------------------------------------------------------
    addCard(card(QStringLiteral("Fecha y hora"), body, &c));
    {
        auto *grid = new StateGrid(body);
        auto *day = new DateField(QStringLiteral("day"), QStringLiteral("4. Fecha y hora"));
        // The range runs from today to bookingHorizonDays ahead and the chosen day is two days
        // after today, so the dates move with the run day.
        day->setRange(today, addDays(today, bookingHorizonDays));
        day->setDayKey(addDays(today, 2));
        day->setHint(QStringLiteral("Hasta 30 días desde hoy."));
        // Kept so renderKitGallery can open this field's calendar with F4.
        g.date = day;
        grid->add(QStringLiteral("En reposo"), day);
        auto *start = new TimeField(QStringLiteral("startTime"), QStringLiteral("Entra"));
        start->setText(QStringLiteral("09:00"));
        grid->add(QStringLiteral("En reposo"), start);
        auto *end = new TimeField(QStringLiteral("endTime"), QStringLiteral("Sale"));
        // The same time as the start field, so the picture's values match the end-before-start
        // error.
        end->setText(QStringLiteral("09:00"));
        end->setError(QStringLiteral("La hora de salida debe ser después de la de entrada"));
        grid->add(QStringLiteral("Con error"), end);
        auto *dayOff = new DateField(QStringLiteral("endDay"), QStringLiteral("Día"));
        dayOff->setRange(today, addDays(today, 90));
        dayOff->setEnabled(false);
        grid->add(QStringLiteral("Desactivado"), dayOff);
        c->addWidget(grid);
    }

    // --- Choices -------------------------------------------------------------------------
    addCard(card(QStringLiteral("Casillas y grupos"), body, &c));
    {
        c->addWidget(state(QStringLiteral("Días que trabaja"), body));
        auto *days = new ToggleGroup(QStringLiteral("Días que trabaja"), ToggleMode::Multiple, body);
        const QStringList names{QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                                QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                QStringLiteral("Domingo")};
        const QStringList shortNames{QStringLiteral("Lu"), QStringLiteral("Ma"), QStringLiteral("Mi"), QStringLiteral("Ju"),
                                     QStringLiteral("Vi"), QStringLiteral("Sá"), QStringLiteral("Do")};
        for (int i = 0; i < 7; ++i)
            days->addOption(shortNames[i], QString::number((i + 1) % 7), names[i]);
        // All days but Domingo are selected, so the button focused later for the keyboard picture
        // is the one left unselected.
        days->setSelected({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6")});
        g.focusToggle = days->button(QStringLiteral("0"));
        c->addWidget(days);

        c->addWidget(state(QStringLiteral("3. ¿Cuánto dura?"), body));
        auto *durationRow = new QHBoxLayout;
        durationRow->setSpacing(8);
        auto *quick = new ToggleGroup(QStringLiteral("Duración"), ToggleMode::Single, body);
        for (int minutes : {30, 45, 60})
            quick->addOption(durationLabel(minutes), QString::number(minutes));
        quick->setSelected({QStringLiteral("45")});
        // The quick choices take three parts of the row's width and the other-duration select one
        // part.
        durationRow->addWidget(quick, 3);
        auto *other = new SelectField(QStringLiteral("otherDuration2"), QString(), body, QStringLiteral("Otra duración"));
        other->addOption(QStringLiteral("Otra"), QString());
        for (int minutes : durationChoices)
            other->addOption(durationLabel(minutes), QString::number(minutes));
        durationRow->addWidget(other, 1);
        c->addLayout(durationRow);

        auto *boxes = new QVBoxLayout;
        boxes->setSpacing(4);
        auto *on = new CheckBox(QStringLiteral("Recibe citas"), body);
        on->setChecked(true);
        boxes->addWidget(on);
        boxes->addWidget(new CheckBox(QStringLiteral("Recibir reservas por internet"), body));
        auto *offBox = new CheckBox(QStringLiteral("Corte de cabello y arreglo de barba con toalla caliente"), body);
        offBox->setChecked(true);
        offBox->setEnabled(false);
        boxes->addWidget(offBox);
        c->addLayout(boxes);
    }

    // --- Free times ----------------------------------------------------------------------
    addCard(card(QStringLiteral("Horas libres"), body, &c));
    {
        const QString day = addDays(today, 1);
        const FreeTimesRequest request{30, QStringLiteral("r1"), day, QString()};
        // Each picker takes the card's full width, as it does in its forms.
        auto *grid = new QVBoxLayout;
        grid->setSpacing(20);
        const auto addPicker = [grid, body](const QString &caption, SlotPicker *picker) {
            grid->addWidget(state(caption, body));
            grid->addWidget(picker);
        };
        // Each picker gets its own loader; this one and the next return the ten sample times for
        // tomorrow.
        auto *ready = new SlotPicker([day](const FreeTimesRequest &) { return sampleTimes(day); });
        ready->setRequest(request);
        // When Ready arrives with nothing chosen, the third choice is chosen; the empty-value
        // guard keeps later Ready signals from choosing again.
        QObject::connect(ready, &SlotPicker::stateChanged, ready, [ready](SlotPicker::State s) {
            if (s == SlotPicker::State::Ready && ready->value().isEmpty() && !ready->choices().isEmpty())
                ready->setValue(ready->choices().at(2).value);
        });
        addPicker(QStringLiteral("Con una hora elegida"), ready);
        auto *needed = new SlotPicker([day](const FreeTimesRequest &) { return sampleTimes(day); });
        needed->setRequest(request);
        needed->setError(QStringLiteral("Elige un horario"));
        addPicker(QStringLiteral("Con error"), needed);
        // This loader blocks on the shared semaphore, so the picker stays in its loading state
        // while the pictures are taken; it holds its own shared_ptr, so the semaphore outlives the
        // page.
        auto *loading = new SlotPicker([held = g.held](const FreeTimesRequest &) {
            held->acquire();
            return FreeTimes{};
        });
        loading->setRequest(request);
        addPicker(QStringLiteral("Cargando"), loading);
        auto *empty = new SlotPicker([](const FreeTimesRequest &) { return FreeTimes{}; });
        empty->setRequest(request);
        addPicker(QStringLiteral("Sin horas"), empty);
        // A result whose second member is the picker's failure text stands for a load that failed.
        auto *failed = new SlotPicker([](const FreeTimesRequest &) { return FreeTimes{{}, SlotPicker::kFailedText}; });
        failed->setRequest(request);
        addPicker(QStringLiteral("No se pudo cargar"), failed);
        // Never given a request, so this picker shows the state without a duration.
        auto *idle = new SlotPicker([](const FreeTimesRequest &) { return FreeTimes{}; });
        addPicker(QStringLiteral("Sin duración"), idle);
        c->addLayout(grid);
    }

    // --- Expandable sections and actions -------------------------------------------------
    addCard(card(QStringLiteral("Secciones desplegables"), body, &c));
    {
        c->addWidget(new Expander(QStringLiteral("Cambiar fecha u hora"), Expander::Tone::Normal, body));
        auto *deposit = new Expander(QStringLiteral("Anotar abono"), Expander::Tone::Normal, body);
        auto *depositForm = new Form(deposit);
        auto *depositLayout = new QVBoxLayout(depositForm);
        depositLayout->setContentsMargins(0, 0, 0, 0);
        depositLayout->setSpacing(12);
        depositLayout->addWidget(new FormError(QStringLiteral("Escribe el abono en dólares, por ejemplo 10.00"), depositForm));
        auto *pending = new SubmitButton(QStringLiteral("Anotar abono"), QStringLiteral("Anotando…"), ButtonVariant::Primary, depositForm);
        pending->setPending(true);
        depositLayout->addWidget(pending);
        deposit->body()->addWidget(depositForm);
        // Only the expanders with content are expanded here, so their bodies show; the first and
        // the disabled one are not.
        deposit->setExpanded(true);
        c->addWidget(deposit);
        auto *cancel = new Expander(QStringLiteral("Cancelar la cita"), Expander::Tone::Danger, body);
        auto *warning = new WrapLabel(QStringLiteral("¿Seguro que quieres cancelar esta cita? El horario queda libre."), cancel);
        warning->setProperty(theme::kTextStyle, QStringLiteral("small"));
        warning->setProperty(theme::kTone, QStringLiteral("muted"));
        cancel->body()->addWidget(warning);
        cancel->body()->addWidget(new SubmitButton(QStringLiteral("Sí, cancelar la cita"), QStringLiteral("Cancelando…"),
                                                   ButtonVariant::Secondary, cancel));
        cancel->setExpanded(true);
        c->addWidget(cancel);
        auto *offExpander = new Expander(QStringLiteral("Nuevo registro"), Expander::Tone::Normal, body);
        offExpander->setEnabled(false);
        c->addWidget(offExpander);
    }

    // --- Status lines and badges ---------------------------------------------------------
    addCard(card(QStringLiteral("Estados e insignias"), body, &c));
    {
        c->addWidget(new StatusLine(QStringLiteral("Cambios guardados."), StatusTone::Primary, body));
        auto *closed = new StatusLine(QStringLiteral("Listo: esas horas quedan cerradas. Ya hay 2 citas en esas horas; revísalas en la agenda"),
                                      StatusTone::Danger, body);
        // A link inside the status line's extra area, aligned left.
        closed->extra()->addWidget(new RouteLink(QStringLiteral("Ir a la agenda"), QStringLiteral("/app/agenda/"), LinkStyle::Text, closed),
                                   0, Qt::AlignLeft);
        c->addWidget(closed);
        c->addWidget(new FormError(QStringLiteral("No pudimos guardar los cambios. Intenta de nuevo."), body));

        // Two short rows, so that the badges never outgrow a phone's width.
        const auto pillRow = [&](std::initializer_list<std::pair<const char *, PillTone>> pills) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            for (const auto &[text, tone] : pills)
                row->addWidget(new Pill(QString::fromUtf8(text), tone, body));
            row->addStretch(1);
            c->addLayout(row);
        };
        pillRow({{"Confirmada", PillTone::Primary}, {"Abono $10.00", PillTone::Accent}, {"Cancelada", PillTone::PlainMuted}});
        pillRow({{"Por pagar abono", PillTone::Danger}, {"Atendida", PillTone::Plain}, {"No vino", PillTone::PlainMuted}});
        auto *badges = new QHBoxLayout;
        badges->setSpacing(12);
        badges->addWidget(new InitialsBadge(kLongName, 40, body));
        badges->addWidget(new InitialsBadge(QStringLiteral("Luis Pérez"), 40, body));
        badges->addWidget(new InitialsBadge(QStringLiteral("Ana"), 32, body));
        badges->addStretch(1);
        c->addLayout(badges);
    }

    // --- Links ---------------------------------------------------------------------------
    addCard(card(QStringLiteral("Enlaces"), body, &c));
    {
        auto *customer = new LinkCard(kLongName, QStringLiteral("/app/clientes/ficha/?id=8-123-4567"), body);
        customer->setLeading(new InitialsBadge(kLongName, 40));
        customer->setDetail(QStringLiteral("6123-4567 · 8-123-4567"));
        c->addWidget(customer);
        auto *visit = new LinkCard(QStringLiteral("Lunes 14 de diciembre, 9:00 a. m."), QStringLiteral("/app/agenda/cita/?id=a1"), body);
        visit->setDetail(QStringLiteral("Corte degradado bajo con diseño en la nuca y arreglo de barba con navaja · ") + kLongName);
        visit->setTrailing(new Pill(QStringLiteral("Confirmada"), PillTone::Primary));
        c->addWidget(visit);
        auto *barbers = new LinkCard(QStringLiteral("Barberos"), QStringLiteral("/app/ajustes/barberos/"), body);
        barbers->setDetail(QStringLiteral("Quién atiende y en qué horario"));
        c->addWidget(barbers);
        c->addWidget(new TelLink(QStringLiteral("Llamar · 6123-4567"), QStringLiteral("+50761234567"), LinkStyle::SecondaryButton, body));
        auto *inline_ = new QHBoxLayout;
        inline_->setSpacing(16);
        inline_->addWidget(new TelLink(QStringLiteral("6123-4567"), QStringLiteral("+50761234567"), LinkStyle::Text, body));
        inline_->addWidget(new RouteLink(QStringLiteral("Volver a clientes"), QStringLiteral("/app/clientes"), LinkStyle::Text, body));
        inline_->addStretch(1);
        c->addLayout(inline_);
    }

    // --- Tabs and search -----------------------------------------------------------------
    addCard(card(QStringLiteral("Pestañas y búsqueda"), body, &c));
    {
        auto *tabs = new TabBar(QStringLiteral("Vistas"), body);
        tabs->addTab(QStringLiteral("Chat"));
        tabs->addTab(QStringLiteral("Horario"));
        c->addWidget(tabs);
        auto *search = new SearchForm(QStringLiteral("q"), QStringLiteral("Buscar cliente"), QStringLiteral("Nombre, cédula o celular"), body);
        c->addWidget(search);
        auto *searched = new SearchForm(QStringLiteral("q2"), QStringLiteral("Buscar cliente"), QStringLiteral("Nombre, cédula o celular"), body);
        searched->setText(QStringLiteral("Castillo"));
        c->addWidget(searched);
    }

    // Runs on the body's width class: padding follows the class, every card is taken out of both
    // columns and placed again, and each column's trailing spacers are replaced by one stretch, so
    // repeated calls do not pile up stretches.
    Breakpoints::follow(body, [body, columns, column, cards](WidthClass wc) {
        const int pad = screenPadding(wc);
        columns->setContentsMargins(pad, pad, pad, 0);
        // Only WidthClass::Large gives two columns; otherwise side below is always 0 and every
        // card goes in the first column.
        const bool two = wc == WidthClass::Large;
        // Two columns from 1024 wide, each card right under the previous one of its column.
        for (QFrame *f : cards) {
            column[0]->removeWidget(f);
            column[1]->removeWidget(f);
        }
        // Each card goes to the shorter column, so that both end near the same height.
        const int cardWidth = (body->window()->width() - 2 * pad - 12) / 2;
        int heights[2] = {0, 0};
        for (QFrame *card : cards) {
            // A card goes right only when the right column is strictly shorter, so ties go left;
            // e.g. heights {0, 0} put the first card left, then {400, 0} put the second right.
            const int side = two && heights[1] < heights[0] ? 1 : 0;
            column[side]->addWidget(card);
            // heightForWidth is used when it gives a positive height, else the size hint's height;
            // the spacing between cards is not counted.
            heights[side] += card->heightForWidth(cardWidth) > 0 ? card->heightForWidth(cardWidth) : card->sizeHint().height();
        }
        for (QVBoxLayout *col : column) {
            // Removes trailing spacer items, including the stretch added on the last run, before
            // adding one fresh stretch.
            while (col->count() && col->itemAt(col->count() - 1)->spacerItem())
                delete col->takeAt(col->count() - 1);
            col->addStretch(1);
        }
        // Outside two-column mode the second column gets no stretch, leaving the first the full
        // width.
        columns->setStretch(1, two ? 1 : 0);
        body->updateGeometry();
    });
    return g;
}

// A window-sized screen behind the dialog, the dialog open over it.
bool renderDialog(const QString &folder, const QSize &size, const QString &today)
{
    // The window lives on the stack and owns the layout, header and dialog as children, so all of
    // them go when the function returns.
    QWidget window;
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageHeader(QStringLiteral("/"), QStringLiteral("Barbería El Corte Fino")));
    layout->addStretch(1);
    window.resize(size);
    window.show();

    auto *dialog = new ModalDialog(QStringLiteral("9:00 a. m. con ") + kLongName, &window);
    dialog->setDialogName(QStringLiteral("Apartar cita"));
    QString day = dayLabel(addDays(today, 1));
    // dayLabel's first character is upper-cased for the subtitle, so the label must not be empty.
    day[0] = day[0].toUpper();
    dialog->setSubtitle(day);
    dialog->body()->addWidget(theme::makeLabel(QStringLiteral("¿Qué te vas a hacer?"), "label", dialog));
    const struct {
        const char *name;
        int minutes;
        const char *price;
    } services[] = {{"Corte de cabello", 30, "$8.00"},
                    {"Arreglo de barba con toalla caliente", 30, "$6.00"},
                    {"Corte y barba", 60, "$12.00"},
                    {"Degradado con diseño", 45, "$10.00"},
                    {"Corte infantil", 30, "$6.00"},
                    {"Tinte", 60, "$15.00"},
                    {"Cejas", 15, "$3.00"}};
    // Only the first service row is checked.
    bool first = true;
    for (const auto &s : services) {
        auto *row = new QHBoxLayout;
        auto *box = new CheckBox(QString::fromUtf8(s.name), dialog);
        box->setChecked(first);
        // The expanding check box pushes the duration-and-price label to the row's right end.
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        first = false;
        row->addWidget(box, 1);
        row->addWidget(theme::makeLabel(durationLabel(s.minutes) + QStringLiteral(" · ") + QString::fromLatin1(s.price), "small", dialog, "muted"));
        dialog->body()->addLayout(row);
    }
    auto *form = new Form(dialog);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 4, 0, 0);
    formLayout->setSpacing(12);
    auto *details = new TextArea(QStringLiteral("details"), QStringLiteral("Detalles (opcional)"), 500, 2, form);
    details->setPlaceholder(QStringLiteral("Ej.: degradado bajo"));
    formLayout->addWidget(details);
    auto *name = new Field(QStringLiteral("name"), QStringLiteral("Tu nombre"), form);
    name->setText(kLongName);
    formLayout->addWidget(name);
    auto *phone = new Field(QStringLiteral("phone"), QStringLiteral("Celular"), form);
    phone->setPlaceholder(QStringLiteral("6123-4567"));
    formLayout->addWidget(phone);
    formLayout->addWidget(new SubmitButton(QStringLiteral("Apartar cita"), QStringLiteral("Apartando…"), ButtonVariant::Primary, form));
    dialog->body()->addWidget(form);
    // The layout settles before open() and again after it, so the dialog is in place when the
    // window, with the dialog as its child, is grabbed.
    settle(50);
    dialog->open();
    settle(200);
    return save(&window, folder, QStringLiteral("gallery-dialog-%1x%2").arg(size.width()).arg(size.height()));
}

} // namespace

// For each size: build a fresh gallery, show it, grow it to 8000 px tall so every card lays out,
// find the lowest card bottom, and cut the page there. Then come the two focus pictures and the
// calendar; the page is deleted and the held load released before the dialog picture.
bool renderKitGallery(const QString &folder, const QList<QSize> &sizes)
{
    // Today is computed once, so every size shows the same dates.
    const QString today = todayKey(Instant::fromMs(QDateTime::currentMSecsSinceEpoch()));
    bool ok = true;
    for (const QSize &size : sizes) {
        Gallery g = buildGallery(today);
        g.page->resize(size);
        g.page->show();
        // setFocus only gives real focus inside the active window, so the page is made active
        // before the focus pictures.
        g.page->activateWindow();
        QApplication::setActiveWindow(g.page);
        settle(100);
        // Tall enough for everything, then cut to the end of the last card.
        g.page->resize(size.width(), 8000);
        settle(200);
        int bottom = 0;
        // Cards are found by the card property set in card(); mapTo gives each card's bottom edge
        // in page coordinates. E.g. a last card ending at y = 2950 cuts the page at 2982, unless
        // the requested height is larger.
        for (QFrame *frame : g.page->findChildren<QFrame *>()) {
            if (frame->property("card").toBool())
                bottom = qMax(bottom, frame->mapTo(g.page, QPoint(0, frame->height())).y());
        }
        g.page->resize(size.width(), qMax(size.height(), bottom + 32));
        settle(200);
        // Checked after the cut; a minimum wider than the size is only printed, and the pictures
        // are still taken.
        if (g.page->minimumSizeHint().width() > size.width())
            std::printf("gallery %dx%d: the content asks for %d px of width\n", size.width(), size.height(),
                        g.page->minimumSizeHint().width());
        const QString suffix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        g.focusSelect->setFocus(Qt::TabFocusReason);
        settle(150);
        ok &= save(g.page, folder, QStringLiteral("gallery-") + suffix);
        g.focusToggle->setFocus(Qt::TabFocusReason);
        settle(150);
        ok &= save(g.page, folder, QStringLiteral("gallery-keyboard-") + suffix);
        // The calendar of the date input, opened from the keyboard.
        g.date->input()->setFocus(Qt::TabFocusReason);
        // F4 on the focused date input opens its calendar from the keyboard; the popup is its own
        // window, so it is grabbed by itself.
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(g.date->input(), &f4);
        settle(150);
        if (QWidget *popup = g.date->input()->calendarWidget()->window(); popup->isVisible())
            ok &= save(popup, folder, QStringLiteral("gallery-calendar-") + suffix);
        else
            std::printf("the calendar did not open\n");
        // The popup is hidden whether or not it opened, before the page is deleted.
        g.date->input()->calendarWidget()->window()->hide();
        delete g.page;
        // The loading picker's load was held for the picture; let it end.
        g.held->release(100);
        ioPool().waitForDone();
        // Each size gets its own dialog picture, taken after the gallery page is gone.
        ok &= renderDialog(folder, size, today);
    }
    return ok;
}

} // namespace vorna
