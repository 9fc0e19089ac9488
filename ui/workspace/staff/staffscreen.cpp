#include "ui/workspace/staff/staffscreen.h"

#include "store/businessops.h"
#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/clock.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/loadview.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelgate.h"
#include "ui/workspace/staff/staffrules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

namespace {

constexpr int kColumnWidth = 640;
const QString kDefaultStart = QStringLiteral("09:00");
const QString kDefaultEnd = QStringLiteral("18:00");

} // namespace

// --- one barber -------------------------------------------------------------------------------

BarberCard::BarberCard(const Resource &barber, QWidget *parent)
    : QFrame(parent)
    , m_id(barber.id)
    , m_error(new FormError(QString(), this))
{
    setObjectName(isNew() ? QStringLiteral("newBarber") : QStringLiteral("barber-") + barber.id);
    if (!isNew()) {
        setProperty("card", true);
        a11y::setRole(this, QAccessible::Grouping);
        setAccessibleName(barber.name);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(isNew() ? 0 : 20, isNew() ? 0 : 18, isNew() ? 0 : 20, isNew() ? 0 : 20);
    layout->setSpacing(14);
    layout->addWidget(m_error);

    m_name = new Field(QStringLiteral("name"), QStringLiteral("Nombre"), this);
    m_name->input()->setMaxLength(60);
    m_name->input()->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_name->setText(barber.name);
    layout->addWidget(m_name);

    auto *daysBox = new QVBoxLayout;
    daysBox->setSpacing(6);
    daysBox->addWidget(theme::makeLabel(QStringLiteral("Días que trabaja"), "label", this));
    m_days = new ToggleGroup(QStringLiteral("Días que trabaja"), ToggleMode::Multiple, this);
    for (const WeekdayToggle &day : kWeekdayToggles)
        m_days->addOption(QString::fromUtf16(day.label), QString::number(day.weekday));
    QStringList chosen;
    for (const WeeklyHours &h : barber.weeklyHours)
        chosen.append(QString::number(h.weekday));
    m_days->setSelected(chosen);
    daysBox->addWidget(m_days);
    layout->addLayout(daysBox);

    auto *hours = new QHBoxLayout;
    hours->setSpacing(12);
    m_start = new TimeField(QStringLiteral("start"), QStringLiteral("Entra"), this);
    m_end = new TimeField(QStringLiteral("end"), QStringLiteral("Sale"), this);
    m_start->setText(barber.weeklyHours.isEmpty() ? kDefaultStart : barber.weeklyHours.first().start);
    m_end->setText(barber.weeklyHours.isEmpty() ? kDefaultEnd : barber.weeklyHours.first().end);
    hours->addWidget(m_start, 1);
    hours->addWidget(m_end, 1);
    layout->addLayout(hours);

    if (!isNew()) {
        m_active = new CheckBox(QStringLiteral("Recibe citas"), this);
        m_active->setChecked(barber.active);
        layout->addWidget(m_active);
    }

    m_submit = new SubmitButton(isNew() ? QStringLiteral("Agregar") : QStringLiteral("Guardar"),
                                QStringLiteral("Guardando…"), ButtonVariant::Primary, this);
    layout->addWidget(m_submit);

    connect(m_submit, &QPushButton::clicked, this, &BarberCard::save);
    connect(m_name->input(), &QLineEdit::returnPressed, this, &BarberCard::save);
}

void BarberCard::save()
{
    if (m_submit->isPending())
        return;
    const auto parsed = parseStaffInput(
        {m_name->text(), m_active ? m_active->isChecked() : true, m_days->selected(), m_start->text(), m_end->text()});
    const StaffRefusal *refusal = std::get_if<StaffRefusal>(&parsed);
    m_start->setError(refusal && refusal->field == m_start->name() ? refusal->message : QString());
    m_end->setError(refusal && refusal->field == m_end->name() ? refusal->message : QString());
    if (refusal) {
        m_error->setMessage(refusal->field.isEmpty() ? refusal->message : QString());
        return;
    }
    const StaffValue &value = std::get<StaffValue>(parsed);
    Resource resource;
    resource.id = m_id;
    resource.kind = QStringLiteral("person");
    resource.name = value.name;
    resource.active = value.active;
    resource.weeklyHours = value.weeklyHours;

    m_submit->setPending(true);
    const PanelContext &context = usePanel(this);
    runAsync(
        this,
        [db = context.db, uid = context.uid, resource] { return saveResource(*db, uid, resource, systemNow()); },
        [this](AsyncResult<QString> answer) {
            m_submit->setPending(false);
            if (!answer.ok()) {
                logError(answer.failure(), QStringLiteral("saveBarber"));
                m_error->setMessage(QStringLiteral("No pudimos guardar. Intenta de nuevo."));
                return;
            }
            m_error->setMessage(QString());
            // The add form keeps its days and hours for the next barber.
            if (isNew())
                m_name->setText(QString());
            notifyChanged();
            emit saved();
        });
}

// --- the screen -------------------------------------------------------------------------------

StaffScreen::StaffScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("staff"));
    const ScreenPage page = buildScreenPage(
        this, kColumnWidth, {0, 16},
        new PageHeader(routes::kSettings, QStringLiteral("Barberos"), QStringLiteral("Volver a ajustes")));
    m_view = page.view;
    QVBoxLayout *body = page.body();
    body->setSpacing(16);
    auto *intro = new WrapLabel(
        QStringLiteral("Si tienes más de un barbero, agrégalos: tu página de reservas mostrará la agenda de cada uno "
                       "y en la agenda verás con quién es cada cita."),
        page.inner());
    intro->setProperty(theme::kTone, QStringLiteral("muted"));
    body->addWidget(intro);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(12);
    body->addLayout(m_cardsLayout);

    auto *adder = new Expander(QStringLiteral("Agregar barbero"), Expander::Tone::Normal, page.inner());
    adder->setObjectName(QStringLiteral("addBarber"));
    Resource fresh;
    for (int day = 1; day <= 6; ++day)
        fresh.weeklyHours.append(WeeklyHours{day, kDefaultStart, kDefaultEnd});
    m_addCard = new BarberCard(fresh, adder);
    adder->body()->addWidget(m_addCard);
    body->addWidget(adder);
}

QList<BarberCard *> StaffScreen::cards() const
{
    QList<BarberCard *> list;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (auto *card = qobject_cast<BarberCard *>(m_cardsLayout->itemAt(i)->widget()))
            list.append(card);
    return list;
}

void StaffScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        start();
}

void StaffScreen::start()
{
    m_started = true;
    const PanelContext &context = usePanel(this);
    m_loader = new AsyncLoader<QList<Resource>>([db = context.db, uid = context.uid] { return listStaff(*db, uid); },
                                                {}, this);
    m_view->bind<QList<Resource>>(m_loader, [this](const QList<Resource> &staff) {
        showStaff(staff);
        return LoadView::Page::Ready;
    });
}

void StaffScreen::showStaff(const QList<Resource> &staff)
{
    // A card keeps its owner's edits across reloads: only barbers new to the screen get one, and
    // the cards follow the list's order.
    for (int i = 0; i < staff.size(); ++i) {
        BarberCard *card = m_cards.value(staff[i].id);
        if (!card) {
            card = new BarberCard(staff[i], m_cardsLayout->parentWidget());
            m_cards.insert(staff[i].id, card);
        }
        m_cardsLayout->removeWidget(card);
        m_cardsLayout->insertWidget(i, card);
    }
}

} // namespace vorna
