// The public booking page in the real window against the real booking service and the
// emulators: booking from the schedule and from a chat proposal, the refusals a customer can
// meet, the pages for a missing business and a failed load, a day nobody works, the chat's
// 30-turn window, the layouts, and a race with the front desk for one quarter hour.

#include "bookingpagetest.h"
#include "tests/testmain.h"

#include "store/appointmentops.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"
#include "ui/elements/tabbar.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <condition_variable>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorna;
using namespace vorna::test;
using booking::BookingPage;

namespace {

// A local port that nothing listens on.
int closedPort()
{
    // Binds a socket to port 0 on the loopback address so the system picks a free port, reads that
    // port back with getsockname, then closes the socket so nothing is left listening there. If
    // bind or getsockname fails, the result stays 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Returns the text of the first label, in findChildren order, that is visible within the page and
// not empty, or an empty string when there is none; the loading, not-found and failed states are
// read through it.
QString messageOf(BookingPage *page)
{
    // The one label shown in place of the page.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // isVisibleTo(page) judges visibility only up to the page, so labels hidden inside the
        // page are skipped whatever the page's own window is doing.
        if (label->isVisibleTo(page) && !label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// Collects every visible label under root whose text equals the given text exactly; the chat tests
// count these to see how many bubbles show a message.
QList<QWidget *> bubblesWithText(QWidget *root, const QString &text)
{
    QList<QWidget *> out;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Exact equality matters: "mensaje 1" does not match the bubble "mensaje 16", so counting
        // "mensaje 1" after it is dropped gives 0 even while "mensaje 16" is still shown.
        if (label->isVisibleTo(root) && label->text() == text)
            out << label;
    }
    return out;
}

// The page's way to the service, holding the requests whose address holds a given text (the
// day requests for one day: "dia=2025-03-11") until the test lets them through.
class DayHoldingTransport : public cloud::HttpTransport {
public:
    // Arms the hold for one address fragment and clears any earlier release; only one fragment is
    // held at a time, and a new call replaces the old one.
    void hold(const QString &addressPart)
    {
        std::lock_guard lock(m_mutex);
        m_held = addressPart;
        m_released = false;
    }
    // The flag is set under the lock and the waiters are woken after it is dropped; because the
    // wait checks the flag, a release that comes before the matching request arrives still lets
    // that request pass without blocking.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    // A request whose URL contains the held fragment blocks its calling thread until release;
    // every other request goes straight through. Clearing the fragment afterwards means that after
    // a release a later request for the same fragment is not held.
    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        {
            std::unique_lock lock(m_mutex);
            if (!m_held.isEmpty() && request.url.contains(m_held)) {
                m_changed.wait(lock, [this] { return m_released; });
                m_held.clear();
            }
        }
        // The real request is sent after the lock is released, so a slow reply never keeps other
        // requests from reaching the check above.
        return m_inner->send(request);
    }

private:
    // Every request that passes the hold goes on to a curl transport made for this instance.
    std::shared_ptr<cloud::HttpTransport> m_inner = cloud::makeCurlTransport();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    bool m_released = false;
};

} // namespace

// QtTest runs each private slot below as a test function, with initTestCase once before them all
// and init and cleanup around each one, so every test gets a booking service of its own.
class BookingPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingOrSwitchedOffPage();
    void failedLoad();
    void bookFromTheGrid();
    void servicesThatDoNotFit();
    void refusalsInTheForm();
    void dayNobodyWorks();
    void followsTheDayAskedLast();
    void quickReplies();
    void bookFromAChatProposal();
    void chatKeepsTheLastThirtyTurns();
    void tabsOnNarrowWindows();
    void raceWithTheFrontDesk();

private:
    // Address of the current test's booking service; valid only between init and cleanup.
    QString base() const { return m_service->baseUrl().toString(); }
    std::unique_ptr<testsupport::BookingService> m_service;
    // Counts the customers handed out through customer(n); it is never reset and each booking
    // increments it first, so no two bookings in this file use the same customer.
    int m_customers = 0;
};

void BookingPageTest::initTestCase()
{
    BOOKING_REQUIRE_EMULATORS();
    // The window's sign-in watch starts with it: on the emulators, kept in memory, never in the
    // OS keychain. The booking page itself needs no sign-in.
    qputenv("NEXT_PUBLIC_FIREBASE_EMULATOR", "1");
    // The project id for the emulators is taken from VORNA_PROJECT_ID in the test's environment.
    qputenv("NEXT_PUBLIC_FIREBASE_PROJECT_ID", qgetenv("VORNA_PROJECT_ID"));
    useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>());
    installTheme();
}

