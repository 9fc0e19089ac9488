// "Barberos" and "Página de reservas" in the real window against the emulators: a barber switched
// off leaves the new-appointment choices, the add form keeps its days and hours for the next
// barber, the booking page's first visit, its 30-row limit, a slug held by another business and a
// save from a window whose stored slug was moved meanwhile by another window, and saves while the
// store cannot be reached.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/businessops.h"
#include "store/cloud/credentialstore.h"
#include "store/cloud/firestore.h"
#include "store/runtime.h"
#include "testsupport/emulator.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "ui/workspace/bookingsettings/bookingsettingsscreen.h"
#include "ui/workspace/staff/staffscreen.h"
#include "ui/workspace/workspacescreens.h"
#include "storeproxy.h"
#include "workspacetest.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace vorna;
using testsupport::Owner;
using test::kWait;
using test::nowInstant;
using test::waitFor;
using test::wholeInView;

namespace {

// Expected start of every shared booking link: the address set in initTestCase plus the "/" it is
// written without, so each link checked below is this followed by "?n=" and the slug.
const QString kBase = QStringLiteral("http://127.0.0.1:3000/reservar/");

// A new owner signed in on the program's own client, with a business.
Owner signedInOwner(const QString &businessName = QStringLiteral("Barbería El Cangrejo"))
{
    // The default name is what bookingFirstVisitAndRowLimit expects to see turned into the
    // suggested slug "barberia-el-cangrejo".
    return test::signedInOwner(QStringLiteral("barberos"), businessName);
}

// Polls until a child of type T exists and is shown; if the wait ends without that, the result is
// whatever the last lookup found, null or a screen not yet visible, which is why every caller
// checks it with QVERIFY.
template <typename T>
T *waitForScreen(QWidget *window)
{
    T *screen = nullptr;
    waitFor([&] {
        screen = window->findChild<T *>();
        return screen && screen->isVisible();
    });
    return screen;
}

// Focus, then select all, so the typed keys replace the whole text instead of adding to it;
// keyClicks sends real key events, so any filtering the field does on input (such as lower-casing
// the slug) applies.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Days 0 to 6, each 09:00 to 18:00: the hours of every seeded barber, and what a save that only
// switches a barber off must leave untouched.
QList<WeeklyHours> everyDay()
{
    QList<WeeklyHours> week;
    for (int day = 0; day <= 6; ++day)
        week.append({day, QStringLiteral("09:00"), QStringLiteral("18:00")});
    return week;
}

// The scrolling part of `screen` once laid out, with the bar shown only if it is needed.
QScrollArea *settledScroll(QWidget *screen)
{
    auto *scroll = screen->findChild<QScrollArea *>();
    if (scroll) {
        // The scroll area is found before it is shown; processing events once it is visible lets
        // pending layout run, so the bar's visibility read afterwards reflects the laid-out
        // content.
        waitFor([&] { return scroll->isVisible(); });
        QCoreApplication::processEvents();
    }
    return scroll;
}

// A barber as the store expects one: kind "person", active by default as far as these tests show,
// working every day.
Resource barber(const QString &name)
{
    Resource r;
    r.kind = QStringLiteral("person");
    r.name = name;
    r.weeklyHours = everyDay();
    return r;
}

QString unique(const QString &prefix)
{
    // Slugs are claimed across all businesses in the shared emulator, so each test takes a fresh
    // one: the prefix, a dash and the first 12 lower-case characters of a new uid.
    return prefix + QStringLiteral("-") + testsupport::newUid().toLower().left(12);
}

// Who holds a slug: the uid of its claim, or empty when nobody does.
QString claimOf(const QString &slug)
{
    // Read through the admin store rather than an owner's connection; empty both when the claim
    // document is missing and when it has no "uid" field.
    const std::optional<cloud::Document> doc = testsupport::adminStore()->get(paths::slug(slug));
    return doc ? doc->fields.value(QStringLiteral("uid")).toString() : QString();
}

BookingSettings onePage(const QString &slug)
{
    // Page switched on with one service: id "c0ffee01", "Corte", 30 minutes and 800 cents, which
    // the price field shows as "8.00".
    return {true, slug, {{QStringLiteral("c0ffee01"), QStringLiteral("Corte"), 30, 800}}};
}

} // namespace

