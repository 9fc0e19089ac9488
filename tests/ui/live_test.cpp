// The workspace following changes made on another computer and on the booking page, in the real
// window against the emulators: the agenda and the detail show another client's booking, move,
// deposit and cancellation without a reload and without losing the owner's focus or typing; an
// online booking is announced and marked; signing out ends the stream.

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "host/mainwindow.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/cloud/listen.h"
#include "store/runtime.h"
#include "tests/testmain.h"
#include "ui/elements/expander.h"
#include "ui/elements/pill.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/agendaviews.h"
#include "ui/workspace/frame/onlinenotices.h"
#include "ui/workspace/staff/staffscreen.h"
#include "ui/elements/field.h"
#include "ui/elements/routes.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "workspacetest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vorna;
using testsupport::Owner;
using test::click;
using test::findByAccessibleName;
using test::kWait;
using test::nowInstant;
using test::tomorrow;

namespace {

// The owner signed in on the program's client, and another computer of the same owner.
struct Shop {
    // Members are initialised in declaration order, so owner must stay first: other is opened with
    // owner.uid, and station is then read or created through other. Changes made through other
    // stand in for a second computer.
    Owner owner = test::signedInOwner(QStringLiteral("vivo"), QStringLiteral("Barbería La Onda"));
    std::shared_ptr<cloud::Firestore> other = testsupport::ownerStore(owner.uid);
    Resource station = ensureAgendaResource(*other, owner.uid, nowInstant());

    // Books a 30-minute "Corte" for tomorrow at the given local time on station through the other
    // store. It returns the new id, which the tests use to find the card named "appointment-" plus
    // that id.
    QString book(const QString &name, const char *time, const QString &nationalId) const
    {
        const Customer customer{nationalId, name, QStringLiteral("+50761234567"), std::nullopt};
        const CreateAppointmentResult result =
            createAppointment(*other, owner.uid, customer, station, localTime(tomorrow(), QString::fromLatin1(time)), 30,
                              QStringLiteral("Corte"), std::nullopt, nowInstant());
        // A QVERIFY here would not compile, because its failure path is a plain return and this
        // function returns a QString. Throwing aborts the test instead.
        if (!result.ok)
            throw std::runtime_error("the seeded booking was refused");
        return result.id;
    }
};

// A card that exists but is hidden counts as absent, the same as no card at all. That is how the
// tests wait for a cancelled booking to leave the agenda.
AppointmentCard *card(QWidget *window, const QString &id)
{
    auto *c = window->findChild<AppointmentCard *>(QStringLiteral("appointment-") + id);
    return c && c->isVisibleTo(window) ? c : nullptr;
}

QString cardText(QWidget *window, const QString &id)
{
    // Returns an empty string while the card is missing, so startsWith and contains just stay
    // false inside a QTRY loop instead of dereferencing null.
    AppointmentCard *c = card(window, id);
    return c ? c->accessibleName() : QString();
}

AgendaScreen *agenda(QWidget *window)
{
    // Null until the workspace has built the agenda, which is why callers poll it.
    return window->findChild<AgendaScreen *>();
}

} // namespace