void BookingPageTest::init()
{
    // A service of its own per test, so that the per-address limits on chat messages and
    // bookings count only that test's requests; the day cache is off so every day shown is read
    // fresh.
    m_service = std::make_unique<testsupport::BookingService>(QMap<QString, QString>{{"VORNA_DAY_CACHE_MS", "0"}});
}

void BookingPageTest::cleanup()
{
    // QtTest calls cleanup even after a failed test, so a failing test never leaves its service
    // running into the next one.
    m_service.reset();
}

void BookingPageTest::missingOrSwitchedOffPage()
{
    // The false third argument gives a shop whose page this test expects to be reported as not
    // found.
    const Shop off = openShop({{QStringLiteral("Ana"), allWeek()}}, {}, false);
    // Until the first answer the page says it is loading.
    {
        // A transport that holds the first business request, so the page can be seen in its
        // loading state before any answer comes back.
        auto transport = std::make_shared<DayHoldingTransport>();
        transport->hold(QStringLiteral("/api/negocio"));
        // Built directly with its own client rather than through openPage, so the transport above
        // is the one the page uses.
        BookingPage page(off.slug, booking::BookingClient(base(), transport));
        page.show();
        // Both checks run before release, so they cannot race with the answer.
        QCOMPARE(messageOf(&page), QStringLiteral("Cargando…"));
        QCOMPARE(page.state(), BookingPage::State::Loading);
        transport->release();
        QVERIFY(settled(&page));
        // Once the held answer arrives, the switched-off shop reads as not found.
        QCOMPARE(page.state(), BookingPage::State::NotFound);
    }
    // An unknown slug, an empty one and the switched-off shop's slug must all end in the same
    // not-found text, with no chat panel built.
    for (const QString &slug : {QStringLiteral("nadie-tiene-este-nombre"), QString(), off.slug}) {
        auto window = openPage(base(), slug);
        BookingPage *page = pageOf(window.get());
        QVERIFY(page);
        QVERIFY(settled(page));
        QVERIFY2(page->state() == BookingPage::State::NotFound,
                 qPrintable(QStringLiteral("n=%1: %2").arg(slug, messageOf(page))));
        QCOMPARE(messageOf(page), QStringLiteral("Esta página de reservas no existe o está apagada."));
        // A page that loaded no business has no chat panel.
        QVERIFY(!page->chat());
    }
}

// The slug given to the unreachable address does not matter, since no request reaches anything.
void BookingPageTest::failedLoad()
{
    // Nothing answers at the configured address.
    auto window = openPage(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QStringLiteral("central"));
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    QCOMPARE(page->state(), BookingPage::State::Failed);
    QCOMPARE(messageOf(page), QStringLiteral("No pudimos cargar la agenda. Revisa tu conexión y recarga."));

    // With the page shown, the service goes away: a booking and a chat message get no reply,
    // and a later day request that fails replaces the page with the same text.
    const QString day = tomorrow();
    // A second, working shop for the part where the service stops after the page has loaded.
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    auto shown = openPage(base(), shop.slug);
    BookingPage *second = pageOf(shown.get());
    QVERIFY(settled(second));
    QCOMPARE(second->state(), BookingPage::State::Ready);
    showDay(second, day);
    click(freeCell(shown.get(), QStringLiteral("Ana"), day, "10:00"));
    booking::BookingDialogContent *content = dialogContent(shown.get());
    QVERIFY(content);
    click(findByText(openDialog(shown.get()), QStringLiteral("Corte")));
    fill(content->detailsForm(), customer(++m_customers));
    // The service is stopped after the form is filled but before it is sent, so the page keeps its
    // address and every later request fails at the connection.
    m_service.reset();

    click(content->detailsForm()->submitButton());
    // The form first waits for its request to finish; the lost-connection text is what a failure
    // with no error code reads as.
    QVERIFY(waitFor([&] { return !content->detailsForm()->isSending(); }));
    QCOMPARE(content->detailsForm()->alert()->message(), QStringLiteral("Se cayó la conexión. Intenta de nuevo."));
    // The dialog is modal, so it is closed before the chat and the schedule are used.
    click(openDialog(shown.get())->closeButton());

    booking::ChatPanel *chat = second->chat();
    chat->sendMessage(QStringLiteral("hola"));
    // A failed chat request does not change the page's state: the failure becomes an assistant
    // turn with the lost-connection text.
    QVERIFY(waitFor([&] { return !chat->isAwaiting(); }));
    QCOMPARE(chat->turns().last().role, QStringLiteral("model"));
    QCOMPARE(chat->turns().last().text, QStringLiteral("Se cayó la conexión. Intenta de nuevo."));

    // Unlike a booking or a chat message, a failed day request replaces the whole page with the
    // failed state.
    click(second->schedule()->nextButton());
    QVERIFY(settled(second));
    QCOMPARE(second->state(), BookingPage::State::Failed);
    QCOMPARE(messageOf(second), QStringLiteral("No pudimos cargar la agenda. Revisa tu conexión y recarga."));
}