// Each slot opens its own window on a new owner; cleanup runs after every test function and puts
// the shared relay back.
class StaffTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void switchedOffBarberLeavesTheChoices();
    void addFormKeepsDaysAndHours();
    // Qt runs enterSavesFromEveryField once per row added here, with the row's field name in the
    // "field" column.
    void enterSavesFromEveryField_data();
    void enterSavesFromEveryField();
    void bookingFirstVisitAndRowLimit();
    void slugOfAnotherBusiness();
    void staleStoredSlugStillSaves();
    void savesWithoutTheStore();
    void pagesScrollOnlyWhenTheyDoNotFit();
    void cleanup();

private:
    // Created once in initTestCase; savesWithoutTheStore cuts it, and cleanup restores it so a
    // test that fails while it is cut does not leave the following tests offline.
    std::unique_ptr<test::StoreProxy> m_proxy;
};

void StaffTest::initTestCase()
{
    WORKSPACE_REQUIRE_EMULATORS();
    // The window's store traffic goes through a relay that a test can cut.
    m_proxy = std::make_unique<test::StoreProxy>(qEnvironmentVariable("FIRESTORE_EMULATOR_HOST"));
    QVERIFY2(!m_proxy->address().isEmpty(), "the store relay could not listen");
    // Overwritten before useWorkspaceEmulators runs, so the store address read from then on is the
    // relay's.
    qputenv("FIRESTORE_EMULATOR_HOST", m_proxy->address().toUtf8());
    // Written without its closing "/": the link still reads base/?n=slug.
    qputenv("NEXT_PUBLIC_RESERVAS_URL", "http://127.0.0.1:3000/reservar");
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

void StaffTest::switchedOffBarberLeavesTheChoices()
{
    const Owner owner = signedInOwner();
    const QString ana = saveResource(*owner.db, owner.uid, barber(QStringLiteral("Ana")), nowInstant());
    const QString beto = saveResource(*owner.db, owner.uid, barber(QStringLiteral("Beto")), nowInstant());
    auto window = test::openWorkspace(routes::kStaff);
    auto *screen = waitForScreen<StaffScreen>(window.get());
    QVERIFY(screen);
    // Two cards means both seeded barbers arrived; Ana was saved first and her card comes first.
    QVERIFY(waitFor([&] { return screen->cards().size() == 2; }));
    QCOMPARE(screen->cards().first()->barberId(), ana);

    BarberCard *card = screen->card(beto);
    QVERIFY(card->activeBox()->isChecked());
    // Unticking the box alone stores nothing; the card's submit button sends the change.
    card->activeBox()->click();
    card->submitButton()->click();
    // Waiting for the pending state to end, rather than a fixed time, marks the end of the save's
    // round trip.
    QVERIFY(waitFor([&] { return !card->submitButton()->isPending(); }));
    QCOMPARE(card->formError()->message(), QString());
    const QList<Resource> stored = listStaff(*owner.db, owner.uid);
    QCOMPARE(stored.size(), 2);
    // The second stored entry is Beto: switched off, with his seven days kept exactly, so the save
    // changed only the flag.
    QCOMPARE(stored[1].active, false);
    QCOMPARE(stored[1].weeklyHours, everyDay());
    // The barber stays on the screen, switched off.
    QVERIFY(screen->card(beto) && !screen->card(beto)->activeBox()->isChecked());

    // The new-appointment form for tomorrow, a date that lies ahead whatever time the test runs.
    navigateTo(routes::newAppointment(addDays(todayKey(nowInstant()), 1)));
    auto *form = waitForScreen<NewAppointmentForm>(window.get());
    QVERIFY(form);
    QComboBox *who = nullptr;
    // The barber choice is found by its form field name, not by its position among the form's
    // combo boxes.
    for (QComboBox *box : form->findChildren<QComboBox *>())
        if (box->property(Form::kFieldName).toString() == QLatin1String("resourceId"))
            who = box;
    QVERIFY(who);
    // Waiting for Ana first makes sure the choices are loaded, so Beto's absence is not checked
    // against a list still empty.
    QVERIFY(waitFor([&] { return who->findText(QStringLiteral("Ana")) >= 0; }));
    QCOMPARE(who->findText(QStringLiteral("Beto")), -1);
}

void StaffTest::addFormKeepsDaysAndHours()
{
    const Owner owner = signedInOwner();
    auto window = test::openWorkspace(routes::kStaff);
    auto *screen = waitForScreen<StaffScreen>(window.get());
    QVERIFY(screen);
    auto *adder = screen->findChild<Expander *>(QStringLiteral("addBarber"));
    QVERIFY(adder);
    adder->setExpanded(true);
    BarberCard *add = screen->addCard();
    QVERIFY(waitFor([&] { return add->isVisible(); }));
    // The add form has no on/off box, and it starts with days 1 to 6 marked.
    QVERIFY(!add->activeBox());
    QCOMPARE(add->days()->selected(), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // Nothing marked is refused and stores nothing.
    add->days()->setSelected({});
    retype(add->nameField()->input(), QStringLiteral("Ana"));
    add->submitButton()->click();
    // QTRY_COMPARE_WITH_TIMEOUT retries the comparison until it holds or kWait runs out.
    QTRY_COMPARE_WITH_TIMEOUT(add->formError()->message(), QStringLiteral("Marca al menos un día"), kWait);

    // From no days marked, each click turns one day on: days 0, 1 and 3.
    add->days()->button(QStringLiteral("0"))->click();
    add->days()->button(QStringLiteral("1"))->click();
    add->days()->button(QStringLiteral("3"))->click();
    // A time off the quarter hour is named under its own field, and nothing is stored.
    retype(add->startField()->input(), QStringLiteral("08:10"));
    add->submitButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(add->startField()->error(),
                              QStringLiteral("Usa horas en punto, y cuarto, y media o menos cuarto"), kWait);
    // The refusal sits only under the start field: the end field and the form-wide message stay
    // empty.
    QCOMPARE(add->endField()->error(), QString());
    QCOMPARE(add->formError()->message(), QString());
    QVERIFY(listStaff(*owner.db, owner.uid).isEmpty());
    retype(add->startField()->input(), QStringLiteral("10:00"));
    retype(add->endField()->input(), QStringLiteral("16:30"));
    // The spaces around the name are typed on purpose; it is stored trimmed, as "Ana Ruiz".
    retype(add->nameField()->input(), QStringLiteral("  Ana Ruiz  "));
    add->submitButton()->click();
    // The new card may come through the live stream before the save's own answer empties the form.
    QVERIFY(waitFor([&] { return screen->cards().size() == 1 && add->nameField()->text().isEmpty(); }));
    QCOMPARE(add->formError()->message(), QString());
    QCOMPARE(add->startField()->error(), QString());
    QCOMPARE(add->nameField()->text(), QString());
    // After a save only the name is cleared: the marked days and both hours stay for the next
    // barber.
    QCOMPARE(add->days()->selected(), (QStringList{"0", "1", "3"}));
    QCOMPARE(add->startField()->text(), QStringLiteral("10:00"));
    QCOMPARE(add->endField()->text(), QStringLiteral("16:30"));

    retype(add->nameField()->input(), QStringLiteral("Beto"));
    // Enter in the name field saves just as the button does, with the days and hours kept from the
    // last save.
    QTest::keyClick(add->nameField()->input(), Qt::Key_Return);
    QVERIFY(waitFor([&] { return screen->cards().size() == 2; }));

    // Both barbers must carry the same three days, from 10:00 to 16:30.
    const QList<WeeklyHours> week{{0, "10:00", "16:30"}, {1, "10:00", "16:30"}, {3, "10:00", "16:30"}};
    const QList<Resource> stored = listStaff(*owner.db, owner.uid);
    QCOMPARE(stored.size(), 2);
    // Stored order follows the order of the saves.
    QCOMPARE(stored[0].name, QStringLiteral("Ana Ruiz"));
    QCOMPARE(stored[1].name, QStringLiteral("Beto"));
    for (const Resource &r : stored) {
        QCOMPARE(r.kind, QStringLiteral("person"));
        QVERIFY(r.active);
        QCOMPARE(r.weeklyHours, week);
    }
    // The new card shows the stored barber.
    BarberCard *card = screen->card(stored[0].id);
    QCOMPARE(card->nameField()->text(), QStringLiteral("Ana Ruiz"));
    QCOMPARE(card->days()->selected(), (QStringList{"0", "1", "3"}));
}

void StaffTest::enterSavesFromEveryField_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : {"Nombre", "Entra", "Sale", "Recibe citas"})
        QTest::addRow("barber: %s", field) << QString::fromUtf8(field);
    for (const char *field : {"Enlace", "Recibir reservas por internet", "servicio", "duración", "precio"})
        QTest::addRow("booking page: %s", field) << QString::fromUtf8(field);
}

