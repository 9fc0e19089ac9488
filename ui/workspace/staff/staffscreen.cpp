/*
 * Builds the barber screen: one card per stored barber, plus an add card inside an expander, kept
 * in step with the store. The loader lists staff and runs again when the live staff query reports
 * a change. Each result goes through showStaff, which keeps, adopts or replaces the cards held in
 * m_cards by barber id, then reorders them in the cards layout. Each BarberCard wraps a Form whose
 * action calls saveBarber with the context's session and clock, and whose result handler sets the
 * hour fields' errors and the card's saved line.
 */
#include "ui/workspace/staff/staffscreen.h"

#include "store/businessops.h"
#include "store/cloud/listen.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/carryover.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/loadview.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/staff/staffactions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

namespace {

constexpr int kColumnWidth = 640;
// Hours shown for a barber with no weekly hours, and given to every day of the add card's fresh
// barber. shows() uses the same defaults, so an untouched card compares equal to the barber it was
// filled from.
const QString kDefaultStart = QStringLiteral("09:00");
const QString kDefaultEnd = QStringLiteral("18:00");

} // namespace

// --- one barber -------------------------------------------------------------------------------

BarberCard::BarberCard(const PanelContext &context, const Resource &barber, QWidget *parent)
    : QFrame(parent)
    , m_id(barber.id)
    , m_shown(barber)
{
    using namespace stafffields;
    // A stored card's object name carries its barber id, "barber-<id>"; the add card is always
    // "newBarber".
    setObjectName(isNew() ? QStringLiteral("newBarber") : QStringLiteral("barber-") + barber.id);
    if (!isNew()) {
        setProperty("card", true);
        a11y::setRole(this, QAccessible::Grouping);
        setAccessibleName(barber.name);
    }
    auto *frameLayout = new QVBoxLayout(this);
    // The add card sits inside the expander's body and gets no padding of its own. Stored cards,
    // drawn as cards, get 20/18/20/20.
    frameLayout->setContentsMargins(isNew() ? 0 : 20, isNew() ? 0 : 18, isNew() ? 0 : 20, isNew() ? 0 : 20);
    auto *form = new Form(this);
    frameLayout->addWidget(form);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_error = new FormError(QString(), form);
    layout->addWidget(m_error);
    // saveBarber reads this hidden id to tell a new barber (empty) from an update of an existing
    // one.
    addHiddenValue(form, kId, m_id);

    m_name = new Field(kName, QStringLiteral("Nombre"), form);
    // Matches the 60-character limit parseStaffInput checks after trimming.
    m_name->input()->setMaxLength(60);
    m_name->input()->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_name->setText(barber.name);
    layout->addWidget(m_name);

    auto *daysBox = new QVBoxLayout;
    daysBox->setSpacing(6);
    daysBox->addWidget(theme::makeLabel(QStringLiteral("Días que trabaja"), "label", form));
    m_days = new ToggleGroup(QStringLiteral("Días que trabaja"), ToggleMode::Multiple, form);
    // The field name puts the toggle group's selected values, the weekday numbers as strings, into
    // the submitted data as the "days" list.
    m_days->setProperty(Form::kFieldName, kDays);
    for (const WeekdayToggle &day : kWeekdayToggles)
        m_days->addOption(QString::fromUtf16(day.label), QString::number(day.weekday));
    QStringList chosen;
    // Only the weekdays are read from every entry. The first entry's hours stand for all days,
    // since the rules store one schedule for every working day.
    for (const WeeklyHours &h : barber.weeklyHours)
        chosen.append(QString::number(h.weekday));
    m_days->setSelected(chosen);
    daysBox->addWidget(m_days);
    layout->addLayout(daysBox);

    auto *hours = new QHBoxLayout;
    hours->setSpacing(12);
    m_start = new TimeField(kStart, QStringLiteral("Entra"), form);
    m_end = new TimeField(kEnd, QStringLiteral("Sale"), form);
    m_start->setText(barber.weeklyHours.isEmpty() ? kDefaultStart : barber.weeklyHours.first().start);
    m_end->setText(barber.weeklyHours.isEmpty() ? kDefaultEnd : barber.weeklyHours.first().end);
    hours->addWidget(m_start, 1);
    hours->addWidget(m_end, 1);
    layout->addLayout(hours);

    // Only stored barbers get the "Recibe citas" box, so m_active stays null on the add card. Its
    // submissions lack kActive, which saveBarber treats as active because the id is empty.
    if (!isNew()) {
        m_active = new CheckBox(QStringLiteral("Recibe citas"), form);
        m_active->setProperty(Form::kFieldName, kActive);
        m_active->setChecked(barber.active);
        layout->addWidget(m_active);
    }

    m_saved = new StatusLine(QString(), StatusTone::Primary, this);
    layout->addWidget(m_saved);
    m_submit = new SubmitButton(isNew() ? QStringLiteral("Agregar") : QStringLiteral("Guardar"),
                                QStringLiteral("Guardando…"), ButtonVariant::Primary, form);
    layout->addWidget(m_submit);

    // Clearing the saved line as a new submit starts keeps an earlier "Guardado." from standing
    // beside a new attempt.
    connect(form, &Form::submittingChanged, m_saved, [this](bool submitting) {
        if (submitting)
            m_saved->setText(QString());
    });
    form->setAction<BarberResult>(
        QStringLiteral("saveBarber"), kSaveFailedShortText,
        [session = context.session(), clock = context.clock()](const FormData &fields) {
            return saveBarber(fields, session, clock());
        },
        m_error,
        [this](const BarberResult &result) {
            // Both hour fields are set on every result, including success, with an empty text when
            // the result names no error for them. Errors from an earlier attempt therefore do not
            // linger.
            m_start->setError(result.fieldErrors.start.value_or(QString()));
            m_end->setError(result.fieldErrors.end.value_or(QString()));
            if (!result.ok)
                return;
            // The add form keeps its days and hours for the next barber; its new card is the sign
            // that it was stored.
            if (isNew())
                m_name->setText(QString());
            else
                m_saved->setText(QStringLiteral("Guardado."));
        });
}