void BookingPageTest::bookFromTheGrid()
{
    // Ana gets the default week; Beto's week is limited to 10:00–14:00, which the cells below
    // check.
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}, {QStringLiteral("Beto"), allWeek("10:00", "14:00")}});
    // Sets the name and address the page header must show.
    updateBusinessSettings(*shop.seeded.owner.db, shop.seeded.owner.uid, QStringLiteral("Barbería Central"), std::nullopt,
                           QStringLiteral("Calle 50, San Francisco"));
    const QString day = tomorrow();
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    QCOMPARE(page->state(), BookingPage::State::Ready);
    showDay(page, day);

    const QStringList texts = visibleTexts(window.get());
    QVERIFY(texts.contains(QStringLiteral("Barbería Central")));
    QVERIFY(texts.contains(QStringLiteral("Calle 50, San Francisco")));
    QVERIFY(texts.contains(QStringLiteral("Reservas con Vorna · Zorbatek")));
    // The heading is the day's label with its first letter capitalized.
    QCOMPARE(page->schedule()->heading()->text(), booking::capitalized(dayLabel(day)));
    // Tomorrow has a day before it, so ‹ is enabled here; on today it is not.
    QVERIFY(page->schedule()->previousButton()->isEnabled());
    // One column per barber; Beto's morning before 10:00 is closed.
    QVERIFY(freeCell(window.get(), QStringLiteral("Ana"), day, "09:00"));
    QVERIFY(!freeCell(window.get(), QStringLiteral("Beto"), day, "09:00"));
    QVERIFY(freeCell(window.get(), QStringLiteral("Beto"), day, "10:00"));

    click(freeCell(window.get(), QStringLiteral("Ana"), day, "09:00"));
    ModalDialog *dialog = openDialog(window.get());
    QVERIFY(dialog);
    // The dialog's accessible name is fixed, while its visible title is the cell's time followed
    // by " con Ana".
    QCOMPARE(a11y::name(dialog), QStringLiteral("Apartar cita"));
    QCOMPARE(dialog->title(), timeLabel(localTime(day, QStringLiteral("09:00"))) + QStringLiteral(" con Ana"));
    booking::BookingDialogContent *content = dialogContent(window.get());
    QVERIFY(content);
    // The details form stays hidden until at least one service is ticked.
    QVERIFY(!content->detailsForm()->isVisible());

    // Ticked in this order, the services go out in this order.
    click(findByText(dialog, QStringLiteral("Barba")));
    click(findByText(dialog, QStringLiteral("Corte")));
    // The selection keeps click order, Barba then Corte, not the order of the list.
    QCOMPARE(content->selection(), (QStringList{kBarba.id, kCorte.id}));
    // Corte alone shows "30 min · $7.00" elsewhere in this file, so Barba adds 15 min and $5.00 to
    // reach the 45 min and $12.00 shown here.
    QVERIFY(findByText(dialog, QStringLiteral("45 min · $12.00")));
    // The free-text details go out as the booking's details member.
    QTest::keyClicks(content->detailsBox()->input(), QStringLiteral("solo tijera"));
    fill(content->detailsForm(), customer(++m_customers));
    click(content->detailsForm()->submitButton());
    // Checked right after the click, before any reply can arrive, so the pending state must be set
    // as the request leaves.
    QCOMPARE(content->detailsForm()->submitButton()->isPending(), true);
    // A successful booking closes the dialog; a refusal leaves it open.
    QVERIFY(waitFor([&] { return !openDialog(window.get()); }));

    // The banner, then the day of the booking with the new appointment taken.
    QVERIFY(page->banner()->isVisible());
    const QString banner = page->bannerText()->text();
    // The banner text is rich text with a bold heading; each check prints the full banner when it
    // fails.
    QVERIFY2(banner.startsWith(QStringLiteral("<b>¡Cita apartada!</b> ")), qPrintable(banner));
    QVERIFY2(banner.contains(QStringLiteral("%1, %2 con Ana").arg(dayLabel(day), timeLabel(localTime(day, QStringLiteral("09:00"))))),
             qPrintable(banner));
    // The banner ends with the total price of both services.
    QVERIFY2(banner.endsWith(QStringLiteral(" · $12.00")), qPrintable(banner));
    // After booking the page asks for the booked day again; settled waits for that reply.
    QVERIFY(settled(page));
    QCOMPARE(page->shown()->day, day);
    // Forty-five minutes from 09:00 end at 09:45, so the 09:00 row and the 09:30 row it half
    // covers are both taken, while 10:00 stays free.
    QVERIFY(!freeCell(window.get(), QStringLiteral("Ana"), day, "09:00"));
    QVERIFY(!freeCell(window.get(), QStringLiteral("Ana"), day, "09:30"));
    QVERIFY(freeCell(window.get(), QStringLiteral("Ana"), day, "10:00"));
    // Taken rows are drawn with the text Ocupado in the grid.
    QVERIFY(findByText(page->schedule()->grid(), QStringLiteral("Ocupado")));

    // The owner's agenda holds those 45 minutes.
    const QList<Instant> free = availableSlots(*shop.seeded.owner.db, shop.seeded.owner.uid, shop.resource(QStringLiteral("Ana")),
                                               day, 15, nowInstant());
    // Read straight from the owner's store with a 15-minute length: 09:30 overlaps the 09:00–09:45
    // appointment, while 09:45 starts exactly where it ends.
    QVERIFY(!free.contains(localTime(day, QStringLiteral("09:30"))));
    QVERIFY(free.contains(localTime(day, QStringLiteral("09:45"))));

    // The banner's close button is found by its accessible name.
    click(findByAccessibleName(page->banner(), QStringLiteral("Cerrar")));
    QVERIFY(!page->banner()->isVisible());

    // Back to today: "‹" goes no further.
    showDay(page, todayKey(nowInstant()));
    // On today the page will not step back, while stepping forward stays possible.
    QVERIFY(!page->schedule()->previousButton()->isEnabled());
    QVERIFY(page->schedule()->nextButton()->isEnabled());
}