void StaffTest::enterSavesFromEveryField()
{
    QFETCH(QString, field);
    const Owner owner = signedInOwner();
    // The four barber-card fields; every other row is a field of the booking page.
    const bool barberCase = field == QLatin1String("Nombre") || field == QLatin1String("Entra")
                            || field == QLatin1String("Sale") || field == QLatin1String("Recibe citas");
    if (barberCase) {
        const QString id = saveResource(*owner.db, owner.uid, barber(QStringLiteral("Ana")), nowInstant());
        auto window = test::openWorkspace(routes::kStaff);
        auto *screen = waitForScreen<StaffScreen>(window.get());
        QVERIFY(screen);
        QVERIFY(waitFor([&] { return screen->card(id) != nullptr; }));
        BarberCard *card = screen->card(id);
        // A change to save, typed (the end of the day, not yet written out), then Enter in the field.
        retype(card->endField()->input(), QStringLiteral("1700"));
        // With no field matched this stays the on/off box, the "Recibe citas" row.
        QWidget *target = card->activeBox();
        if (field == QLatin1String("Nombre"))
            target = card->nameField()->input();
        else if (field == QLatin1String("Entra"))
            target = card->startField()->input();
        else if (field == QLatin1String("Sale"))
            target = card->endField()->input();
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(waitFor([&] { return listStaff(*owner.db, owner.uid).first().weeklyHours.first().end == "17:00"; }));
        QVERIFY(waitFor([&] { return card->savedStatus()->text() == QStringLiteral("Guardado."); }));
        QCOMPARE(card->formError()->message(), QString());
        // Enter on the box saved without toggling it: it is still checked.
        QVERIFY(card->activeBox()->isChecked());
        return;
    }
    const QString slug = unique(QStringLiteral("enter"));
    QVERIFY(saveBooking(*owner.db, owner.uid, onePage(slug), std::nullopt).ok);
    auto window = test::openWorkspace(routes::kBookingSettings);
    auto *screen = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(screen);
    ServiceRowEditor *row = screen->rows().first();
    // The change to save: a price of "9", stored as 900 cents.
    retype(row->priceInput(), QStringLiteral("9"));
    // With no field matched this stays the page's on/off box, the "Recibir reservas por internet"
    // row.
    QWidget *target = screen->enabledBox();
    if (field == QLatin1String("Enlace"))
        target = screen->slugField()->input();
    else if (field == QLatin1String("servicio"))
        target = row->nameInput();
    else if (field == QLatin1String("duración"))
        target = row->duration()->comboBox();
    else if (field == QLatin1String("precio"))
        target = row->priceInput();
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(waitFor([&] {
        const std::optional<Business> b = getBusiness(*owner.db, owner.uid);
        return b && b->booking && b->booking->services.first().priceCents == 900;
    }));
    QVERIFY(waitFor([&] { return screen->savedStatus()->text() == QStringLiteral("Guardado."); }));
    // As with the barber box, Enter saved the page and left its box checked.
    QVERIFY(screen->enabledBox()->isChecked());
}