// QtTest runs initTestCase first, then each private slot in declaration order. Each test builds
// its own Shop, opens a real window, writes through the other store, and polls with kWait until
// the window shows the change.
class LiveWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The emulators are set up here, once, before any test signs in an owner or opens a store.
        WORKSPACE_REQUIRE_EMULATORS();
        QVERIFY(test::useWorkspaceEmulators());
        test::installTheme();
    }

    // Each change of another computer reaches the open agenda; the card the owner was on keeps
    // the focus through every redraw.
    void agendaFollowsAnotherComputer()
    {
        Shop shop;
        const QString first = shop.book(QStringLiteral("Ana Ríos"), "09:00", QStringLiteral("8-111-1111"));
        // The route's day is tomorrow() because book places every appointment on tomorrow.
        auto window = test::openWorkspace(QStringLiteral("/app/agenda/?dia=") + tomorrow());
        // The focus call below needs the card to exist; card returns null until then.
        QTRY_VERIFY_WITH_TIMEOUT(card(window.get(), first), kWait);
        // Focus is placed before any outside change so the later checks can show that each redraw
        // kept it.
        card(window.get(), first)->setFocus(Qt::TabFocusReason);

        const QString second = shop.book(QStringLiteral("Beto Paz"), "10:00", QStringLiteral("8-222-2222"));
        // The booking made at "10:00" is shown in twelve-hour form as "10:00 a. m." ahead of the
        // customer name.
        QTRY_VERIFY_WITH_TIMEOUT(cardText(window.get(), second).startsWith(QStringLiteral("10:00 a. m., Beto Paz")), kWait);
        // card is looked up again on every poll, so this also holds if the card was rebuilt under
        // the same object name. The cast gives QTRY_COMPARE two operands of the same type.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(card(window.get(), first)), kWait);

        QCOMPARE(moveAppointment(*shop.other, shop.owner.uid, second, shop.station,
                                 localTime(tomorrow(), QStringLiteral("11:30")))
                     .ok,
                 true);
        QTRY_VERIFY_WITH_TIMEOUT(cardText(window.get(), second).startsWith(QStringLiteral("11:30 a. m., Beto Paz")), kWait);

        // The amount is in cents: 1000 is shown on the card as "Abono $10.00".
        QVERIFY(recordDeposit(*shop.other, shop.owner.uid, second, 1000, nowInstant()).ok);
        QTRY_VERIFY_WITH_TIMEOUT(cardText(window.get(), second).contains(QStringLiteral("Abono $10.00")), kWait);

        QVERIFY(applyAppointmentEvent(*shop.other, shop.owner.uid, second, AppointmentEvent::Cancel, nowInstant()).ok);
        // Cancelling removes Beto's card, while Ana's card must survive and get its focus back.
        QTRY_VERIFY_WITH_TIMEOUT(!card(window.get(), second), kWait);
        QVERIFY(card(window.get(), first));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(card(window.get(), first)), kWait);
    }

    // The open detail follows a move made elsewhere while the owner types a deposit: the amount
    // typed and its focus stay; a cancellation elsewhere then shows as the status.
    void detailFollowsAnotherComputer()
    {
        Shop shop;
        const QString id = shop.book(QStringLiteral("Carla Mena"), "09:00", QStringLiteral("8-333-3333"));
        auto window = test::openWorkspace(QStringLiteral("/app/agenda/cita/?id=") + id);
        QWidget *summary = nullptr;
        // The assignment inside the condition keeps the summary once it is found, for use below.
        QTRY_VERIFY_WITH_TIMEOUT((summary = findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"))), kWait);
        auto *entry = summary->findChild<Expander *>(QStringLiteral("depositEntry"));
        QVERIFY(entry);
        // The entry is expanded first because a hidden line edit cannot take focus or receive
        // typed keys.
        entry->setExpanded(true);
        // A QPointer goes null if the move rebuilds the detail and deletes this field. That makes
        // the typed != amount check below meaningful without reading a dangling pointer.
        QPointer<QLineEdit> amount = entry->findChild<QLineEdit *>(QStringLiteral("amount"));
        QVERIFY(amount);
        amount->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), amount.data(), kWait);
        QTest::keyClicks(amount, QStringLiteral("12.50"));

        QVERIFY(moveAppointment(*shop.other, shop.owner.uid, id, shop.station, localTime(tomorrow(), QStringLiteral("14:00"))).ok);
        // A move to 14:00 with 30 minutes appears as "2:00 p. m. – 2:30 p. m.". Waiting on that
        // text proves the detail has redrawn.
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), QStringLiteral("Hora · 30 min: 2:00 p. m. – 2:30 p. m.")),
                                 kWait);
        // The summary is fetched again because the redraw may have replaced the widget held
        // earlier.
        summary = findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"));
        auto *typed = summary->findChild<QLineEdit *>(QStringLiteral("amount"));
        // A different line edit holding "12.50" and the focus shows that the rebuild carried the
        // owner's typing over.
        QVERIFY(typed && typed != amount);
        QCOMPARE(typed->text(), QStringLiteral("12.50"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(typed), kWait);

        QVERIFY(applyAppointmentEvent(*shop.other, shop.owner.uid, id, AppointmentEvent::Cancel, nowInstant()).ok);
        // The status is read from the last Pill in the summary, and the summary is looked up again
        // on each poll.
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"))
                                     && findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"))
                                            ->findChildren<Pill *>()
                                            .constLast()
                                            ->text()
                                            == QStringLiteral("Cancelada"),
                                 kWait);
    }

    // A booking made on the booking page is announced with its customer, day, time and barber,
    // marked as online in the agenda, and "Ver" opens it, marked there too.
    void onlineBookingIsAnnouncedAndMarked()
    {
        Shop shop;
        Resource tito;
        tito.name = QStringLiteral("Tito");
        tito.kind = QStringLiteral("person");
        // Seven entries, for days 0 to 6, each 08:00–20:00, so a 10:00 booking falls inside Tito's
        // hours whatever weekday tomorrow is.
        for (int day = 0; day <= 6; ++day)
            tito.weeklyHours.append(WeeklyHours{day, QStringLiteral("08:00"), QStringLiteral("20:00")});
        // The returned id is stored so booking.resource below refers to the saved resource.
        tito.id = saveResource(*shop.other, shop.owner.uid, tito, nowInstant());
        auto window = test::openWorkspace(QStringLiteral("/app/agenda/?dia=") + tomorrow());
        QTRY_VERIFY_WITH_TIMEOUT(agenda(window.get()) && agenda(window.get())->isVisible(), kWait);
        // The booking is written only after the stream is connected, so it reaches the open window
        // as a live change.
        QTRY_VERIFY_WITH_TIMEOUT(getCloud().live->isConnected(), kWait);

        OnlineBooking booking;
        booking.customer = Customer{QStringLiteral("8-444-4444"), QStringLiteral("María Peña"),
                                    QStringLiteral("+50762223333"), std::nullopt};
        booking.resource = tito;
        booking.startsAt = localTime(tomorrow(), QStringLiteral("10:00"));
        booking.durationMinutes = 30;
        booking.description = QStringLiteral("Corte");
        // Written as the booking service writes it.
        const OnlineBookingResult result = bookOnline(*testsupport::adminStore(), shop.owner.uid, booking, 3, nowInstant());
        // An empty refusal means the booking was accepted and result.id holds its id.
        QVERIFY(!result.refusal);

        auto *notices = window->findChild<OnlineNotices *>();
        QVERIFY(notices);
        QTRY_COMPARE_WITH_TIMEOUT(notices->notices().size(), qsizetype(1), kWait);
        OnlineNotice *notice = notices->notices().constFirst();
        // section with " de " keeps the text before its first occurrence, and a label without it
        // is kept whole. The announcement is expected to carry that shortened day.
        const QString day = dayLabel(tomorrow()).section(QStringLiteral(" de "), 0, 0);
        QCOMPARE(notice->accessibleName(),
                 QStringLiteral("Nueva reserva en línea: María Peña · ") + day + QStringLiteral(", 10:00 a. m. con Tito"));
        QVERIFY(notice->isVisibleTo(window.get()));

        QTRY_VERIFY_WITH_TIMEOUT(cardText(window.get(), result.id).contains(QStringLiteral("En línea")), kWait);

        click(notice->findChild<QPushButton *>(QStringLiteral("noticeView")));
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita")), kWait);
        QWidget *summary = findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"));
        // Every pill text is collected so a failure message lists what the summary did show.
        QStringList pills;
        for (Pill *pill : summary->findChildren<Pill *>())
            pills << pill->text();
        QVERIFY2(pills.contains(QStringLiteral("En línea")), qPrintable(pills.join(u',')));
        // Opening the booking through "Ver" clears its notice.
        QTRY_VERIFY_WITH_TIMEOUT(notices->notices().isEmpty(), kWait);

        // The same booking changed later is not announced again.
        QVERIFY(recordDeposit(*shop.other, shop.owner.uid, result.id, 500, nowInstant()).ok);
        // The deposit entry leaves the detail once the recorded deposit arrives. Waiting for that
        // makes the notices check below run after the later change has been received.
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"))
                                     && !findByAccessibleName(window.get(), QStringLiteral("Resumen de la cita"))
                                             ->findChild<Expander *>(QStringLiteral("depositEntry")),
                                 kWait);
        QVERIFY(notices->notices().isEmpty());
    }

    // A barber changed on another computer: an untouched card shows the change, a card the owner
    // has begun editing keeps the owner's text, and the owner's own save is not undone.
    void barberCardsFollowAnotherComputer()
    {
        Shop shop;
        // Saves an active person working on day 1 from 09:00 to 18:00 and returns it with its
        // stored id.
        auto barber = [&](const QString &name) {
            Resource r;
            r.name = name;
            r.kind = QStringLiteral("person");
            r.active = true;
            r.weeklyHours.append(WeeklyHours{1, QStringLiteral("09:00"), QStringLiteral("18:00")});
            r.id = saveResource(*shop.other, shop.owner.uid, r, nowInstant());
            return r;
        };
        Resource tito = barber(QStringLiteral("Tito"));
        Resource beto = barber(QStringLiteral("Beto"));
        auto window = test::openWorkspace(routes::kStaff);
        StaffScreen *screen = nullptr;
        // Beto's card is waited for because the typing below goes into its name field.
        QTRY_VERIFY_WITH_TIMEOUT((screen = window->findChild<StaffScreen *>()) && screen->card(beto.id), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(getCloud().live->isConnected(), kWait);

        QLineEdit *betoName = screen->card(beto.id)->nameField()->input();
        betoName->setFocus();
        // Typed after the existing "Beto", this gives the "Beto Ruiz" checked below.
        QTest::keyClicks(betoName, QStringLiteral(" Ruiz"));

        tito.name = QStringLiteral("Tito Gómez");
        tito.weeklyHours = {WeeklyHours{2, QStringLiteral("10:00"), QStringLiteral("19:00")}};
        beto.name = QStringLiteral("Alberto");
        saveResource(*shop.other, shop.owner.uid, tito, nowInstant());
        // Both cards are changed elsewhere, but only Tito's is untouched. Beto's renaming to
        // "Alberto" must not replace the owner's typing.
        saveResource(*shop.other, shop.owner.uid, beto, nowInstant());

        QTRY_COMPARE_WITH_TIMEOUT(screen->card(tito.id)->nameField()->text(), QStringLiteral("Tito Gómez"), kWait);
        // Tito's hours were replaced by a single day 2 from 10:00, so only "2" is selected and the
        // start reads "10:00".
        QCOMPARE(screen->card(tito.id)->days()->selected(), QStringList{QStringLiteral("2")});
        QCOMPARE(screen->card(tito.id)->startField()->text(), QStringLiteral("10:00"));
        QCOMPARE(screen->card(beto.id)->nameField()->text(), QStringLiteral("Beto Ruiz"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->card(beto.id)->nameField()->input()));

        // The owner's save stands; a later change elsewhere reaches the saved card again.
        BarberCard *saved = screen->card(beto.id);
        click(saved->submitButton());
        QTRY_COMPARE_WITH_TIMEOUT(saved->savedStatus()->text(), QStringLiteral("Guardado."), kWait);
        // The stored name becomes "Beto Ruiz", so the outside "Alberto" did not win over the
        // owner's save.
        QTRY_COMPARE_WITH_TIMEOUT(getResource(*shop.other, shop.owner.uid, beto.id)->name, QStringLiteral("Beto Ruiz"), kWait);
        Resource stored = *getResource(*shop.other, shop.owner.uid, beto.id);
        // Once the card shows exactly the stored record, it no longer holds unsaved edits, so the
        // next outside change may reach it.
        QTRY_COMPARE_WITH_TIMEOUT(screen->card(beto.id)->shown(), stored, kWait);
        stored.name = QStringLiteral("Beto R.");
        saveResource(*shop.other, shop.owner.uid, stored, nowInstant());
        QTRY_COMPARE_WITH_TIMEOUT(screen->card(beto.id)->nameField()->text(), QStringLiteral("Beto R."), kWait);
    }

    // Signing out ends every subscription and closes the stream.
    void signingOutEndsTheStream()
    {
        Shop shop;
        auto window = test::openWorkspace(QStringLiteral("/app/agenda/?dia=") + tomorrow());
        QTRY_VERIFY_WITH_TIMEOUT(agenda(window.get()), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(getCloud().live->isConnected(), kWait);
        // Signing out must both close the live stream and send the window to the sign-in route.
        getCloud().auth->signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!getCloud().live->isConnected(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(window->router().current().route, QStringLiteral("/ingresar/"), kWait);
    }
};

// The moc include after this is needed because LiveWorkspaceTest declares Q_OBJECT inside this
// .cpp file.
VORNA_TEST_MAIN(LiveWorkspaceTest)
#include "live_test.moc"
