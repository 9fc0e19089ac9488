// The day's tools in the real window against the emulators: the reminders of tomorrow sent one
// after another (the chat opened through the system's URL handler, the mark seen by a second
// client), the walk-in booked from "¿Quién está libre?", and the national holidays closed from
// the settings one by one and all at once.

#include "domain/businesstime.h"
#include "domain/holidays.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "testsupport/emulator.h"
#include "tests/testmain.h"
#include "ui/elements/field.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/pill.h"
#include "ui/elements/routes.h"
#include "ui/workspace/agenda/freenowscreen.h"
#include "ui/workspace/agenda/remindersscreen.h"
#include "ui/workspace/appointment/appointmentactions.h"
#include "workspacetest.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

using namespace vorna;
using test::click;
using test::findByAccessibleName;
using test::findByText;
using test::kWait;
using test::nowInstant;
using test::submitButton;
using test::tomorrow;

namespace {

// What the system's URL handler was asked to open; no browser is started.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Registering this object as the https handler sends every QDesktopServices::openUrl call for
    // an https link to the "open" slot, named here as a string. The destructor unsets the handler
    // so later cases get the default behaviour back.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Each URL handed over, in call order and fully encoded, so it can be compared as text with
    // what appointmentReminderLink builds.
    QStringList urls;

public slots:
    void open(const QUrl &url) { urls.append(url.toString(QUrl::FullyEncoded)); }
};

// Seeds a customer straight into the owner's store and reads it back by the national id the create
// call returned. It throws instead of using QVERIFY so it can sit inside the bookVisit arguments
// and still stop the case.
Customer customer(const testsupport::Owner &owner, const QString &name, const QString &phone, const QString &id)
{
    const CreateCustomerResult made = createCustomer(*owner.db, owner.uid, name, phone, id, nowInstant());
    if (!made.ok)
        throw std::runtime_error("the seeded customer was refused");
    return *getCustomer(*owner.db, owner.uid, made.nationalId);
}

// Books a 30-minute "Corte" tomorrow at `time` on the default station and returns the appointment
// id, the same id the reminders screen reports as currentId.
QString bookVisit(const testsupport::Owner &owner, const Customer &who, const char *time)
{
    const CreateAppointmentResult made = createAppointment(*owner.db, owner.uid, who, defaultStation(),
                                                           localTime(tomorrow(), QString::fromLatin1(time)), 30,
                                                           QStringLiteral("Corte"), std::nullopt, nowInstant());
    if (!made.ok)
        throw std::runtime_error("the seeded booking was refused");
    return made.id;
}

template <typename T>
T *screenOf(QWidget *window)
{
    // Null while the screen is not built yet, so the lookup can sit inside a QTRY condition and be
    // retried.
    const QList<T *> found = window->findChildren<T *>();
    return found.isEmpty() ? nullptr : found.first();
}

// The submit button inside the widget announced as `name`.
SubmitButton *buttonIn(QWidget *window, const QString &name)
{
    // Null when no widget carries the name or it holds no SubmitButton; the holiday case reads
    // null as "this row is already closed".
    QWidget *holder = findByAccessibleName(window, name);
    return holder ? holder->findChild<SubmitButton *>() : nullptr;
}