void StaffTest::bookingFirstVisitAndRowLimit()
{
    const Owner owner = signedInOwner();
    auto window = test::openWorkspace(routes::kBookingSettings);
    auto *screen = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(screen);
    // First visit with nothing stored: page off, slug made from the business name, one "Corte" row
    // of 30 minutes, and no link to share.
    QVERIFY(!screen->enabledBox()->isChecked());
    QCOMPARE(screen->slugField()->text(), QStringLiteral("barberia-el-cangrejo"));
    QCOMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->rows().first()->row().name, QStringLiteral("Corte"));
    QCOMPARE(screen->rows().first()->row().minutes, 30);
    QVERIFY(!screen->linkBox()->isVisible());

    // Saving at once is refused over the empty price, even with the page off.
    screen->submitButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(screen->formError()->message(), QStringLiteral("Revisa el precio de «Corte»"), kWait);

    // Letters typed go in lower case.
    retype(screen->slugField()->input(), QStringLiteral("Mi-Barberia"));
    // Upper-case letters typed are stored in the field lower-cased.
    QCOMPARE(screen->slugField()->text(), QStringLiteral("mi-barberia"));

    // The add button hides once the page holds 30 rows, which ends the loop.
    while (screen->addServiceButton()->isVisible())
        screen->addServiceButton()->click();
    QCOMPARE(screen->rows().size(), 30);
    // Added directly, past the limit the button enforces, so that the save's own check of the
    // count is tested: an id, no name, 30 minutes, no price.
    screen->addRow({newServiceId(), QString(), 30, QString()});
    // All 31 rows get a name and a price of 5, so the only fault left is the count.
    for (int i = 0; i < screen->rows().size(); ++i) {
        retype(screen->rows()[i]->nameInput(), QStringLiteral("Servicio %1").arg(i + 1));
        retype(screen->rows()[i]->priceInput(), QStringLiteral("5"));
    }
    screen->submitButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(screen->formError()->message(), QStringLiteral("Máximo 30 servicios"), kWait);

    // Removing one brings the count back to 30: it saves.
    ServiceRowEditor *last = screen->rows().last();
    // The remove button is named after its row, here the 31st.
    QCOMPARE(last->removeButton()->accessibleName(), QStringLiteral("Quitar Servicio 31"));
    last->removeButton()->click();
    QCOMPARE(screen->rows().size(), 30);
    // At exactly 30 rows the add button stays hidden.
    QVERIFY(!screen->addServiceButton()->isVisible());
    // Nothing is stored yet: both refused saves wrote nothing.
    QVERIFY(getBusiness(*owner.db, owner.uid)->booking == std::nullopt);
    const QString slug = unique(QStringLiteral("treinta"));
    retype(screen->slugField()->input(), slug);
    screen->submitButton()->click();
    QVERIFY(waitFor([&] { return !screen->submitButton()->isPending(); }));
    QCOMPARE(screen->formError()->message(), QString());
    QCOMPARE(screen->savedStatus()->text(), QStringLiteral("Guardado."));
    const std::optional<BookingSettings> stored = getBusiness(*owner.db, owner.uid)->booking;
    QVERIFY(stored);
    QCOMPARE(stored->services.size(), 30);
    QCOMPARE(stored->services.last().name, QStringLiteral("Servicio 30"));
    // The price typed as "5" is stored as 500 cents.
    QCOMPARE(stored->services.last().priceCents, qint64(500));
    // The slug is claimed for this owner even though the page was saved switched off.
    QCOMPARE(claimOf(slug), owner.uid);
    // Saved with the page off: no link to share.
    QVERIFY(!screen->linkBox()->isVisible());
}