void BookingPageTest::servicesThatDoNotFit()
{
    const QString day = tomorrow();
    // A 30-minute appointment already holds Ana's 09:30 row.
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}},
                               {{.day = day, .time = QStringLiteral("09:30"), .minutes = 30,
                                 .customer = QStringLiteral("Cliente"), .description = QStringLiteral("Corte"),
                                 .staff = QStringLiteral("Ana")}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    showDay(page, day);
    QVERIFY(!freeCell(window.get(), QStringLiteral("Ana"), day, "09:30"));

    click(freeCell(window.get(), QStringLiteral("Ana"), day, "09:00"));
    booking::BookingDialogContent *content = dialogContent(window.get());
    QVERIFY(content);
    ModalDialog *dialog = openDialog(window.get());
    // Corte y barba takes 45 minutes: from 09:00 it would run to 09:45, over the 09:30
    // appointment, so the dialog shows the no-fit text and keeps the form hidden.
    click(findByText(dialog, QStringLiteral("Corte y barba")));
    const QString noFit = QStringLiteral("No cabe a esa hora (45 min). Elige otra hora o menos servicios.");
    QVERIFY(findByText(dialog, noFit));
    QVERIFY(!content->detailsForm()->isVisible());

    // The first click unticks the long service; Corte's 30 minutes from 09:00 end at 09:30,
    // exactly where the appointment starts, which fits.
    click(findByText(dialog, QStringLiteral("Corte y barba")));
    click(findByText(dialog, QStringLiteral("Corte")));
    QVERIFY(!findByText(dialog, noFit));
    QVERIFY(findByText(dialog, QStringLiteral("30 min · $7.00")));
    QVERIFY(content->detailsForm()->isVisible());

    // Closing with the dialog's own button books nothing.
    click(dialog->closeButton());
    QVERIFY(!openDialog(window.get()));
}