// The visible button reading `label`, once the screen has put it up (rows built again are shown
// by the event loop).
QWidget *shownButton(QWidget *window, const QString &label)
{
    QWidget *found = nullptr;
    // A SubmitButton is matched on label() and not text(), because a pending SubmitButton shows
    // its pending text instead. When several buttons match, the last one found is kept.
    test::waitFor([&] {
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            const auto *submit = qobject_cast<SubmitButton *>(b);
            // isVisibleTo skips hidden buttons, such as those of rows about to be built again.
            if (b->isVisibleTo(window) && (submit ? submit->label() : b->text()) == label)
                found = b;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

class DayToolsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WORKSPACE_REQUIRE_EMULATORS();
        QVERIFY(test::useWorkspaceEmulators());
        test::installTheme();
    }
    // Waits for the work queued on ioPool so none of it outlives the test object.
    void cleanupTestCase() { ioPool().waitForDone(); }

    void remindersOneAfterAnother()
    {
        // Each case signs in its own owner under a different name from the other cases.
        const auto owner = test::signedInOwner(QStringLiteral("recordar"), QStringLiteral("Barbería Ñandú"));
        ensureAgendaResource(*owner.db, owner.uid, nowInstant());
        // Three visits tomorrow at 9:00, 10:00 and 11:00. The screen opens on Beto, the earliest
        // one not yet reminded.
        const QString beto = bookVisit(owner, customer(owner, "Beto Ríos", "6222-3333", "8-222-333"), "09:00");
        const QString ana = bookVisit(owner, customer(owner, "Ana Pérez", "6123-4567", "8-123-4567"), "10:00");
        const QString carla = bookVisit(owner, customer(owner, "Carla Díaz", "6333-4444", "8-333-444"), "11:00");
        // A walk-in at 10:30 with no customer and no mobile. It is not counted in the "de 3"
        // totals.
        QVERIFY(bookWalkIn(*owner.db, owner.uid, std::nullopt, QString(), defaultStation(),
                           localTime(tomorrow(), "10:30"), 30, "Corte", nowInstant())
                    .ok);
        // Carla is reminded beforehand, so the screen starts at "1 de 3 recordadas".
        QVERIFY(markReminderSent(*owner.db, owner.uid, carla, nowInstant()).ok);

        // Installed before the window opens, so the first send is already caught.
        OpenedUrls opened;
        const auto window = test::openWorkspace(routes::kReminders);
        RemindersScreen *screen = nullptr;
        // The assignment inside the condition keeps the pointer for later checks. It is retried
        // until the screen exists and has settled on Beto.
        QTRY_VERIFY_WITH_TIMEOUT((screen = screenOf<RemindersScreen>(window.get())) && screen->currentId() == beto, kWait);
        QCOMPARE(screen->day(), tomorrow());
        // The walk-in has no mobile to write to: listed apart.
        QWidget *apart = findByAccessibleName(window.get(), QStringLiteral("Sin celular válido"));
        QVERIFY(apart);
        QVERIFY(findByText(apart, QStringLiteral("Cliente de paso")));
        QVERIFY(findByText(window.get(), QStringLiteral("1 de 3 recordadas")));

        // Sending opens the chat the appointment detail opens and marks the appointment.
        click(shownButton(window.get(), QStringLiteral("Enviar por WhatsApp")));
        // Exactly one URL opened, and no browser started.
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, kWait);
        const Appointment sent = *getAppointment(*owner.db, owner.uid, beto);
        // The link must equal what the detail builds from the same stored appointment: the mobile
        // 6222-3333 becomes +50762223333, followed by the business name.
        QCOMPARE(opened.urls[0], appointmentReminderLink(sent, "+50762223333", "Barbería Ñandú", {}));
        QVERIFY(opened.urls[0].startsWith("https://wa.me/50762223333?text=%C2%A1Hola%2C%20Beto%21"));
        // A second store for the same owner reads the mark independently of owner.db, which shows
        // it was written to the emulator.
        const auto second = testsupport::ownerStore(owner.uid);
        QTRY_VERIFY_WITH_TIMEOUT(getAppointment(*second, owner.uid, beto)->reminderSentAt.has_value(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("2 de 3 recordadas")), kWait);
        // Sending marks the appointment but does not move to the next one.
        QCOMPARE(screen->currentId(), beto);

        // "Siguiente" goes to Ana; past her only Carla and Beto, both reminded: Ana stays.
        click(shownButton(window.get(), QStringLiteral("Siguiente")));
        // From Beto the next one not reminded is Ana (10:00).
        QCOMPARE(screen->currentId(), ana);
        click(shownButton(window.get(), QStringLiteral("Siguiente")));
        // Past Ana there are only Carla and Beto, both reminded, so a second "Siguiente" leaves
        // Ana current.
        QCOMPARE(screen->currentId(), ana);
        click(shownButton(window.get(), QStringLiteral("Enviar por WhatsApp")));
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("3 de 3 recordadas")), kWait);
        // The second send opened one more URL.
        QCOMPARE(opened.urls.size(), 2);
        click(shownButton(window.get(), QStringLiteral("Siguiente")));
        // With all three reminded, "Siguiente" leaves no current appointment.
        QCOMPARE(screen->currentId(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Listo: ya recordaste todas las citas de ese día.")),
                                 kWait);

        // The agenda marks the reminded appointments, not the walk-in's.
        window->router().push(routes::agendaDay(tomorrow()));
        // Counts the visible "Recordado" pills. The expected 3 are Beto, Ana and Carla (marked
        // beforehand); the walk-in gets none.
        const auto marks = [&] {
            int n = 0;
            for (Pill *pill : window->findChildren<Pill *>())
                n += pill->isVisibleTo(window.get()) && pill->text() == QStringLiteral("Recordado") ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(marks(), 3, kWait);
    }

    void walkInFromWhoIsFree()
    {
        const auto owner = test::signedInOwner(QStringLiteral("depaso"), QStringLiteral("Barbería Ñandú"));
        ensureAgendaResource(*owner.db, owner.uid, nowInstant());
        const QString today = todayKey(nowInstant());
        // Pins the window's clock at 10:05 today, so "free now" and the walk-in's start come from
        // that time and not from the wall clock.
        test::PinnedClock clock(localTime(today, "10:05"));
        const auto window = test::openWorkspace(routes::kFreeNow, {1280, 820}, clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Libre ahora, hasta las 9:00 p. m.")), kWait);
        // The button's accessible name carries the 45-minute length the screen offers.
        click(findByAccessibleName(window.get(), QStringLiteral("Atender ahora 45 min con Agenda")));
        FreeNowScreen *screen = screenOf<FreeNowScreen>(window.get());
        QVERIFY(screen && screen->walkInDialog() && screen->walkInDialog()->isOpen());

        // Someone unknown by cédula is refused; left empty it is a walk-in.
        auto *who = screen->walkInDialog()->findChildren<Field *>().first();
        who->input()->setText(QStringLiteral("8-999-999"));
        // A cédula no customer has is refused with a field error, and nothing is booked.
        click(submitButton(window.get(), QStringLiteral("Atender ahora")));
        QTRY_COMPARE_WITH_TIMEOUT(who->error(),
                                  QStringLiteral("No encontramos a ese cliente. Déjalo vacío para atenderlo como cliente de paso."),
                                  kWait);
        who->input()->clear();
        click(submitButton(window.get(), QStringLiteral("Atender ahora")));
        // A successful walk-in leaves the router on the agenda.
        QTRY_COMPARE_WITH_TIMEOUT(window->router().history().last(), routes::kAgenda, kWait);

        const QList<Appointment> booked = listAppointments(*owner.db, owner.uid, dayRange(today));
        QCOMPARE(booked.size(), 1);
        // With the clock at 10:05 the visit starts at 10:15 and ends 45 minutes later, at 11:00,
        // matching the length named on the button.
        QCOMPARE(booked[0].startsAt, localTime(today, "10:15"));
        QCOMPARE(booked[0].endsAt, localTime(today, "11:00"));
        // The walk-in uses the fixed walkInCustomerId; no customer record is created, as the empty
        // list below shows.
        QCOMPARE(booked[0].customerId, QString::fromLatin1(walkInCustomerId));
        QCOMPARE(booked[0].customerName, QStringLiteral("Cliente de paso"));
        QCOMPARE(booked[0].description, QStringLiteral("Atención sin cita"));
        QVERIFY(listCustomers(*owner.db, owner.uid).isEmpty());
    }

    void holidaysClosedOneAndAll()
    {
        const auto owner = test::signedInOwner(QStringLiteral("feriado"), QStringLiteral("Barbería Ñandú"));
        ensureAgendaResource(*owner.db, owner.uid, nowInstant());
        // The clock is pinned on 2026-12-14, before 21 and 25 December and the February Carnival
        // Monday, so all three are listed as coming.
        test::PinnedClock clock(localTime("2026-12-14", "10:00"));
        const auto window = test::openWorkspace(routes::kSettings, {1280, 820}, clock.clock());
        const QString christmas = QStringLiteral("Navidad, Viernes 25 de diciembre");
        // An open holiday row holds a submit button; once closed, the row shows a Pill in its
        // place.
        QTRY_VERIFY_WITH_TIMEOUT(buttonIn(window.get(), christmas), kWait);
        click(buttonIn(window.get(), christmas));
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), christmas)
                                     && findByAccessibleName(window.get(), christmas)->findChild<Pill *>(),
                                 kWait);
        QVERIFY(!buttonIn(window.get(), christmas));
        // The agenda's closures over the year from the pinned day. They are read again on each
        // call so the QTRY below sees new ones.
        const auto closures = [&] {
            return listTimeOff(*owner.db, owner.uid, {localTime("2026-12-14", "00:00"), localTime("2027-12-14", "00:00")},
                               QStringLiteral("agenda"));
        };
        QCOMPARE(closures().size(), 1);
        // Christmas is closed for the whole day, from midnight to the next midnight.
        QCOMPARE(closures()[0].startsAt, localTime("2026-12-25", "00:00"));
        QCOMPARE(closures()[0].endsAt, localTime("2026-12-26", "00:00"));
        QCOMPARE(closures()[0].reason, std::optional<QString>(QStringLiteral("Navidad")));

        // "Cerrar todos" closes every holiday of the law still open; Carnival Monday stays open.
        click(submitButton(window.get(), QStringLiteral("Cerrar todos")));
        // The expected count is every National holiday from the pinned day. Christmas, already
        // closed, is among them, so the equality also rules out a second Christmas closure.
        int national = 0;
        for (const Holiday &h : comingHolidays("2026-12-14"))
            national += h.kind == HolidayKind::National ? 1 : 0;
        QTRY_COMPARE_WITH_TIMEOUT(closures().size(), national, kWait);
        // Shown again: every row of the law closed, Carnival Monday still offered.
        const QString duelo = QStringLiteral("Día de Duelo Nacional, Lunes 21 de diciembre");
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window.get(), duelo)
                                     && findByAccessibleName(window.get(), duelo)->findChild<Pill *>(),
                                 kWait);
        QVERIFY(buttonIn(window.get(), QStringLiteral("Lunes de Carnaval, Lunes 8 de febrero")));
        QVERIFY(!submitButton(window.get(), QStringLiteral("Cerrar todos")));
    }
};

VORNA_TEST_MAIN(DayToolsTest)
#include "daytools_test.moc"