void StaffTest::slugOfAnotherBusiness()
{
    // A second owner with its own business and page, holding the slug that the signed-in owner
    // then tries to take.
    const Owner other = testsupport::forgedOwner();
    createBusiness(*other.db, other.uid, QStringLiteral("Otra barbería"), nowInstant());
    const QString theirs = unique(QStringLiteral("ajena"));
    QVERIFY(saveBooking(*other.db, other.uid, onePage(theirs), std::nullopt).ok);

    const Owner owner = signedInOwner();
    const QString mine = unique(QStringLiteral("mia"));
    QVERIFY(saveBooking(*owner.db, owner.uid, onePage(mine), std::nullopt).ok);
    auto window = test::openWorkspace(routes::kBookingSettings);
    auto *screen = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(screen);
    QCOMPARE(screen->slugField()->text(), mine);
    // The stored 800 cents is shown as "8.00".
    QCOMPARE(screen->rows().first()->priceInput()->text(), QStringLiteral("8.00"));

    retype(screen->slugField()->input(), theirs);
    screen->submitButton()->click();
    QVERIFY(waitFor([&] { return !screen->submitButton()->isPending(); }));
    QCOMPARE(screen->formError()->message(), QStringLiteral("Ese enlace ya lo usa otro negocio. Prueba con otro."));
    QCOMPARE(screen->savedStatus()->text(), QString());
    // The refused save left both claims as they were, the business still stores `mine`, and the
    // link still points at it.
    QCOMPARE(claimOf(theirs), other.uid);
    QCOMPARE(claimOf(mine), owner.uid);
    QCOMPARE(getBusiness(*owner.db, owner.uid)->booking->slug, mine);
    QCOMPARE(screen->linkText(), kBase + QStringLiteral("?n=") + mine);
}