void BookingPageTest::refusalsInTheForm()
{
    const QString day = tomorrow();
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    showDay(page, day);
    click(freeCell(window.get(), QStringLiteral("Ana"), day, "10:00"));
    booking::BookingDialogContent *content = dialogContent(window.get());
    QVERIFY(content);
    click(findByText(openDialog(window.get()), QStringLiteral("Corte")));
    booking::DetailsForm *form = content->detailsForm();

    // All three are required: nothing goes out while one is empty.
    click(form->submitButton());
    // Submitting with every field empty sends nothing and marks the name field with an error.
    QVERIFY(!form->isSending());
    QVERIFY(!form->nameField()->error().isEmpty());

    // The service checks what was typed.
    booking::CustomerDetails who = customer(++m_customers);
    // A cédula of "12" fills the field, so the form sends it, but the service rejects it and the
    // alert shows both expected formats.
    fill(form, {who.name, QStringLiteral("12"), who.phone});
    click(form->submitButton());
    QVERIFY(waitFor([&] { return !form->isSending(); }));
    QCOMPARE(form->alert()->message(), QStringLiteral("Revisa la cédula (8-123-4567) y el celular (6123-4567)."));

    // Someone else books the same half hour meanwhile.
    const std::shared_ptr<cloud::HttpTransport> transport = cloud::makeCurlTransport();
    // Another customer books the same 10:00 slot straight through the booking endpoint, on a
    // transport of its own.
    const booking::BookingTarget target{shop.resource(QStringLiteral("Ana")),
                                        localTime(day, QStringLiteral("10:00")).toIsoString(), {kCorte.id}, QString()};
    const booking::BookingAnswer other =
        booking::bookingRequest(*transport, base(), booking::kBookingPath, booking::bookingBody(shop.slug, target, customer(++m_customers)));
    QVERIFY(other.ok);
    // A refusal is also read as an answered request, so the ok member of the result must be
    // checked as well as other.ok.
    QCOMPARE(other.result.value(QLatin1String("ok")).toBool(), true);

    // The same valid customer now loses to that booking: the form shows the not-free text, the
    // dialog stays open and no banner appears.
    fill(form, who);
    click(form->submitButton());
    QVERIFY(waitFor([&] { return !form->isSending(); }));
    QCOMPARE(form->alert()->message(), QStringLiteral("Esa hora se acaba de ocupar. Elige otra."));
    QVERIFY(openDialog(window.get()));
    QVERIFY(!page->banner()->isVisible());
}