// Rebuilds from `barber` what a freshly filled card would show, using the constructor's defaults,
// and compares it with the form's current values. Days are sorted as strings on both sides, so
// order doesn't matter: selected {"5","1"} and hours for days 1 and 5 both become {"1","5"}. The
// active box is compared only on cards that have one.
bool BarberCard::shows(const Resource &barber) const
{
    QStringList days;
    for (const WeeklyHours &h : barber.weeklyHours)
        days.append(QString::number(h.weekday));
    const QString start = barber.weeklyHours.isEmpty() ? kDefaultStart : barber.weeklyHours.first().start;
    const QString end = barber.weeklyHours.isEmpty() ? kDefaultEnd : barber.weeklyHours.first().end;
    QStringList selected = m_days->selected();
    selected.sort();
    days.sort();
    return m_name->text() == barber.name && selected == days && m_start->text() == start && m_end->text() == end
        && (!m_active || m_active->isChecked() == barber.active);
}

// --- the screen -------------------------------------------------------------------------------

StaffScreen::StaffScreen(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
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
    // The add card starts with Monday to Saturday (1–6) at the default hours. Sunday (0) is left
    // off.
    for (int day = 1; day <= 6; ++day)
        fresh.weeklyHours.append(WeeklyHours{day, kDefaultStart, kDefaultEnd});
    m_addCard = new BarberCard(m_context, fresh, adder);
    adder->body()->addWidget(m_addCard);
    body->addWidget(adder);

    // Lists the owner's staff with the db and uid taken when the screen is built; follow() makes
    // it load again when the live staff query changes.
    m_loader = new AsyncLoader<QList<Resource>>(
        [db = m_context.db(), uid = m_context.uid()] { return listStaff(*db, uid); }, {}, this);
    // A barber added on another computer gets a card here as soon as the store tells.
    m_loader->follow(m_context.live(), QList<cloud::Query>{staffQuery(m_context.uid())});
    // Every loaded list goes through showStaff, and the page is Ready once data arrives. When the
    // list is empty only the add card shows.
    m_view->bind<QList<Resource>>(m_loader, [this](const QList<Resource> &staff) {
        showStaff(staff);
        return LoadView::Page::Ready;
    });
}

// Reads the cards in on-screen order from the layout, because m_cards is a hash with no order.
// Non-card items are skipped.
QList<BarberCard *> StaffScreen::cards() const
{
    QList<BarberCard *> list;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (auto *card = qobject_cast<BarberCard *>(m_cardsLayout->itemAt(i)->widget()))
            list.append(card);
    return list;
}

void StaffScreen::showStaff(const QList<Resource> &staff)
{
    // A card keeps its owner's edits across reloads: barbers new to the screen get a card, a
    // barber changed on another computer gets a fresh one unless the owner has begun changing
    // it here (their save then decides), and the cards follow the list's order.
    for (int i = 0; i < staff.size(); ++i) {
        BarberCard *card = m_cards.value(staff[i].id);
        // Case one: the stored barber changed, but the form already shows exactly the new state,
        // as after this card's own save. The card just takes it as its new shown state and is left
        // in place.
        if (card && card->shown() != staff[i] && card->shows(staff[i])) {
            card->adopt(staff[i]);
        } else if (card && card->shown() != staff[i] && card->shows(card->shown())) {
            // Remembers where focus was inside the old card, so focus can be put back on the
            // matching widget of the new card.
            const QString focus = focusedPath(card);
            auto *fresh = new BarberCard(m_context, staff[i], m_cardsLayout->parentWidget());
            m_cardsLayout->replaceWidget(card, fresh);
            // Deletion waits for the event loop. Hiding the card now keeps it off screen until
            // then.
            card->deleteLater();
            card->hide();
            card = fresh;
            m_cards.insert(staff[i].id, card);
            if (QWidget *target = focus.isEmpty() ? nullptr : findByPath(card, focus))
                target->setFocus(Qt::OtherFocusReason);
        }
        if (!card) {
            card = new BarberCard(m_context, staff[i], m_cardsLayout->parentWidget());
            m_cards.insert(staff[i].id, card);
        }
        // Removing and reinserting at position i puts each listed barber's card in list order. A
        // card already at i ends up where it was.
        m_cardsLayout->removeWidget(card);
        m_cardsLayout->insertWidget(i, card);
    }
}

} // namespace vorna