void StaffTest::staleStoredSlugStillSaves()
{
    const Owner owner = signedInOwner();
    const QString first = unique(QStringLiteral("primera"));
    QVERIFY(saveBooking(*owner.db, owner.uid, onePage(first), std::nullopt).ok);
    auto window = test::openWorkspace(routes::kBookingSettings);
    auto *screen = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(screen);
    QVERIFY(screen->linkBox()->isVisible());
    QCOMPARE(screen->linkText(), kBase + QStringLiteral("?n=") + first);

    // Another window moves the slug meanwhile; this one still believes `first` is stored.
    const QString second = unique(QStringLiteral("segunda"));
    // Passing `first` as the slug being replaced moves this business to `second`, as another
    // window would.
    QVERIFY(saveBooking(*owner.db, owner.uid, onePage(second), first).ok);

    const QString third = unique(QStringLiteral("tercera"));
    retype(screen->slugField()->input(), third);
    // An unsaved edit does not change the link.
    QCOMPARE(screen->linkText(), kBase + QStringLiteral("?n=") + first);
    screen->submitButton()->click();
    QVERIFY(waitFor([&] { return !screen->submitButton()->isPending(); }));
    // The save succeeds although this window still believes `first` is stored.
    QCOMPARE(screen->formError()->message(), QString());
    QCOMPARE(screen->savedStatus()->text(), QStringLiteral("Guardado."));
    // `third` is claimed, and `second`, the slug actually stored, is released along with `first`:
    // no claim is left behind.
    QCOMPARE(claimOf(third), owner.uid);
    QCOMPARE(claimOf(second), QString());
    QCOMPARE(claimOf(first), QString());
    QCOMPARE(getBusiness(*owner.db, owner.uid)->booking->slug, third);
    const QString link = kBase + QStringLiteral("?n=") + third;
    QCOMPARE(screen->linkText(), link);

    // The copy button's text changes once the link is on the clipboard.
    QCOMPARE(screen->copyButton()->text(), QStringLiteral("Copiar enlace"));
    screen->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
    QCOMPARE(screen->copyButton()->text(), QStringLiteral("Copiado: pégalo en el navegador"));
}

void StaffTest::pagesScrollOnlyWhenTheyDoNotFit()
{
    // At the desktop size a page whose content fits shows no scroll bar; one that does not
    // scrolls down to its last control and no further.
    const Owner owner = signedInOwner();
    // One barber, few enough that the staff page fits without scrolling.
    saveResource(*owner.db, owner.uid, barber(QStringLiteral("Ana")), nowInstant());
    auto window = test::openWorkspace(routes::kStaff);
    auto *staff = waitForScreen<StaffScreen>(window.get());
    QVERIFY(staff);
    QVERIFY(waitFor([&] { return staff->cards().size() == 1; }));
    QScrollArea *scroll = settledScroll(staff);
    QVERIFY(scroll);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    QVERIFY(wholeInView(scroll, staff->cards().first()->submitButton()));

    navigateTo(routes::kBookingSettings);
    auto *booking = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(booking);
    scroll = settledScroll(booking);
    QVERIFY(scroll);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    QVERIFY(wholeInView(scroll, booking->submitButton()));

    // Filling the page up to its 30 rows makes it taller than the window.
    while (booking->addServiceButton()->isVisible())
        booking->addServiceButton()->click();
    QScrollBar *bar = scroll->verticalScrollBar();
    QVERIFY(waitFor([&] { return bar->isVisible(); }));
    QVERIFY(!wholeInView(scroll, booking->submitButton()));
    // Scroll to the very bottom; processing events lets the move take effect before the button's
    // position is read.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QVERIFY(wholeInView(scroll, booking->submitButton()));
    // The page ends just below its last control: the padding under it, no empty screen.
    const int below = scroll->viewport()->height() -
                      (booking->submitButton()->mapTo(scroll->viewport(), QPoint(0, 0)).y() +
                       booking->submitButton()->height());
    // The gap from the button's bottom edge to the viewport's bottom edge may be at most 80 px.
    QVERIFY2(below <= 80, qPrintable(QStringLiteral("%1 px under the last control").arg(below)));
}

