/*
 * Screen of who is free now: one card per offer, with a button for each walk-in length that fits.
 * An AsyncLoader reads FreeNow with the context's clock and reloads when today's agenda queries
 * change live. Each load builds a new list that replaces the last one. A length button opens a
 * modal form submitted through submitWalkIn; its result writes field errors back onto the fields,
 * and a taken slot reloads the offers. m_dialog holds the one dialog opened last.
 */
#include "ui/workspace/agenda/freenowscreen.h"

#include "domain/businesstime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorna {

using namespace walkinfields;

FreeNowScreen::FreeNowScreen(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("freeNow"));
    auto *header = new PageHeader(routes::kAgenda, QStringLiteral("¿Quién está libre?"), QStringLiteral("Volver a la agenda"));
    const ScreenPage page = buildScreenPage(this, theme::kFormMaxWidth, {24, 16}, header);
    m_view = page.view;
    QVBoxLayout *body = page.body();
    body->setSpacing(12);
    m_now = styledText(QString(), "smallStrong", page.inner(), "muted");
    body->addWidget(m_now);
    m_slot = new QVBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_slot);

    // The lambda captures the database, uid and clock by value rather than the screen, and reads
    // the clock each time it loads.
    m_loader = new AsyncLoader<FreeNow>(
        [db = m_context.db(), uid = m_context.uid(), clock = m_context.clock()] { return loadFreeNow(db, uid, clock()); },
        {}, this);
    // Who is free changes with every booking, here, on another computer or on the booking page.
    m_loader->follow(m_context.live(), agendaDayQueries(m_context.uid(), todayKey(m_context.now())));
    m_view->bind<FreeNow>(m_loader, [this](const FreeNow &data) { return render(data); });
}

FreeNowScreen::~FreeNowScreen()
{
    // The dialog belongs to the window; it goes with the screen that opened it. Later: its form
    // may be the one whose answer is leading away from this screen.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

ModalDialog *FreeNowScreen::walkInDialog() const
{
    return m_dialog;
}

LoadView::Page FreeNowScreen::render(const FreeNow &data)
{
    // Offers are worked out from the time at render, not the time the data was read.
    const Instant now = m_context.now();
    m_now->setText(QStringLiteral("Hoy, %1 · son las %2").arg(dayLabel(data.day), timeLabel(now)));
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const FreeNowOffer &offer : freeNowOffers(data, now))
        layout->addWidget(buildOffer(offer, list));
    // The old list is hidden at once and deleted later, so old and new never show together.
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = list;
    m_slot->addWidget(m_list);
    return LoadView::Page::Ready;
}

QWidget *FreeNowScreen::buildOffer(const FreeNowOffer &offer, QWidget *parent)
{
    QFrame *frame = card(parent, {20, 18, 20, 18}, 8);
    const QString free = freeNowText(offer);
    // The card's accessible name joins the barber and the free text, so one announcement says
    // both.
    frame->setAccessibleName(offer.resource.name + QStringLiteral(": ") + free);
    auto *name = styledText(offer.resource.name, "cardTitle", frame);
    a11y::setRole(name, QAccessible::Heading);
    cardColumn(frame)->addWidget(name);
    cardColumn(frame)->addWidget(styledText(free, "small", frame, offer.startsNow ? "primary" : "muted"));
    // When no length fits, the card shows only the name and the free text, without buttons.
    if (offer.walkInMinutes.isEmpty())
        return frame;

    cardColumn(frame)->addSpacing(4);
    cardColumn(frame)->addWidget(
        styledText(QStringLiteral("Atender ahora, desde las ") + timeLabel(offer.start), "label", frame));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (int minutes : offer.walkInMinutes) {
        auto *button = new QPushButton(durationLabel(minutes), frame);
        button->setProperty(theme::kVariant, QStringLiteral("secondary"));
        button->setMinimumHeight(theme::kControlHeight);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(QStringLiteral("Atender ahora %1 con %2").arg(durationLabel(minutes), offer.resource.name));
        // The offer is captured by value, so the button keeps its own copy while the list is
        // rebuilt.
        connect(button, &QPushButton::clicked, this, [this, offer, minutes] { openWalkIn(offer, minutes); });
        buttons->addWidget(button, 1);
    }
    // Fewer lengths keep the width of three.
    for (qsizetype i = offer.walkInMinutes.size(); i < qsizetype(walkInDurations.size()); ++i)
        buttons->addStretch(1);
    cardColumn(frame)->addLayout(buttons);
    return frame;
}

ModalDialog *FreeNowScreen::openWalkIn(const FreeNowOffer &offer, int minutes)
{
    // Any earlier dialog is closed before a new one replaces it in m_dialog.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    auto *dialog = new ModalDialog(QStringLiteral("Atender ahora"), this);
    m_dialog = dialog;
    dialog->setSubtitle(QStringLiteral("%1 · %2 a %3 (%4)")
                            .arg(offer.resource.name, timeLabel(offer.start),
                                 timeLabel(offer.start.plusMinutes(minutes)), durationLabel(minutes)));
    // A closed dialog deletes itself.
    connect(dialog, &ModalDialog::closed, dialog, &QObject::deleteLater);

    auto [form, layout, banner, unused] = makeForm(dialog, QStringLiteral("Atender ahora"), 14, false);
    // These hidden values carry the chosen offer; submitWalkIn reads them and checks them again.
    addHiddenValue(form, kResourceId, offer.resource.id);
    addHiddenValue(form, kMinutes, QString::number(minutes));
    auto *who = new Field(kWho, QStringLiteral("Cédula o celular (opcional)"), form);
    who->setHint(QStringLiteral("Si ya es cliente. Déjalo vacío para un cliente de paso."));
    who->input()->setMaxLength(30);
    auto *name = new Field(kName, QStringLiteral("Nombre (opcional)"), form);
    name->setPlaceholder(QStringLiteral("Cliente de paso"));
    // 60 matches the name limit submitWalkIn enforces.
    name->input()->setMaxLength(60);
    auto *work = new Field(kDescription, QStringLiteral("Qué se hace (opcional)"), form);
    work->setPlaceholder(QStringLiteral("Atención sin cita"));
    work->input()->setMaxLength(500);
    layout->addWidget(who);
    layout->addWidget(name);
    layout->addWidget(work);
    layout->addWidget(new SubmitButton(QStringLiteral("Atender ahora"), QStringLiteral("Guardando…"),
                                       ButtonVariant::Primary, form));
    dialog->body()->addWidget(form);
    // The action captures the session and clock rather than the screen. The start is rounded from
    // the clock at submission, which may be a later quarter than the one in the subtitle.
    form->setAction<WalkInResult>(
        QStringLiteral("bookWalkIn"), kSaveFailedText,
        [session = m_context.session(), clock = m_context.clock()](const FormData &values) {
            return submitWalkIn(values, session, clock());
        },
        banner, [this, who, name, work](const WalkInResult &result) {
            // An absent error clears the field by setting an empty string. who gets its hint back
            // once its error is gone.
            who->setError(result.fieldErrors.who.value_or(QString()));
            if (!result.fieldErrors.who)
                who->setHint(QStringLiteral("Si ya es cliente. Déjalo vacío para un cliente de paso."));
            name->setError(result.fieldErrors.name.value_or(QString()));
            work->setError(result.fieldErrors.description.value_or(QString()));
            // The offers behind the dialog are read again; the owner picks another length.
            if (result.slotTaken)
                m_loader->reload();
        });
    dialog->ensurePolished();
    dialog->open();
    return dialog;
}

} // namespace vorna