void BookingPageTest::dayNobodyWorks()
{
    const QString day = tomorrow();
    // The weekday of tomorrow, read at noon of that day.
    const int weekday = localDateOf(localTime(day, QStringLiteral("12:00"))).weekday;
    // Both barbers work only on tomorrow's weekday, so the day after tomorrow has nobody working.
    const Shop shop = openShop({{QStringLiteral("Ana"), {{weekday, QStringLiteral("09:00"), QStringLiteral("12:00")}}},
                                {QStringLiteral("Beto"), {{weekday, QStringLiteral("10:00"), QStringLiteral("11:00")}}}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    // The first load goes to the first day with free time: the one day they work.
    QCOMPARE(page->shown()->day, day);
    QVERIFY(page->schedule()->grid());
    QVERIFY(!findByText(page, QStringLiteral("Ese día no se atiende.")));

    click(page->schedule()->nextButton());
    // The day shown stays until its reply arrives.
    QCOMPARE(page->shown()->day, day);
    QVERIFY(settled(page));
    // Once the reply arrives the next day shows the closed-day text and no grid at all.
    QCOMPARE(page->shown()->day, addDays(day, 1));
    QVERIFY(findByText(page, QStringLiteral("Ese día no se atiende.")));
    QVERIFY(!page->schedule()->grid());
}

void BookingPageTest::followsTheDayAskedLast()
{
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    // The page is built directly so its day requests go through this holding transport.
    auto transport = std::make_shared<DayHoldingTransport>();
    BookingPage page(shop.slug, booking::BookingClient(base(), transport));
    // A wide size, so the schedule is shown beside the chat and its buttons can be clicked.
    page.resize(1280, 820);
    page.show();
    QVERIFY(settled(&page));
    showDay(&page, tomorrow());
    // day(n) is n days after tomorrow.
    const auto day = [](int n) { return addDays(tomorrow(), n); };
    const auto headingShows = [&page](const QString &key) {
        return page.schedule()->heading()->text() == booking::capitalized(dayLabel(key));
    };

    // Two quick taps of "›" while the first day's answer is held move two days, and the late
    // answer, once it comes, is not drawn.
    transport->hold(QStringLiteral("dia=") + day(1));
    // The first tap asks for day(1), which is held; the second asks for day(2), which is answered
    // and drawn while day(1) still waits.
    click(page.schedule()->nextButton());
    click(page.schedule()->nextButton());
    QVERIFY(waitFor([&] { return page.shown()->day == day(2); }));
    // Releasing day(1) lets its late answer arrive; the page must keep showing day(2).
    transport->release();
    QVERIFY(settled(&page));
    QCOMPARE(page.shown()->day, day(2));
    QVERIFY(headingShows(day(2)));

    // "›" then "‹" with the later day's answer held: the day asked last stays.
    transport->hold(QStringLiteral("dia=") + day(3));
    // The tap forward asks for day(3), which is held; the tap back asks for day(2) again, which is
    // answered.
    click(page.schedule()->nextButton());
    click(page.schedule()->previousButton());
    // Only the held day(3) request is still outstanding once day(2)'s answer is in.
    QVERIFY(waitFor([&] { return page.pendingDays() == 1; }));
    transport->release();
    QVERIFY(settled(&page));
    // The late day(3) answer is dropped because day(2) was asked last.
    QCOMPARE(page.shown()->day, day(2));
    QVERIFY(headingShows(day(2)));
}

void BookingPageTest::quickReplies()
{
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    booking::ChatPanel *chat = page->chat();
    QVERIFY(findByText(chat, QStringLiteral("¡Hola! Soy el asistente de Barbería Central. Dime qué te quieres hacer y para "
                                           "cuándo, y te busco una hora.")));
    // The send button stays disabled for empty input and for input made only of blanks.
    QVERIFY(!chat->sendButton()->isEnabled());
    QTest::keyClicks(chat->input(), QStringLiteral("   "));
    QVERIFY(!chat->sendButton()->isEnabled());
    chat->input()->clear();

    // Blanks around a word are allowed: the button enables, Return sends, and the input clears.
    QTest::keyClicks(chat->input(), QStringLiteral("  hola  "));
    QVERIFY(chat->sendButton()->isEnabled());
    QTest::keyClick(chat->input(), Qt::Key_Return);
    QCOMPARE(chat->input()->text(), QString());
    QVERIFY(chat->isAwaiting());
    // The user turn appears at once, with the typing indicator below it.
    QVERIFY(findByText(chat, QStringLiteral("hola")));
    QVERIFY(findByText(chat, QStringLiteral("Escribiendo…")));
    // One message at a time.
    chat->sendMessage(QStringLiteral("otro"));
    // The first message still awaits its answer, so "otro" added no turn.
    QCOMPARE(chat->turns().size(), 1);

    QVERIFY(waitFor([&] { return !chat->isAwaiting(); }));
    QVERIFY(!findByText(chat, QStringLiteral("Escribiendo…")));
    QCOMPARE(chat->turns().size(), 2);
    const booking::ChatTurn answer = chat->turns().last();
    QCOMPARE(answer.role, QStringLiteral("model"));
    const booking::AssistantReply parsed = booking::parseAssistantReply(answer.text);
    // The test needs the assistant's reply to "hola" to carry an options line; the raw text is
    // printed if it does not.
    QVERIFY2(!parsed.options.isEmpty(), qPrintable(answer.text));
    // The bubble shows the answer without its options line; the options are buttons.
    QVERIFY(findByText(chat, parsed.body));
    // The bubble shows only the parsed body; the full reply text with its options line appears
    // nowhere.
    QVERIFY(!findByText(chat, answer.text));
    QStringList shown;
    // Only visible buttons count, and their texts must match the parsed options in order.
    for (QPushButton *button : chat->quickReplies()) {
        if (button->isVisible())
            shown << button->text();
    }
    QCOMPARE(shown, parsed.options);

    // Clicking a quick reply sends its text as a user turn at once, making three turns; the wait
    // lets that answer finish before the test ends.
    click(chat->quickReplies().first());
    QCOMPARE(chat->turns().size(), 3);
    QCOMPARE(chat->turns().last().text, parsed.options.first());
    QVERIFY(waitFor([&] { return !chat->isAwaiting(); }));
}

void BookingPageTest::bookFromAChatProposal()
{
    const QString day = tomorrow();
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    booking::ChatPanel *chat = page->chat();

    // The message names a service, a day and a time, and the reply must carry a proposal for them.
    typeInto(chat->input(), QStringLiteral("Quiero un corte mañana a las 10"));
    click(chat->sendButton());
    QVERIFY(waitFor([&] { return !chat->isAwaiting(); }));
    // The last reply is printed if no proposal came.
    QVERIFY2(chat->proposal(), qPrintable(chat->turns().last().text));
    // While a proposal is shown, no quick replies are offered.
    QVERIFY(chat->quickReplies().isEmpty());
    const Instant ten = localTime(day, QStringLiteral("10:00"));
    QVERIFY(findByText(chat, QStringLiteral("Corte")));
    // The proposal line shows the day, time, barber, length and price of Corte.
    QVERIFY(findByText(chat, QStringLiteral("%1, %2 con Ana · 30 min · $7.00").arg(dayLabel(day), timeLabel(ten))));

    // Booking the proposal clears it and its form, adds the fixed success turn and shows the
    // banner.
    fill(chat->proposalForm(), customer(++m_customers));
    click(chat->proposalForm()->submitButton());
    QVERIFY(waitFor([&] { return !chat->proposal(); }));
    QCOMPARE(chat->turns().last().text, QStringLiteral("¡Listo! Tu cita quedó apartada. Te esperamos."));
    QVERIFY(findByText(chat, QStringLiteral("¡Listo! Tu cita quedó apartada. Te esperamos.")));
    QVERIFY(!chat->proposalForm());
    QVERIFY(page->banner()->isVisible());
    QVERIFY(settled(page));
    // The page then shows the booked day: the 30 minutes from 10:00 take only the 10:00 row, so
    // 10:30 stays free.
    QCOMPARE(page->shown()->day, day);
    QVERIFY(!freeCell(window.get(), QStringLiteral("Ana"), day, "10:00"));
    QVERIFY(freeCell(window.get(), QStringLiteral("Ana"), day, "10:30"));
}

void BookingPageTest::chatKeepsTheLastThirtyTurns()
{
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    booking::ChatPanel *chat = page->chat();
    // Each send waits for its answer, so every call adds a user turn and an assistant turn.
    const auto send = [&](int n) {
        chat->sendMessage(QStringLiteral("mensaje %1").arg(n));
        return waitFor([&] { return !chat->isAwaiting(); });
    };
    for (int n = 1; n <= 15; ++n)
        QVERIFY(send(n));
    // Fifteen exchanges make exactly 30 turns, the window size, with nothing dropped yet.
    QCOMPARE(chat->turns().size(), 30);
    QCOMPARE(bubblesWithText(chat, QStringLiteral("mensaje 1")).size(), 1);

    // The 16th message makes 31 turns: the oldest ("mensaje 1") is dropped before sending, and
    // the answer to it now opens the conversation.
    QVERIFY(send(16));
    // Adding mensaje 16 makes 31, mensaje 1 is dropped to get back to 30, and the reply brings the
    // count to 31 again.
    QCOMPARE(chat->turns().size(), 31);
    QCOMPARE(chat->turns().first().role, QStringLiteral("model"));
    QCOMPARE(chat->turns().at(1).text, QStringLiteral("mensaje 2"));
    // The dropped turn's bubble is removed along with the stored turn.
    QCOMPARE(bubblesWithText(chat, QStringLiteral("mensaje 1")).size(), 0);
    QCOMPARE(bubblesWithText(chat, QStringLiteral("mensaje 2")).size(), 1);
    // Exact matching keeps "mensaje 16" from being counted as "mensaje 1".
    QVERIFY(bubblesWithText(chat, QStringLiteral("mensaje 16")).size() == 1);

    // The service takes 20 messages a minute from one address; the refusal is an assistant turn.
    for (int n = 17; n <= 20; ++n)
        QVERIFY(send(n));
    // All twenty messages from this test's own service are answered normally.
    QVERIFY(chat->turns().last().text != QStringLiteral("Muchos intentos seguidos. Espera un minuto."));
    // The twenty-first is refused, and the refusal shows as a single assistant bubble.
    QVERIFY(send(21));
    QCOMPARE(chat->turns().last().role, QStringLiteral("model"));
    QCOMPARE(chat->turns().last().text, QStringLiteral("Muchos intentos seguidos. Espera un minuto."));
    QCOMPARE(bubblesWithText(chat, QStringLiteral("Muchos intentos seguidos. Espera un minuto.")).size(), 1);
}

void BookingPageTest::tabsOnNarrowWindows()
{
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    // 390 by 844 is narrow enough for tabs.
    auto window = openPage(base(), shop.slug, {390, 844});
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    TabBar *tabs = page->tabs();
    // On narrow windows the tab bar is shown, and only the chat tab's panel is visible at first.
    QVERIFY(tabs->isVisible());
    QCOMPARE(a11y::name(tabs), QStringLiteral("Vistas"));
    QCOMPARE(tabs->tab(0)->text(), QStringLiteral("Chat"));
    QCOMPARE(tabs->tab(1)->text(), QStringLiteral("Horario"));
    QVERIFY(page->chat()->isVisible());
    QVERIFY(!page->schedule()->isVisible());

    // The second tab swaps the chat for the schedule.
    click(tabs->tab(1));
    QVERIFY(!page->chat()->isVisible());
    QVERIFY(page->schedule()->isVisible());

    // At 768 wide the tabs hide and both panels show side by side.
    window->resize(768, 844);
    QVERIFY(waitFor([&] { return !tabs->isVisible(); }));
    QVERIFY(page->chat()->isVisible());
    QVERIFY(page->schedule()->isVisible());
    // Two fifths and three fifths.
    const double ratio = double(page->chat()->width()) / page->schedule()->width();
    // Two fifths over three fifths is about 0.667; the bounds leave room for spacing between the
    // panels.
    QVERIFY2(ratio > 0.6 && ratio < 0.73, qPrintable(QString::number(ratio)));

    // One pixel narrower brings the tabs back, with the schedule still showing because its tab was
    // the one last chosen.
    window->resize(767, 844);
    QVERIFY(waitFor([&] { return tabs->isVisible(); }));
    QVERIFY(!page->chat()->isVisible());
    QVERIFY(page->schedule()->isVisible());
}

void BookingPageTest::raceWithTheFrontDesk()
{
    const QString day = tomorrow();
    const Shop shop = openShop({{QStringLiteral("Ana"), allWeek()}});
    // The front desk books on the same resource the page shows as Ana.
    const Resource ana = shop.seeded.staff.value(QStringLiteral("Ana"));
    auto window = openPage(base(), shop.slug);
    BookingPage *page = pageOf(window.get());
    QVERIFY(settled(page));
    showDay(page, day);

    // Wins are counted for the log only; each round checks just that exactly one side won.
    int pageWins = 0;
    int deskWins = 0;
    // The front desk's booking is stored before the page sends, goes out beside the page's, or
    // follows once the page has its answer: each order is awaited, never timed.
    enum class Desk { First, Beside, After };
    // Each round uses its own hour, so an earlier round's booking never touches a later one.
    const QList<QPair<const char *, Desk>> rounds{{"11:00", Desk::First}, {"12:00", Desk::Beside}, {"13:00", Desk::After}};
    for (const auto &[time, order] : rounds) {
        QVERIFY(settled(page));
        click(freeCell(window.get(), QStringLiteral("Ana"), day, time));
        booking::BookingDialogContent *content = dialogContent(window.get());
        QVERIFY(content);
        click(findByText(openDialog(window.get()), QStringLiteral("Corte")));
        fill(content->detailsForm(), customer(++m_customers));

        // The front desk books the same half hour on a client of its own.
        const Instant start = localTime(day, QString::fromLatin1(time));
        // A walk-in customer unique to the round: with m_customers at 5 the cédula is 8-900-1005.
        const Customer walkIn{QStringLiteral("8-900-%1").arg(1000 + m_customers), QStringLiteral("Cliente del mostrador"),
                              QStringLiteral("+50769%1").arg(100000 + m_customers), std::nullopt};
        // Everything is captured by value, so the thread that QtConcurrent::run uses has its own
        // copies; each call starts a fresh 30-minute desk booking.
        const auto bookAtTheDesk = [uid = shop.seeded.owner.uid, ana, walkIn, start] {
            return QtConcurrent::run([uid, ana, walkIn, start] {
                return createAppointment(*testsupport::ownerStore(uid), uid, walkIn, ana, start, 30,
                                         QStringLiteral("Corte"), std::nullopt, nowInstant());
            });
        };
        // QPointer, because a successful booking closes the dialog and the form may be destroyed;
        // the waits treat a null form as done.
        QPointer<booking::DetailsForm> form = content->detailsForm();
        QFuture<CreateAppointmentResult> desk;
        // First: the desk's booking is stored before the page submits.
        if (order == Desk::First) {
            desk = bookAtTheDesk();
            QVERIFY(waitFor([&] { return desk.isFinished(); }));
        }
        click(form->submitButton());
        // Beside: the desk starts right after the page's request leaves, so both are in flight
        // together.
        if (order == Desk::Beside)
            desk = bookAtTheDesk();
        // After: the desk waits until the page has its answer.
        if (order == Desk::After) {
            QVERIFY(waitFor([&] { return !form || !form->isSending(); }));
            desk = bookAtTheDesk();
        }
        // Both sides must be finished before the outcome is read.
        QVERIFY(waitFor([&] { return desk.isFinished() && (!form || !form->isSending()); }));
        const CreateAppointmentResult deskResult = desk.result();
        // The dialog closes only when the page's booking succeeded.
        const bool pageBooked = !openDialog(window.get());

        // Exactly one of them has the quarter hour; the other is told it is taken.
        QVERIFY2(deskResult.ok != pageBooked, time);
        if (pageBooked) {
            ++pageWins;
            // The desk, having lost, is told the slot is taken.
            QCOMPARE(deskResult.reason, Reason::SlotTaken);
            QVERIFY(page->banner()->isVisible());
            click(findByAccessibleName(page->banner(), QStringLiteral("Cerrar")));
        } else {
            ++deskWins;
            // The dialog is still open, so the form is alive and shows the not-free text.
            QCOMPARE(form->alert()->message(), QStringLiteral("Esa hora se acaba de ocupar. Elige otra."));
            click(openDialog(window.get())->closeButton());
            // The page learns of the front desk's booking with its next day request.
            page->requestDay(day);
        }
        // Either way the hour ends up taken in the page's grid.
        QVERIFY(settled(page));
        QVERIFY(!freeCell(window.get(), QStringLiteral("Ana"), day, time));
    }
    qInfo("page won %d, front desk won %d", pageWins, deskWins);
}

VORNA_TEST_MAIN(BookingPageTest)
#include "booking_page_test.moc"