void StaffTest::cleanup()
{
    // The sink set in savesWithoutTheStore holds a reference to a local list of that test, so it
    // is cleared before that list is gone.
    setErrorSink({});
    if (m_proxy)
        m_proxy->restore();
}

void StaffTest::savesWithoutTheStore()
{
    const Owner owner = signedInOwner();
    const QString ana = saveResource(*owner.db, owner.uid, barber(QStringLiteral("Ana")), nowInstant());
    const QString slug = unique(QStringLiteral("sin-red"));
    QVERIFY(saveBooking(*owner.db, owner.uid, onePage(slug), std::nullopt).ok);
    QStringList logged;
    // Each line sent to the sink is scanned for "op":"saveBarber" or "op":"saveBooking", and the
    // name of each op found is recorded.
    setErrorSink([&logged](const QByteArray &line) {
        for (const char *op : {"saveBarber", "saveBooking"})
            if (line.contains(QByteArray("\"op\":\"") + op + '"'))
                logged << QString::fromLatin1(op);
    });

    auto window = test::openWorkspace(routes::kStaff);
    auto *staff = waitForScreen<StaffScreen>(window.get());
    QVERIFY(staff);
    QVERIFY(waitFor([&] { return staff->card(ana) != nullptr; }));
    BarberCard *card = staff->card(ana);
    // The store is cut only after Ana's card has loaded, so the loading is unaffected and only the
    // save fails.
    m_proxy->cut();
    retype(card->nameField()->input(), QStringLiteral("Ana Maria"));
    card->submitButton()->click();
    QVERIFY(waitFor([&] { return !card->submitButton()->isPending(); }));
    QCOMPARE(card->formError()->message(), QStringLiteral("No pudimos guardar. Intenta de nuevo."));
    // The failed save is logged exactly once, under saveBarber.
    QCOMPARE(logged, QStringList{"saveBarber"});
    // The edit stays in the card, and goes through once the store is back.
    QVERIFY(m_proxy->restore());
    // Pressed again without retyping: the edit stayed in the card.
    card->submitButton()->click();
    QVERIFY(waitFor([&] { return !card->submitButton()->isPending(); }));
    QCOMPARE(card->formError()->message(), QString());
    QCOMPARE(listStaff(*owner.db, owner.uid).first().name, QStringLiteral("Ana Maria"));

    navigateTo(routes::kBookingSettings);
    auto *booking = waitForScreen<BookingSettingsScreen>(window.get());
    QVERIFY(booking);
    m_proxy->cut();
    retype(booking->slugField()->input(), unique(QStringLiteral("otra")));
    booking->submitButton()->click();
    QVERIFY(waitFor([&] { return !booking->submitButton()->isPending(); }));
    QCOMPARE(booking->formError()->message(), QStringLiteral("No pudimos guardar. Intenta de nuevo."));
    QCOMPARE(booking->savedStatus()->text(), QString());
    // Only the booking page's own failure is added to the log.
    QCOMPARE(logged, (QStringList{"saveBarber", "saveBooking"}));
    QVERIFY(m_proxy->restore());
    // After the failed save the old slug is still claimed and stored: nothing was moved.
    QCOMPARE(claimOf(slug), owner.uid);
    QCOMPARE(getBusiness(*owner.db, owner.uid)->booking->slug, slug);
}

VORNA_TEST_MAIN(StaffTest)
#include "staff_test.moc"
