// The new-appointment form in the real window against the emulators: booking a new and a known
// customer, the field messages, a start taken by another client between loading and saving, the
// day the form starts on, and the duration choices. Every test signs up its own new owner and
// books on tomorrow, so every quarter hour of the station's day is still ahead.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/cloud/credentialstore.h"
#include "store/cloud/firestore.h"
#include "store/cloud/http.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/textarea.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "ui/workspace/appointment/servicechooser.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/workspacescreens.h"
#include "workspacetest.h"

#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::findByAccessibleName;
using vorna::test::findByText;
using testsupport::Owner;
using test::kWait;
using test::nowInstant;
using test::tomorrow;

namespace {

// Day key of the current instant. It is the base that addDays counts from in the starting-day and
// agenda tests, so their expected days move with the clock.
QString today()
{
    return todayKey(nowInstant());
}

// Calls test::signedInOwner with these two strings. Each test calls it before opening a window,
// and the form and store calls that follow work for the owner it returns.
Owner newFormOwner()
{
    return test::signedInOwner(QStringLiteral("nueva"), QStringLiteral("Barbería El Cangrejo"));
}

// Polls in 20 ms event-processing slices until the form exists, is shown and its slot picker is
// Ready, or kWait runs out. Waiting for Ready matters because the free times arrive after the form
// appears, and chooseStart and the picker assertions need them. On timeout it returns nullptr,
// which every caller turns into a failure with QVERIFY(form).
NewAppointmentForm *waitForForm(QWidget *window)
{
    NewAppointmentForm *form = nullptr;
    QDeadlineTimer deadline(kWait);
    while (!deadline.hasExpired()) {
        form = window->findChild<NewAppointmentForm *>();
        // All three conditions must hold at once. A form that is found but still loading its times
        // keeps the loop going.
        if (form && form->isVisible() && form->picker()->state() == SlotPicker::State::Ready)
            return form;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return nullptr;
}

QLineEdit *lineEdit(QWidget *root, const QString &accessibleName)
{
    // Gives nullptr when no editable-text element carries that accessible name, or when the
    // element is not a QLineEdit. Descripción is a QPlainTextEdit and has its own helper.
    // booksKnownCustomer relies on the nullptr to show that Nombre and Celular are gone.
    return qobject_cast<QLineEdit *>(findByAccessibleName(root, accessibleName, QAccessible::EditableText));
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // Focus first and select all, so what follows replaces any earlier text instead of adding to
    // it. fieldMessages types every field this way, including empty ones.
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    // QTest types ASCII only; accented names go in as a paste would.
    if (QtPrivate::isAscii(text))
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Leaves the cédula field the way a person does: Tab to the next field.
void leaveField(QLineEdit *edit)
{
    // Focus is set first so the Tab press leaves this field. The tests then wait for the customer
    // lookup's text, "Cliente nuevo" or "Cliente de antes".
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void typeDescription(QWidget *root, const QString &text)
{
    // A failed QVERIFY here returns only from this helper. QTest still records the failure, so the
    // calling test is marked failed.
    auto *area = qobject_cast<QPlainTextEdit *>(
        findByAccessibleName(root, QStringLiteral("Descripción"), QAccessible::EditableText));
    QVERIFY(area);
    area->setFocus(Qt::TabFocusReason);
    area->selectAll();
    // Replaces the selection with the text exactly as given. The "   " row of fieldMessages
    // therefore reaches the form as three spaces, not as an empty field.
    area->insertPlainText(text);
}

// Clicks the free start shown as `label` once it is laid out; returns its submitted value.
QString chooseStart(QWidget *root, const QString &label)
{
    // The same deadline covers the search and the retries. An empty return means no click took
    // within kWait, and callers check for that with isEmpty.
    QDeadlineTimer deadline(kWait);
    auto *picker = root->findChild<SlotPicker *>();
    while (!deadline.hasExpired()) {
        auto *choice = qobject_cast<QAbstractButton *>(findByText(root, label));
        // It clicks only a button that has been laid out (width above zero) while the picker is
        // Ready. A click on a choice that is not laid out yet, or during a reload, could be lost.
        if (choice && choice->width() > 0 && picker->state() == SlotPicker::State::Ready) {
            QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
            // A click can land just as the picker reloads and leave nothing chosen, so the loop
            // keeps trying until the picker holds a value. The value is the ISO form of the start;
            // for "9:00 a. m." tomorrow it equals localTime(day, "09:00").toIsoString().
            if (!picker->value().isEmpty())
                return picker->value();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return QString();
}

void clickSave(QWidget *root)
{
    // The save button is found by its visible label, not by accessible name.
    auto *save = qobject_cast<QAbstractButton *>(findByText(root, QStringLiteral("Guardar cita")));
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
}

QString fieldError(QWidget *root, const QString &field)
{
    // Field messages sit in labels named after the field plus "-error", such as "phone-error". A
    // label that is missing or hidden within root counts as no message, so a stale hidden label
    // reads as an empty string.
    auto *label = root->findChild<QLabel *>(field + QStringLiteral("-error"));
    return label && label->isVisibleTo(root) ? label->text() : QString();
}

QList<Appointment> bookedOn(const Owner &owner, const QString &day)
{
    // Reads the owner's appointments for that day straight from the store. It shows what was
    // really written, whatever the window displays.
    return listAppointments(*owner.db, owner.uid, dayRange(day));
}

} // namespace

// One private slot per case. Each _data slot fills the rows its namesake runs once per row.
class NewAppointmentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void booksNewCustomer();
    void booksKnownCustomer();
    void booksChosenServices();
    void fieldMessages_data();
    void fieldMessages();
    void startTakenMeanwhile();
    void startingDay_data();
    void startingDay();
    void agendaOpensFormOnItsDay();
    void durationChoices();
    void wheelScrollsTheFormNotItsChoices();
    void refusalsWhileSaving_data();
    void refusalsWhileSaving();
};

void NewAppointmentTest::initTestCase()
{
    // Runs once before every case. The cases that follow drive the workspace emulators and the
    // themed window this prepares.
    WORKSPACE_REQUIRE_EMULATORS();
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

// Happy path for an unknown cédula. It checks the whole saved record: the normalized phone, 45
// minutes as 2,700,000 ms, and the typed "10" stored as a 1000-cent deposit.
void NewAppointmentTest::booksNewCustomer()
{
    const Owner owner = newFormOwner();
    const QString day = tomorrow();
    auto window = test::openWorkspace(routes::newAppointment(day));
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    QCOMPARE(form->day(), day);

    QLineEdit *cedula = lineEdit(window.get(), QStringLiteral("Cédula"));
    QVERIFY(cedula);
    typeInto(cedula, QStringLiteral("8-901-2345"));
    leaveField(cedula);
    // The name and mobile are typed only after the lookup has said "Cliente nuevo", once the form
    // knows this cédula has no customer yet.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Cliente nuevo")), kWait);

    typeInto(lineEdit(window.get(), QStringLiteral("Nombre")), QStringLiteral("María José Castillo de Sánchez"));
    typeInto(lineEdit(window.get(), QStringLiteral("Celular")), QStringLiteral("6123-4567"));
    typeDescription(window.get(), QStringLiteral("Corte y barba"));
    auto *quick45 = qobject_cast<QAbstractButton *>(findByText(window.get(), QStringLiteral("45 min")));
    QVERIFY(quick45);
    // Clicking the quick choice sets the duration at once, but the picker asks for new free times.
    // That is why the test waits for Ready again before choosing a start.
    QTest::mouseClick(quick45, Qt::LeftButton, {}, quick45->rect().center());
    QCOMPARE(form->duration(), 45);
    QTRY_COMPARE_WITH_TIMEOUT(form->picker()->state(), SlotPicker::State::Ready, kWait);
    const QString start = chooseStart(window.get(), QStringLiteral("9:00 a. m."));
    QCOMPARE(start, localTime(day, QStringLiteral("09:00")).toIsoString());
    typeInto(lineEdit(window.get(), QStringLiteral("Monto recibido")), QStringLiteral("10"));

    clickSave(window.get());
    // A successful save shows as navigation: the last route becomes the agenda of the same day.
    QTRY_COMPARE_WITH_TIMEOUT(window->router().history().constLast(), routes::agendaDay(day), kWait);

    const std::optional<Customer> customer = getCustomer(*owner.db, owner.uid, QStringLiteral("8-901-2345"));
    QVERIFY(customer);
    QCOMPARE(customer->name, QStringLiteral("María José Castillo de Sánchez"));
    // "6123-4567" is stored as "+50761234567": the dash is dropped and the country code prefixed.
    QCOMPARE(customer->phone, QStringLiteral("+50761234567"));
    const QList<Appointment> booked = bookedOn(owner, day);
    QCOMPARE(booked.size(), 1);
    QCOMPARE(booked[0].startsAt, localTime(day, QStringLiteral("09:00")));
    QCOMPARE(msBetween(booked[0].startsAt, booked[0].endsAt), 45 * 60000);
    QCOMPARE(booked[0].description, QStringLiteral("Corte y barba"));
    // The appointment points at its customer by the cédula, which is the customer's nationalId.
    QCOMPARE(booked[0].customerId, customer->nationalId);
    QVERIFY(booked[0].deposit);
    QCOMPARE(booked[0].deposit->amountCents, 1000);
    QCOMPARE(booked[0].status, QStringLiteral("confirmed"));
}

// The shop's services fill the description and the duration, which stay editable; "Otra" goes
// back to a free description; the appointment stores what was chosen and its price, priced as
// the booking page offers the services when it is saved.
void NewAppointmentTest::booksChosenServices()
{
    // Three priced services go onto the owner's booking page: corte 30 min at 800 cents, barba 15
    // min at 500, tinte 60 min at 2500. The slug is "cangrejo-" plus the first eight characters of
    // the uid in lower case, so each owner gets its own.
    const Owner owner = newFormOwner();
    const QList<ServiceItem> offered{{"corte", "Corte de cabello", 30, 800},
                                     {"barba", "Arreglo de barba con toalla caliente", 15, 500},
                                     {"tinte", "Tinte", 60, 2500}};
    QVERIFY(saveBooking(*owner.db, owner.uid, {false, "cangrejo-" + owner.uid.left(8).toLower(), offered},
                        std::nullopt).ok);
    const QString day = tomorrow();
    auto window = test::openWorkspace(routes::newAppointment(day));
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    ServiceChooser *chooser = form->serviceChooser();
    // The chooser fills in after the booking page loads. The test waits until the barba option
    // exists before clicking anything.
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible() && chooser->option("barba"), kWait);
    const auto click = [](QAbstractButton *button) {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    auto *total = chooser->findChild<QLabel *>(QStringLiteral("servicesTotal"));
    QVERIFY(total);
    // With nothing chosen the total label stays hidden.
    QVERIFY(!total->isVisible());

    click(chooser->option("corte"));
    click(chooser->option("barba"));
    // Two choices join their names with ", ". The duration becomes 30 + 15 = 45, and the total
    // reads 800 + 500 = 1300 cents, shown as $13.00.
    QCOMPARE(form->description(), QStringLiteral("Corte de cabello, Arreglo de barba con toalla caliente"));
    QCOMPARE(form->duration(), 45);
    QVERIFY(total->isVisible());
    QCOMPARE(total->text(), QStringLiteral("Total: 45 min · $13.00"));
    QVERIFY(!chooser->otherOption()->isChecked());
    // Back to a free description, then the same two again.
    click(chooser->otherOption());
    // "Otra" clears the chosen list and the description and hides the total again.
    QVERIFY(chooser->chosen().isEmpty());
    QCOMPARE(form->description(), QString());
    QVERIFY(!total->isVisible());
    click(chooser->option("corte"));
    click(chooser->option("barba"));
    // Both stay the owner's to change.
    typeDescription(window.get(), QStringLiteral("Corte y barba, con navaja"));
    auto *quick60 = qobject_cast<QAbstractButton *>(findByText(window.get(), QStringLiteral("1 h")));
    // The 60-minute quick choice overrides the 45 that the services gave. The saved appointment
    // later keeps 60 minutes and the edited text while still listing both services.
    click(quick60);
    QCOMPARE(form->duration(), 60);

    QLineEdit *cedula = lineEdit(window.get(), QStringLiteral("Cédula"));
    typeInto(cedula, QStringLiteral("8-901-2346"));
    leaveField(cedula);
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Cliente nuevo")), kWait);
    typeInto(lineEdit(window.get(), QStringLiteral("Nombre")), QStringLiteral("Luis Batista"));
    typeInto(lineEdit(window.get(), QStringLiteral("Celular")), QStringLiteral("6123-4599"));
    QTRY_COMPARE_WITH_TIMEOUT(form->picker()->state(), SlotPicker::State::Ready, kWait);
    QVERIFY(!chooseStart(window.get(), QStringLiteral("9:00 a. m.")).isEmpty());

    // The beard service was taken off the booking page meanwhile: nothing is booked.
    QVERIFY(saveBooking(*owner.db, owner.uid, {false, "cangrejo-" + owner.uid.left(8).toLower(), {offered[0], offered[2]}},
                        std::nullopt).ok);
    clickSave(window.get());
    // The refusal shows as a message under "services". The store is then checked to hold nothing
    // for the day.
    QTRY_COMPARE_WITH_TIMEOUT(fieldError(window.get(), QStringLiteral("services")),
                              QStringLiteral("Ese servicio ya no se ofrece. Elige los servicios de nuevo."), kWait);
    QVERIFY(bookedOn(owner, day).isEmpty());

    // Offered again, at a new price: the appointment stores the price of the moment it is saved.
    QList<ServiceItem> repriced = offered;
    // Barba comes back at 600 cents instead of 500.
    repriced[1].priceCents = 600;
    QVERIFY(saveBooking(*owner.db, owner.uid, {false, "cangrejo-" + owner.uid.left(8).toLower(), repriced},
                        std::nullopt).ok);
    // Waits until the refused save has finished. A start is chosen again only if the picker no
    // longer holds one, so the second save has a start either way.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isSubmitting(), kWait);
    if (form->picker()->value().isEmpty())
        QVERIFY(!chooseStart(window.get(), QStringLiteral("9:00 a. m.")).isEmpty());
    clickSave(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(window->router().history().constLast(), routes::agendaDay(day), kWait);
    const QList<Appointment> booked = bookedOn(owner, day);
    QCOMPARE(booked.size(), 1);
    QCOMPARE(booked[0].description, QStringLiteral("Corte y barba, con navaja"));
    QCOMPARE(msBetween(booked[0].startsAt, booked[0].endsAt), 60 * 60000);
    // Both services are stored in the order chosen. Barba carries the price of the moment of
    // saving, 600, and the total is 800 + 600 = 1400 cents.
    QCOMPARE(booked[0].services.size(), 2);
    QCOMPARE(booked[0].services[0].id, QStringLiteral("corte"));
    QCOMPARE(booked[0].services[1].name, QStringLiteral("Arreglo de barba con toalla caliente"));
    QCOMPARE(booked[0].services[1].priceCents, qint64(600));
    QCOMPARE(booked[0].priceCents, std::optional<qint64>(1400));
    // Bookings made from this form are recorded with the Desk channel.
    QCOMPARE(booked[0].channel, Channel::Desk);
}

void NewAppointmentTest::booksKnownCustomer()
{
    const Owner owner = newFormOwner();
    // The customer exists before the form opens, with mobile "6987-6543". The later check proves
    // this stored number survives the "6000-0000" typed into the form.
    QVERIFY(createCustomer(*owner.db, owner.uid, QStringLiteral("Luis Alberto Batista"), QStringLiteral("6987-6543"),
                           QStringLiteral("4-711-1234"), nowInstant())
                .ok);
    const QString day = addDays(today(), 3);
    // Three days ahead, in a narrow 390×844 window.
    auto window = test::openWorkspace(routes::newAppointment(day), {390, 844});
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);

    // Name and mobile typed before the cédula are ignored once the customer is found.
    typeInto(lineEdit(window.get(), QStringLiteral("Nombre")), QStringLiteral("Otro Nombre"));
    typeInto(lineEdit(window.get(), QStringLiteral("Celular")), QStringLiteral("6000-0000"));
    QLineEdit *cedula = lineEdit(window.get(), QStringLiteral("Cédula"));
    typeInto(cedula, QStringLiteral("4-711-1234"));
    leaveField(cedula);
    // A known customer is shown with the last four digits of the stored mobile: "6987-6543"
    // becomes ****6543.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Cliente de antes · cel. ****6543")), kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("Luis Alberto Batista")));
    // Once the customer is found, Nombre and Celular can no longer be found as editable fields.
    // The widget named "name" still exists but is hidden.
    QVERIFY(!lineEdit(window.get(), QStringLiteral("Nombre")));
    QVERIFY(!lineEdit(window.get(), QStringLiteral("Celular")));
    QVERIFY(!window->findChild<QLineEdit *>(QStringLiteral("name"))->isVisibleTo(window.get()));

    typeDescription(window.get(), QStringLiteral("Degradado bajo"));
    QVERIFY(!chooseStart(window.get(), QStringLiteral("2:30 p. m.")).isEmpty());
    // A deposit of zero books without one.
    typeInto(lineEdit(window.get(), QStringLiteral("Monto recibido")), QStringLiteral("0.00"));
    clickSave(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(window->router().history().constLast(), routes::agendaDay(day), kWait);

    // The stored appointment takes the name from the customer record, not the "Otro Nombre" typed
    // earlier. The 2:30 p. m. choice becomes local 14:30.
    const QList<Appointment> booked = bookedOn(owner, day);
    QCOMPARE(booked.size(), 1);
    QCOMPARE(booked[0].customerName, QStringLiteral("Luis Alberto Batista"));
    QCOMPARE(booked[0].startsAt, localTime(day, QStringLiteral("14:30")));
    QVERIFY(!booked[0].deposit);
    const std::optional<Customer> customer = getCustomer(*owner.db, owner.uid, QStringLiteral("4-711-1234"));
    // The stored mobile stays as it was: the typed "6000-0000" did not replace it.
    QCOMPARE(customer->phone, QStringLiteral("+50769876543"));
}

void NewAppointmentTest::fieldMessages_data()
{
    QTest::addColumn<QString>("cedula");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<bool>("chooseStart");
    // Pairs of field name and expected message. Any of the six checked fields not listed must show
    // no message at all.
    QTest::addColumn<QStringList>("errors");   // field, message, field, message...

    const QString cedulaMsg = QStringLiteral("Escribe la cédula como en el documento (por ejemplo 8-123-4567)");
    const QString phoneMsg = QStringLiteral("Escribe un celular de Panamá (6xxx-xxxx)");
    // Every input is bad and no start is chosen: a cédula of letters, an empty name, a four-digit
    // mobile, a description of spaces only, a deposit of letters. Name is absent from the list, so
    // this row also requires no name message.
    QTest::newRow("everything wrong at once")
        << "abc" << "" << "1234" << "   " << "abc" << false
        << QStringList{"nationalId", cedulaMsg, "phone", phoneMsg, "description",
                       "Describe el trabajo de la cita", "deposit",
                       "Escribe el abono en dólares, por ejemplo 10.00", "startsAt", "Elige un horario"};
    // 27 characters. The input keeps 24, "8-123-4567-8-123-4567-8-", and that value is still
    // refused.
    QTest::newRow("cédula too long")
        << "8-123-4567-8-123-4567-8-123" << "Ana" << "6123-4567" << "Corte" << "" << true
        << QStringList{"nationalId", cedulaMsg};
    // The name holds a tab character between the two words and is refused for its characters. The
    // cédula "8-1-2" passes.
    QTest::newRow("name with a line break")
        << "8-1-2" << "Ana\tPérez" << "6123-4567" << "Corte" << "" << true
        << QStringList{"name", "El nombre tiene caracteres no válidos"};
    // A cédula with no customer behind it needs a name. In the next row, "5" is a deposit that
    // passes.
    QTest::newRow("new customer without name")
        << "8-222-3333" << "" << "6123-4567" << "Corte" << "" << true
        << QStringList{"name", "Escribe el nombre del cliente"};
    QTest::newRow("new customer without mobile")
        << "8-222-3334" << "Ana Pérez" << "" << "Corte" << "5" << true << QStringList{"phone", phoneMsg};
}

void NewAppointmentTest::fieldMessages()
{
    QFETCH(QString, cedula);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, description);
    QFETCH(QString, deposit);
    QFETCH(bool, chooseStart);
    QFETCH(QStringList, errors);

    const Owner owner = newFormOwner();
    const QString day = tomorrow();
    auto window = test::openWorkspace(routes::newAppointment(day));
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    // The cédula is typed without leaving the field, so no lookup is waited for. Nombre and
    // Celular stay editable for every row.
    typeInto(lineEdit(window.get(), QStringLiteral("Cédula")), cedula);
    // Typed rather than keyed, so a tab stays in the text.
    lineEdit(window.get(), QStringLiteral("Nombre"))->setText(name);
    typeInto(lineEdit(window.get(), QStringLiteral("Celular")), phone);
    typeDescription(window.get(), description);
    typeInto(lineEdit(window.get(), QStringLiteral("Monto recibido")), deposit);
    if (chooseStart)
        QVERIFY(!::chooseStart(window.get(), QStringLiteral("10:00 a. m.")).isEmpty());

    clickSave(window.get());
    // Waits until the save attempt has ended and the first listed field shows its message. Only
    // then is the absence of the other messages meaningful.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isSubmitting() && !fieldError(window.get(), errors[0]).isEmpty(), kWait);
    const QStringList fields{"nationalId", "name", "phone", "description", "deposit", "startsAt"};
    for (const QString &field : fields) {
        const qsizetype at = errors.indexOf(field);
        // The even-index check makes only field names count, not message texts. Example: for
        // {"phone", phoneMsg}, phone sits at 0 and expects phoneMsg, while name is not found (-1)
        // and expects an empty string.
        const QString expected = at >= 0 && at % 2 == 0 ? errors[at + 1] : QString();
        QCOMPARE(fieldError(window.get(), field), expected);
    }
    // Nothing was booked and the typed texts stay.
    QVERIFY(bookedOn(owner, day).isEmpty());
    // The cédula input takes 24 characters at most.
    QCOMPARE(lineEdit(window.get(), QStringLiteral("Cédula"))->text(), cedula.left(24));
    // A refused save leaves the window on the new-appointment route of the same day.
    QCOMPARE(window->router().history().constLast(), routes::newAppointment(day));
}

void NewAppointmentTest::startTakenMeanwhile()
{
    const Owner owner = newFormOwner();
    const QString day = tomorrow();
    // A low window: the form scrolls, so the owner can be scrolled down to "Guardar cita".
    auto window = test::openWorkspace(routes::newAppointment(day), {1280, 560});
    // The window must be active for QApplication::focusWidget to report the first field, and for
    // the Space and Tab key checks at the end.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    QLineEdit *cedula = lineEdit(window.get(), QStringLiteral("Cédula"));
    // The form opened with the window: focus is on its first field, not on the panel.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), cedula, kWait);
    typeInto(cedula, QStringLiteral("8-345-6789"));
    typeInto(lineEdit(window.get(), QStringLiteral("Nombre")), QStringLiteral("Roberto Méndez"));
    typeInto(lineEdit(window.get(), QStringLiteral("Celular")), QStringLiteral("6555-1212"));
    typeDescription(window.get(), QStringLiteral("Tinte y corte"));
    // The chosen 11:00 start runs to 11:30 with the default 30 minutes, so it overlaps the
    // 10:45–11:15 booking made next.
    const QString start = chooseStart(window.get(), QStringLiteral("11:00 a. m."));
    QVERIFY(!start.isEmpty());

    // Another client books 10:45-11:15 on the same station after the times were shown.
    {
        // A second Firestore client on the emulator named by the environment, signed with the
        // current id token. It plays another device writing the same owner's data.
        cloud::FirestoreOptions options;
        options.baseUrl = QStringLiteral("http://") + qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
        options.projectId = qEnvironmentVariable("VORNA_PROJECT_ID");
        options.bearerToken = [] { return getCloud().auth->idToken(); };
        auto other = std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), options);
        Customer walkIn{QStringLiteral("8-1-1"), QStringLiteral("Pedro Pérez"), QStringLiteral("+50761112222"), {}};
        // ensureAgendaResource gives the owner's station, the same resource the form books on, so
        // the two bookings compete for one agenda.
        const Resource station = ensureAgendaResource(*other, owner.uid, nowInstant());
        QVERIFY(createAppointment(*other, owner.uid, walkIn, station, localTime(day, QStringLiteral("10:45")), 30,
                                  QStringLiteral("Barba"), std::nullopt, nowInstant())
                    .ok);
    }

    // The owner scrolled down to "Guardar cita"; the banner at the top of the form comes into view.
    QScrollArea *scroll = nullptr;
    // Walks up the parents to the nearest scroll area that holds the form.
    for (QWidget *w = form->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    QVERIFY(scroll);
    // Waits until the content is taller than the view, so scrolling to the maximum really moves
    // the banner out of sight.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, kWait);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The banner is in view only when it is visible and its whole rectangle, mapped into viewport
    // coordinates, fits inside the viewport. A banner cut off at the top counts as out of view.
    const auto bannerInView = [scroll, form] {
        QWidget *banner = form->formError();
        const QRect at(banner->mapTo(scroll->viewport(), QPoint(0, 0)), banner->size());
        return banner->isVisible() && scroll->viewport()->rect().contains(at);
    };
    // Precondition: scrolled to the bottom, the banner cannot be seen yet, so the later check
    // proves the form scrolled back to it.
    QVERIFY(!bannerInView());
    clickSave(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(form->formError()->message(), QStringLiteral("Ese horario se acaba de ocupar"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(bannerInView(), kWait);
    // Fresh times without the taken one, nothing chosen, the customer's texts kept.
    QTRY_COMPARE_WITH_TIMEOUT(form->picker()->state(), SlotPicker::State::Ready, kWait);
    QCOMPARE(form->picker()->value(), QString());
    QStringList values;
    for (const FreeTime &time : form->picker()->choices())
        values << time.value;
    QVERIFY(!values.isEmpty());
    // The reloaded times leave out 11:00 and 10:45 but offer 11:15, when the other booking ends.
    QVERIFY(!values.contains(start));
    QVERIFY(!values.contains(localTime(day, QStringLiteral("10:45")).toIsoString()));
    QVERIFY(values.contains(localTime(day, QStringLiteral("11:15")).toIsoString()));
    QCOMPARE(lineEdit(window.get(), QStringLiteral("Nombre"))->text(), QStringLiteral("Roberto Méndez"));
    // The only booking is the other client's. The form's own save wrote nothing.
    QCOMPARE(bookedOn(owner, day).size(), 1);
    // Focus waits on the fresh times, where the owner picks again: Space chooses the focused
    // one and Tab goes on past the grid to the next block.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SlotChoice *>(QApplication::focusWidget()), kWait);
    // The static_cast is sound because the wait above confirmed the focused widget is a
    // SlotChoice.
    auto *focusedChoice = static_cast<SlotChoice *>(QApplication::focusWidget());
    QVERIFY(form->picker()->isAncestorOf(focusedChoice));
    // Focus goes to the first fresh choice, so the owner picks again from the top of the list.
    QCOMPARE(focusedChoice->value(), values.first());
    QTest::keyClick(focusedChoice, Qt::Key_Space);
    QCOMPARE(form->picker()->value(), values.first());
    QTest::keyClick(focusedChoice, Qt::Key_Tab);
    QVERIFY(!form->picker()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(a11y::name(QApplication::focusWidget()), QStringLiteral("Monto recibido"));
    // The customer was not created either: the check came before any write.
    QVERIFY(!getCustomer(*owner.db, owner.uid, QStringLiteral("8-345-6789")));
}

void NewAppointmentTest::startingDay_data()
{
    QTest::addColumn<QString>("dia");
    QTest::addColumn<QString>("expected");
    // The form accepts days from today up to 30 days ahead. Any day outside that range, an
    // impossible date or a missing day falls back to today.
    QTest::newRow("in five days") << addDays(today(), 5) << addDays(today(), 5);
    QTest::newRow("last bookable day") << addDays(today(), 30) << addDays(today(), 30);
    QTest::newRow("beyond the horizon") << addDays(today(), 31) << today();
    QTest::newRow("yesterday") << addDays(today(), -1) << today();
    QTest::newRow("not a day") << QStringLiteral("2025-02-30") << today();
    QTest::newRow("missing") << QString() << today();
}

void NewAppointmentTest::startingDay()
{
    QFETCH(QString, dia);
    QFETCH(QString, expected);
    // The returned owner is not needed here. The call only makes sure a freshly signed-up owner is
    // signed in before the window opens.
    newFormOwner();
    auto window = test::openWorkspace(routes::newAppointment(dia), {390, 844});
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    QCOMPARE(form->day(), expected);
    // The picker's request uses the same day as the form, so the free times shown belong to the
    // day displayed.
    QCOMPARE(form->picker()->request().day, expected);
    auto *header = window->findChild<PageHeader *>();
    QVERIFY(header);
    // The header's back target is the agenda of the day the form settled on, not of the day asked
    // for in the route.
    QCOMPARE(header->target(), routes::agendaDay(expected));
    QCOMPARE(header->title(), QStringLiteral("Nueva cita"));
    QVERIFY(findByAccessibleName(window.get(), QStringLiteral("Volver a la agenda")));
    // Only the station is offered: no choice of barber.
    QVERIFY(!window->findChild<QComboBox *>(QStringLiteral("resourceId"))->isVisibleTo(window.get()));
    QCOMPARE(form->resourceId(), QStringLiteral("agenda"));
}

void NewAppointmentTest::agendaOpensFormOnItsDay()
{
    const Owner owner = newFormOwner();
    Resource ana{QString(), QStringLiteral("Ana"), QStringLiteral("person"), true, {}, {}};
    Resource beto{QString(), QStringLiteral("Beto"), QStringLiteral("person"), true, {}, {}};
    // Carlos is saved inactive, so the drop-down must leave him out.
    Resource gone{QString(), QStringLiteral("Carlos"), QStringLiteral("person"), false, {}, {}};
    // saveResource returns the new id, which is written back so ana.id can be compared with the
    // form's default choice.
    for (Resource *r : {&ana, &beto, &gone})
        r->id = saveResource(*owner.db, owner.uid, *r, nowInstant());
    const QString day = addDays(today(), 2);
    auto window = test::openWorkspace(routes::agendaDay(day));
    // The agenda loads after the window opens. The test waits for its "Nueva cita" button before
    // clicking it.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Nueva cita")), kWait);
    auto *open = qobject_cast<QAbstractButton *>(findByText(window.get(), QStringLiteral("Nueva cita")));
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    QCOMPARE(window->router().history().constLast(), routes::newAppointment(day));
    QCOMPARE(form->day(), day);
    // Two active barbers: the drop-down lists them, never the inactive one nor the station.
    auto *barber = window->findChild<QComboBox *>(QStringLiteral("resourceId"));
    QVERIFY(barber);
    QCOMPARE(barber->accessibleName(), QStringLiteral("Barbero"));
    QVERIFY(barber && barber->isVisibleTo(window.get()));
    QStringList names;
    for (int i = 0; i < barber->count(); ++i)
        names << barber->itemText(i);
    // Only Ana and Beto are listed, in that order. The first one is preselected, so the form's
    // resourceId equals ana.id.
    QCOMPARE(names, (QStringList{"Ana", "Beto"}));
    QCOMPARE(form->resourceId(), ana.id);
    // Barbers without weekly hours have no free times.
    QCOMPARE(form->picker()->statusText(), SlotPicker::kEmptyText);
}

void NewAppointmentTest::wheelScrollsTheFormNotItsChoices()
{
    const Owner owner = newFormOwner();
    // Two active barbers make the barber drop-down visible, so it can be scrolled over.
    for (const char *name : {"Ana", "Beto"}) {
        Resource barber{QString(), QString::fromLatin1(name), QStringLiteral("person"), true, {}, {}};
        saveResource(*owner.db, owner.uid, barber, nowInstant());
    }
    const QString day = addDays(today(), 3);
    auto window = test::openWorkspace(routes::newAppointment(day), {390, 844});
    NewAppointmentForm *form = waitForForm(window.get());
    QVERIFY(form);
    // The scroll area is looked for inside the form first, then among its ancestors.
    auto *scroll = form->findChild<QScrollArea *>();
    if (!scroll) {
        for (QWidget *w = form->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea *>(w);
    }
    QVERIFY(scroll);
    // Waits until the page can scroll, since a wheel event on a page that fits the view would move
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, kWait);
    const QString resource = form->resourceId();
    const int duration = form->duration();
    // The owner scrolls down the form with the pointer passing over the date, the barber and the
    // other durations, one notch over each, without having clicked any of them.
    // The inputs by their field names: the day, the barber and the other durations.
    for (const QString &name : {QStringLiteral("day"), QStringLiteral("resourceId"), QStringLiteral("otherDuration")}) {
        auto *input = window->findChild<QWidget *>(name);
        QVERIFY2(input && input->isVisibleTo(window.get()), qPrintable(name));
        QVERIFY(!input->hasFocus());
        scroll->verticalScrollBar()->setValue(0);
        const int top = scroll->verticalScrollBar()->value();
        const QPointF at = input->rect().center();
        // A single notch down (angle delta −120) at the centre of an input that does not have
        // focus.
        QWheelEvent down(at, input->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(input, &down);
        // The page moved, and the day, barber and duration stayed as they were, so the notch went
        // to the page and none of the three inputs used it.
        QVERIFY2(scroll->verticalScrollBar()->value() > top, qPrintable(name));
        QCOMPARE(form->day(), day);
        QCOMPARE(form->resourceId(), resource);
        QCOMPARE(form->duration(), duration);
    }
    // The picker still asks for the starting day, so no notch on the date input started a load for
    // another day.
    QCOMPARE(form->picker()->request().day, day);
}

void NewAppointmentTest::durationChoices()
{
    // The duration controls alone, with free times that never change.
    const QList<Resource> station{defaultStation()};
    const QString day = tomorrow();
    const QString nine = localTime(day, QStringLiteral("09:00")).toIsoString();
    // Every request the form sends to the loader, in order. The QTRY checks read it to see which
    // durations were asked for.
    QList<FreeTimesRequest> asked;
    // Nobody is looked up nor booked here: the context only has to be there.
    const PanelContext context(QString(), nullptr, nullptr, Business{}, systemNow, {});
    // The form is built on its own with the station as its only resource. The bookable range runs
    // from today to 30 days ahead, and it starts on tomorrow.
    NewAppointmentForm form(context, station, today(), addDays(today(), 30), day, [&](const FreeTimesRequest &request) {
        // The append is posted to the application object's thread, so asked grows only while
        // events are processed, which the QTRY loops below do.
        QMetaObject::invokeMethod(qApp, [&asked, request] { asked.append(request); });
        // Each load returns one 9:00 start on the asked day, so the chosen start is always on
        // offer again.
        return FreeTimes{{{localTime(request.day, QStringLiteral("09:00")).toIsoString(), QStringLiteral("9:00 a. m.")}},
                         {}};
    });
    form.resize(700, 900);
    form.show();
    QTRY_COMPARE(form.picker()->state(), SlotPicker::State::Ready);
    // setValue gives true here because 9:00 is among the loaded choices. The chosen start is what
    // the duration change must forget.
    QVERIFY(form.picker()->setValue(nine));

    auto *quick = form.findChild<ToggleGroup *>();
    auto *other = form.findChild<QComboBox *>(QStringLiteral("otherDuration"));
    QVERIFY(quick && other);
    QCOMPARE(other->accessibleName(), QStringLiteral("Otra duración"));
    // The default duration is the 30-minute quick choice, with the drop-down on its "Otra" entry.
    QCOMPARE(quick->value(), QStringLiteral("30"));
    QCOMPARE(other->currentText(), QStringLiteral("Otra"));

    // 45 from the drop-down is the quick choice.
    other->setCurrentIndex(other->findData(QStringLiteral("45")));
    // setCurrentIndex alone does not emit activated, a signal Qt sends only on user interaction,
    // so the test emits it to stand for the owner's pick.
    emit other->activated(other->currentIndex());
    QCOMPARE(form.duration(), 45);
    // 45 is also a quick choice, so it lights up there and the drop-down goes back to "Otra".
    QCOMPARE(quick->value(), QStringLiteral("45"));
    QCOMPARE(other->currentText(), QStringLiteral("Otra"));
    // A new duration forgets the chosen start and asks again.
    QCOMPARE(form.picker()->value(), QString());
    QTRY_COMPARE(form.picker()->request().durationMinutes, 45);
    // The picker may fold quick changes into one request: the next choice waits until the
    // loader has been asked for this one.
    QTRY_VERIFY(!asked.isEmpty() && asked.constLast().durationMinutes == 45);

    // 90 stays in the drop-down, no quick choice lit.
    other->setCurrentIndex(other->findData(QStringLiteral("90")));
    emit other->activated(other->currentIndex());
    QCOMPARE(form.duration(), 90);
    // 90 has no quick choice. None is lit, the drop-down shows "1 h 30 min", and the submitted
    // value is "90".
    QCOMPARE(quick->value(), QString());
    QCOMPARE(other->currentText(), QStringLiteral("1 h 30 min"));
    QCOMPARE(form.values().value(QStringLiteral("durationMinutes")).toString(), QStringLiteral("90"));
    QTRY_VERIFY(!asked.isEmpty() && asked.constLast().durationMinutes == 90);

    // Clicking the lit quick choice again keeps it.
    auto *sixty = quick->button(QStringLiteral("60"));
    QTest::mouseClick(sixty, Qt::LeftButton, {}, sixty->rect().center());
    // A second click on the lit choice does not clear it. The duration stays 60.
    QTest::mouseClick(sixty, Qt::LeftButton, {}, sixty->rect().center());
    QCOMPARE(form.duration(), 60);
    QCOMPARE(quick->value(), QStringLiteral("60"));

    // Every duration chosen reached the loader.
    QTRY_VERIFY(!asked.isEmpty() && asked.constLast().durationMinutes == 60);
    QList<int> durations;
    for (const FreeTimesRequest &request : asked)
        durations << request.durationMinutes;
    // The exact list shows the first load at 30, then one request for each chosen duration. The
    // second click on 60 added no request.
    QCOMPARE(durations, (QList<int>{30, 45, 90, 60}));
}

using Setup = std::function<std::optional<Session>(const Owner &, FormData &)>;
// Registers the setup function type with Qt so it can be stored in a test data column. It receives
// the owner and the form data, may change either, and returns the session to save with; nullopt
// stands for signed out.
Q_DECLARE_METATYPE(Setup)

void NewAppointmentTest::refusalsWhileSaving_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("field");      // empty: the banner
    QTest::addColumn<QString>("message");

    // Ana is saved active, then saved again as inactive, and the form still names her. The save
    // must refuse the barber with a message under resourceId.
    QTest::newRow("barber deactivated since the form loaded")
        << Setup([](const Owner &o, FormData &form) -> std::optional<Session> {
               Resource ana{QString(), QStringLiteral("Ana"), QStringLiteral("person"), true, {}, {}};
               ana.id = saveResource(*o.db, o.uid, ana, nowInstant());
               ana.active = false;
               saveResource(*o.db, o.uid, ana, nowInstant());
               form[QStringLiteral("resourceId")] = ana.id;
               return Session{o.uid, o.db};
           })
        << "resourceId" << "Elige quién atiende";
    // Another customer, with cédula 8-1-1, already holds the mobile that the form enters for the
    // new cédula 8-2-2.
    QTest::newRow("mobile of another customer")
        << Setup([](const Owner &o, FormData &) -> std::optional<Session> {
               createCustomer(*o.db, o.uid, QStringLiteral("Ana Pérez"), QStringLiteral("6123-4567"),
                              QStringLiteral("8-1-1"), nowInstant());
               return Session{o.uid, o.db};
           })
        << "phone" << "Ese celular ya es de otro cliente";
    QTest::newRow("store unreachable")
        << Setup([](const Owner &o, FormData &) -> std::optional<Session> {
               cloud::FirestoreOptions options;
               // Port 1 on localhost has nothing listening. With a 2000 ms timeout the save fails
               // fast and shows the generic banner.
               options.baseUrl = QStringLiteral("http://127.0.0.1:1");
               options.projectId = qEnvironmentVariable("VORNA_PROJECT_ID");
               options.bearerToken = [] { return getCloud().auth->idToken(); };
               options.timeoutMs = 2000;
               return Session{o.uid, std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), options)};
           })
        << "" << "No pudimos guardar los cambios. Intenta de nuevo.";
    QTest::newRow("signed out")
        << Setup([](const Owner &, FormData &) -> std::optional<Session> { return std::nullopt; })
        << "" << "Tu sesión terminó. Vuelve a ingresar.";
}

void NewAppointmentTest::refusalsWhileSaving()
{
    QFETCH(Setup, setup);
    QFETCH(QString, field);
    QFETCH(QString, message);
    const Owner owner = newFormOwner();
    const Resource station = ensureAgendaResource(*owner.db, owner.uid, nowInstant());
    const QString day = tomorrow();
    // Valid data for a new customer on the station at 9:00 tomorrow. Each row's setup introduces
    // the one refusal it tests.
    FormData form{{"nationalId", "8-2-2"},       {"name", "Beto Ruiz"},     {"phone", "6123-4567"},
                  {"description", "Corte"},      {"durationMinutes", "30"}, {"resourceId", station.id},
                  {"day", day},                  {"startsAt", localTime(day, QStringLiteral("09:00")).toIsoString()},
                  {"deposit", ""}};
    const std::optional<Session> session = setup(owner, form);

    // The save is called directly, without any window. Its result carries no next route when
    // refused, with either a banner error or per-field errors.
    const NewAppointmentResult result = createPanelAppointment(form, session, nowInstant());
    QVERIFY(!result.next);
    if (field.isEmpty()) {
        // An empty field column means the refusal is expected as the banner, error, whose text
        // must match.
        QCOMPARE(result.error.value_or(QString()), message);
    } else {
        QVERIFY(!result.error);
        // Only the resourceId and phone fields are used by the rows, so these two are the only
        // ones read.
        const std::optional<QString> got = field == QLatin1String("resourceId") ? result.fieldErrors.resourceId
                                                                                 : result.fieldErrors.phone;
        QCOMPARE(got.value_or(QString()), message);
    }
    // A store failure is logged under the form's op; nothing was booked and no customer made.
    QCOMPARE(result.logged ? result.logged->op : QString(),
             QTest::currentDataTag() == QByteArray("store unreachable") ? QStringLiteral("createPanelAppointment")
                                                                       : QString());
    // The checks read through the owner's own connection, not the session the setup returned.
    // Nothing was booked and no customer was made, even in the rows whose session pointed
    // elsewhere.
    QVERIFY(bookedOn(owner, day).isEmpty());
    QVERIFY(!getCustomer(*owner.db, owner.uid, QStringLiteral("8-2-2")));
}

VORNA_TEST_MAIN(NewAppointmentTest)
#include "newappointment_test.moc"
