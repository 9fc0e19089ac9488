// The week at a glance and the printed day sheet in the real window against the emulators: the
// days side by side with their counts and free time, a day's header opening it in the agenda,
// one barber at a time, a booking made elsewhere showing without losing the focus or the scroll,
// the seven rows of a phone, and the day sheet printed to PDF with the customers' names and
// mobiles but never their cédulas.

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "testsupport/seed.h"
#include "tests/testmain.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/routelink.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/statusline.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/daysheet.h"
#include "ui/workspace/agenda/printday.h"
#include "ui/workspace/agenda/weekscreen.h"
#include "ui/workspace/agenda/weekviews.h"
#include "workspacetest.h"

#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vorna;
using testsupport::Booking;
using test::click;
using test::kWait;

namespace {

// A Monday far from the real calendar, so the week never depends on the day the tests run.
const QString kMonday = QStringLiteral("2030-03-04");
QString weekDay(int offset) { return addDays(kMonday, offset); }
const Instant kWeekNow = localTime(kMonday, QStringLiteral("08:00"));

QList<WeeklyHours> hours(QList<int> weekdays, const char *from, const char *to)
{
    QList<WeeklyHours> out;
    for (int d : weekdays)
        out.append({d, QString::fromLatin1(from), QString::fromLatin1(to)});
    return out;
}

// Ana works Monday to Saturday 9-17, Beto Monday to Saturday 10-14. Monday: Carla with Ana at
// 9:00 (attended), Luis with Beto at 10:00; Thursday: Marta with Ana at 15:00, and Pedro's 11:00
// with Beto cancelled.
struct WeekShop {
    testsupport::Owner owner = test::signedInOwner(QStringLiteral("semana"), QStringLiteral("Barbería Los Siete Días"));
    testsupport::Seeded seeded =
        testsupport::Seed(owner, kWeekNow)
            .staff(QStringLiteral("Ana Castillo"), hours({1, 2, 3, 4, 5, 6}, "09:00", "17:00"))
            .staff(QStringLiteral("Beto Ríos"), hours({1, 2, 3, 4, 5, 6}, "10:00", "14:00"))
            .customer(QStringLiteral("Carla Díaz"), QStringLiteral("6333-4444"), QStringLiteral("8-333-444"))
            .customer(QStringLiteral("Luis Ábrego"), QStringLiteral("6222-3344"), QStringLiteral("8-123-4567"))
            .customer(QStringLiteral("Marta Núñez"), QStringLiteral("6555-0101"), QStringLiteral("4-150-880"))
            .customer(QStringLiteral("Pedro Quintero"), QStringLiteral("6777-1212"), QStringLiteral("8-900-1122"))
            .appointment({.day = weekDay(0), .time = QStringLiteral("09:00"), .minutes = 30,
                         .customer = QStringLiteral("Carla Díaz"),
                          .description = QStringLiteral("Corte clásico"), .event = QString(AppointmentEvent::Complete),
                          .staff = QStringLiteral("Ana Castillo")})
            .appointment({.day = weekDay(0), .time = QStringLiteral("10:00"), .minutes = 45,
                         .customer = QStringLiteral("Luis Ábrego"),
                          .description = QStringLiteral("Barba con toalla caliente"), .staff = QStringLiteral("Beto Ríos")})
            .appointment({.day = weekDay(3), .time = QStringLiteral("15:00"), .minutes = 60,
                         .customer = QStringLiteral("Marta Núñez"),
                          .description = QStringLiteral("Tinte"), .staff = QStringLiteral("Ana Castillo")})
            .appointment({.day = weekDay(0), .time = QStringLiteral("11:00"), .minutes = 30,
                         .customer = QStringLiteral("Pedro Quintero"),
                          .description = QStringLiteral("Corte"), .event = QString(AppointmentEvent::Cancel),
                          .staff = QStringLiteral("Beto Ríos")})
            .apply();
    std::shared_ptr<cloud::Firestore> other = testsupport::ownerStore(owner.uid);

    QString id(const QString &name) const { return seeded.resource(name); }
};

test::PinnedClock pinned() { return test::PinnedClock(kWeekNow); }

WeekScreen *weekScreen(QWidget *window)
{
    auto *screen = window->findChild<WeekScreen *>();
    return screen && screen->isVisible() && screen->days().size() == 7 ? screen : nullptr;
}

template <typename T>
T *shown(QWidget *window, const QString &name)
{
    auto *w = window->findChild<T *>(name);
    return w && w->isVisibleTo(window) ? w : nullptr;
}

// The accessible name of the day's header on show, or an empty text while the week is redrawn.
QString headerName(QWidget *window, const QString &day)
{
    auto *header = shown<WeekDayHeader>(window, QStringLiteral("day-") + day);
    return header ? header->accessibleName() : QString();
}

QString currentAddress(MainWindow *window)
{
    return window->router().history().value(window->router().history().size() - 1);
}

// The words of a PDF file as pdftotext reads them: letters and digits, everything else (the
// hyphen of "6123-4567" and "8-123-456" included, whatever character the font maps it to) a
// single space, so wrapped cells read on.
QString pdfWords(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (QChar &c : text) {
        if (!c.isLetterOrNumber())
            c = u' ';
    }
    return u' ' + text.simplified() + u' ';
}

} // namespace

class WeekTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WORKSPACE_REQUIRE_EMULATORS();
        QVERIFY(test::useWorkspaceEmulators());
        test::installTheme();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/deps.sh installs poppler-utils");
    }
    void cleanupTestCase() { ioPool().waitForDone(); }

    // Seven columns with their counts, free time and blocks; a day's header opens that day.
    void daysSideBySideAndTheHeaderOpensTheDay()
    {
        WeekShop shop;
        const test::PinnedClock clock = pinned();
        auto window = test::openWorkspace(routes::week(weekDay(2)), {1280, 820}, clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(weekScreen(window.get()), kWait);
        WeekScreen *screen = weekScreen(window.get());
        QCOMPARE(screen->monday(), kMonday);
        QVERIFY(screen->showsColumns());

        // Monday: two appointments (the cancelled one left out); Tuesday: Ana 8 h and Beto 4 h free.
        auto *monday = shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(0));
        QVERIFY(monday);
        QVERIFY2(monday->accessibleName().startsWith(QStringLiteral("Lunes 4 de marzo, hoy, 2 citas, ")),
                 qPrintable(monday->accessibleName()));
        auto *tuesday = shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(1));
        QVERIFY(tuesday);
        QCOMPARE(tuesday->accessibleName(), QStringLiteral("Martes 5 de marzo, 0 citas, 12 h libres"));
        QCOMPARE(shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(6))->accessibleName(),
                 QStringLiteral("Domingo 10 de marzo, 0 citas, Sin horas libres"));

        // The attended one is dimmed and says so; with every barber shown, each block names its barber.
        const QString carla = shop.seeded.appointments.at(0);
        auto *attended = shown<WeekBlock>(window.get(), QStringLiteral("appointment-") + carla);
        QVERIFY(attended);
        QVERIFY(attended->isDimmed());
        QCOMPARE(attended->accessibleName(), QStringLiteral("9:00 a. m., Carla Díaz, Ana Castillo, Atendida"));
        QVERIFY(!window->findChild<WeekBlock *>(QStringLiteral("appointment-") + shop.seeded.appointments.at(3)));
        // Monday's blocks stand under Monday's header, in the same column.
        QCOMPARE(attended->mapTo(window.get(), QPoint()).x(), monday->mapTo(window.get(), QPoint()).x());

        // The week after, on the same screen, and back to this week.
        QWidget *next = test::findByAccessibleName(window.get(), QStringLiteral("Semana siguiente"));
        click(next);
        QTRY_COMPARE_WITH_TIMEOUT(screen->monday(), weekDay(7), kWait);
        QCOMPARE(weekScreen(window.get()), screen);
        QTRY_COMPARE_WITH_TIMEOUT(headerName(window.get(), weekDay(7)), QStringLiteral("Lunes 11 de marzo, 0 citas, 12 h libres"), kWait);
        RouteLink *thisWeek = nullptr;
        for (RouteLink *link : window->findChildren<RouteLink *>()) {
            if (link->text() == QStringLiteral("Volver a esta semana") && link->isVisibleTo(window.get()))
                thisWeek = link;
        }
        QVERIFY(thisWeek);
        click(thisWeek);
        QTRY_COMPARE_WITH_TIMEOUT(screen->monday(), kMonday, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(headerName(window.get(), weekDay(1)).startsWith(QStringLiteral("Martes 5 de marzo")),
                                 kWait);
        QVERIFY(!thisWeek->isVisibleTo(window.get()));

        tuesday = shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(1));
        click(tuesday);
        QTRY_COMPARE_WITH_TIMEOUT(currentAddress(window.get()), routes::agendaDay(weekDay(1)), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<AgendaScreen *>() && window->findChild<AgendaScreen *>()->isVisible(), kWait);
        QCOMPARE(window->findChild<AgendaScreen *>()->day(), weekDay(1));
    }

    // A booking made on another computer shows in the week while the focus and the scroll
    // position stay where the owner left them; then one barber chosen, on the same screen.
    void liveChangeKeepsFocusAndScrollThenOneBarber()
    {
        WeekShop shop;
        Resource ana;
        for (const Resource &r : listStaff(*shop.other, shop.owner.uid)) {
            if (r.id == shop.id(QStringLiteral("Ana Castillo")))
                ana = r;
        }
        // A full Monday makes the page taller than the window.
        const Customer regular{QStringLiteral("8-600-6006"), QStringLiteral("Iris Soto"), QStringLiteral("+50768880000"), std::nullopt};
        for (int i = 0; i < 8; ++i)
            QVERIFY(createAppointment(*shop.other, shop.owner.uid, regular, ana,
                                      localTime(weekDay(0), QStringLiteral("11:00")).plusMinutes(30 * i), 30,
                                      QStringLiteral("Corte"), std::nullopt, kWeekNow)
                        .ok);
        const test::PinnedClock clock = pinned();
        auto window = test::openWorkspace(routes::week(weekDay(0)), {1280, 560}, clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(weekScreen(window.get()), kWait);
        WeekScreen *screen = weekScreen(window.get());

        auto *thursday = shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(3));
        QVERIFY(thursday);
        thursday->setFocus(Qt::TabFocusReason);
        auto *scroll = screen->findChild<QScrollArea *>();
        // Half way down: a page whose first layout settles a few pixels shorter keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 300, kWait);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        const int scrolled = scroll->verticalScrollBar()->value();
        QTRY_VERIFY_WITH_TIMEOUT(getCloud().live->isConnected(), kWait);

        const Customer walkIn{QStringLiteral("8-700-7007"), QStringLiteral("Raúl Vega"), QStringLiteral("+50769990000"), std::nullopt};
        Resource beto;
        for (const Resource &r : listStaff(*shop.other, shop.owner.uid)) {
            if (r.id == shop.id(QStringLiteral("Beto Ríos")))
                beto = r;
        }
        QVERIFY(createAppointment(*shop.other, shop.owner.uid, walkIn, beto, localTime(weekDay(3),
                                                                                       QStringLiteral("12:00")), 60,
                                  QStringLiteral("Corte"), std::nullopt, kWeekNow)
                    .ok);
        QTRY_COMPARE_WITH_TIMEOUT(headerName(window.get(), weekDay(3)), QStringLiteral("Jueves 7 de marzo, 2 citas, 10 h libres"), kWait);
        auto *redrawn = shown<WeekDayHeader>(window.get(), QStringLiteral("day-") + weekDay(3));
        QVERIFY(redrawn != thursday);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(redrawn), kWait);
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);

        SelectField *chooser = nullptr;
        for (SelectField *field : window->findChildren<SelectField *>()) {
            if (field->isVisibleTo(window.get()) && field->label() == QStringLiteral("Barbero"))
                chooser = field;
        }
        QVERIFY(chooser);
        QCOMPARE(chooser->count(), 3);
        const int index = chooser->comboBox()->findText(QStringLiteral("Beto Ríos"));
        QVERIFY(index > 0);
        chooser->comboBox()->setCurrentIndex(index);
        emit chooser->comboBox()->activated(index);
        QTRY_COMPARE_WITH_TIMEOUT(screen->barber(), beto.id, kWait);
        QCOMPARE(weekScreen(window.get()), screen);
        QCOMPARE(currentAddress(window.get()), routes::week(kMonday, beto.id));
        QTRY_COMPARE_WITH_TIMEOUT(headerName(window.get(), weekDay(1)), QStringLiteral("Martes 5 de marzo, 0 citas, 4 h libres"), kWait);
        QCOMPARE(headerName(window.get(), weekDay(3)), QStringLiteral("Jueves 7 de marzo, 1 cita, 3 h libres"));
        QCOMPARE(screen->days().at(0).appointments.size(), qsizetype(1));
    }

    // A phone shows the week as seven rows of counts; a row opens its day.
    void phoneRowsOpenTheDay()
    {
        WeekShop shop;
        const test::PinnedClock clock = pinned();
        auto window = test::openWorkspace(routes::week(weekDay(4)), {390, 844}, clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(weekScreen(window.get()), kWait);
        QVERIFY(!weekScreen(window.get())->showsColumns());
        QVERIFY(!window->findChild<WeekBlock *>());
        QStringList rows;
        for (LinkCard *card : window->findChildren<LinkCard *>()) {
            if (card->isVisibleTo(window.get()) && card->objectName().startsWith(QStringLiteral("day-")))
                rows << card->accessibleName();
        }
        QCOMPARE(rows.size(), 7);
        QVERIFY2(rows.at(3).contains(QStringLiteral("Jueves 7 de marzo")) && rows.at(3).contains(QStringLiteral("1 cita · 11 h libres")),
                 qPrintable(rows.join(u'\n')));

        click(shown<LinkCard>(window.get(), QStringLiteral("day-") + weekDay(3)));
        QTRY_COMPARE_WITH_TIMEOUT(currentAddress(window.get()), routes::agendaDay(weekDay(3)), kWait);
    }

    // "Semana" on the agenda leads to the agenda day's week; "Imprimir" reads the day and hands
    // the sheet to the print dialog, which saves it as a PDF: every barber's appointments with
    // names and mobiles, the cancelled one left out, no cédula anywhere.
    void agendaLinksTheWeekAndPrintsTheDay()
    {
        WeekShop shop;
        const test::PinnedClock clock = pinned();
        auto window = test::openWorkspace(routes::agendaDay(weekDay(0)), {1280, 820}, clock.clock());
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<AgendaScreen *>() && window->findChild<AgendaScreen *>()->isVisible(), kWait);
        RouteLink *week = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(week = [&]() -> RouteLink * {
            for (RouteLink *link : window->findChildren<RouteLink *>()) {
                if (link->text() == QStringLiteral("Semana") && link->isVisibleTo(window.get()))
                    return link;
            }
            return nullptr;
        }(), kWait);
        QCOMPARE(week->route(), routes::week(weekDay(0)));

        auto *printer = window->findChild<DaySheetPrinter *>();
        QVERIFY(printer && printer->isVisibleTo(window.get()));
        QCOMPARE(printer->day(), weekDay(0));
        QSignalSpy printed(printer, &DaySheetPrinter::printed);
        click(printer->button());
        QTRY_VERIFY_WITH_TIMEOUT(printer->dialog() && printer->dialog()->isVisible(), kWait);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("hoja.pdf"));
        QPrintDialog *dialog = printer->dialog();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        dialog->done(QDialog::Accepted);
        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, kWait);
        QCOMPARE(printed.at(0).at(0).toInt(), 1);

        const QString text = pdfWords(file);
        QVERIFY2(text.size() > 2, "pdftotext read nothing");
        for (const char *expected : {" Barbería Los Siete Días ", " Agenda del lunes 4 de marzo de 2030 ", " Ana Castillo ",
                                     " Beto Ríos ", " Carla Díaz ", " 6333 4444 ", " Luis Ábrego ", " 6222 3344 ",
                                     " Barba con toalla caliente ", " Atendida ", " 2 citas "})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + u'\n' + text));
        for (const char *absent : {" 8 333 444 ", " 8333444 ", " 8 123 4567 ", " Pedro Quintero ", " Marta Núñez "})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), qPrintable(QString::fromUtf8(absent) + u'\n' + text));
        QVERIFY(printer->status()->isVisibleTo(window.get()));
        QCOMPARE(printer->status()->text(), QStringLiteral("Guardamos la hoja en hoja.pdf"));
    }

    // A busy day runs over several numbered pages and leaves nobody out; the sheet itself carries
    // no cédula, whatever the customers' ids.
    void longDaySheetRunsOverNumberedPages()
    {
        DaySheetData data;
        data.day = QStringLiteral("2030-03-08");
        for (const char *name : {"María José Castillo de Sánchez", "Tito"}) {
            Resource r;
            r.id = QString::fromLatin1(name).left(4).toLower().remove(u' ');
            r.name = QString::fromUtf8(name);
            r.kind = QStringLiteral("person");
            data.staff.append(r);
        }
        QStringList names;
        for (int i = 0; i < 60; ++i) {
            const Resource &r = data.staff.at(i % 2);
            Appointment a;
            a.id = QStringLiteral("cita%1").arg(i);
            a.customerId = QStringLiteral("8-%1-%2").arg(100 + i).arg(1000 + i);
            a.customerName = QStringLiteral("Cliente Número %1").arg(i);
            a.resourceId = r.id;
            a.resourceName = r.name;
            a.description = i % 5 == 0 ? QStringLiteral("Corte degradado con diseño, barba perfilada y cejas; el cliente pide "
                                                        "que se le deje largo arriba")
                                       : QStringLiteral("Corte");
            a.startsAt = localTime(data.day, QStringLiteral("07:00")).plusMinutes(15 * i);
            a.endsAt = a.startsAt.plusMinutes(30);
            a.status = i == 7 ? QString(AppointmentStatus::Cancelled) : QString(AppointmentStatus::Confirmed);
            data.appointments.append(a);
            data.customers.append(Customer{a.customerId, a.customerName, QStringLiteral("+5076%1").arg(1000000 + i), std::nullopt});
            if (i != 7)
                names << a.customerName;
        }
        const DaySheet sheet = buildDaySheet(data, QStringLiteral("Barbería Central"));
        QCOMPARE(sheet.count, 59);
        QCOMPARE(sheet.barbers.size(), 2);
        QCOMPARE(sheet.barbers.at(0).name, QStringLiteral("María José Castillo de Sánchez"));
        QCOMPARE(sheet.barbers.at(0).lines.at(0).mobile, QStringLiteral("6100-0000"));

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("larga.pdf"));
        int pages = 0;
        {
            QPdfWriter writer(file);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            pages = paintDaySheet(sheet, writer);
        }
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QString text = pdfWords(file);
        QVERIFY(text.contains(QStringLiteral(" Página 1 de %1 ").arg(pages)));
        QVERIFY(text.contains(QStringLiteral(" Página %1 de %1 ").arg(pages)));
        QVERIFY(text.contains(QStringLiteral(" continúa ")));
        for (const QString &name : names)
            QVERIFY2(text.contains(u' ' + name + u' '), qPrintable(name));
        QVERIFY(!text.contains(QStringLiteral(" Cliente Número 7 ")));
        for (const Appointment &a : data.appointments) {
            QString spaced = a.customerId;
            spaced.replace(u'-', u' ');
            QVERIFY2(!text.contains(u' ' + spaced + u' '), qPrintable(a.customerId));
        }
        QVERIFY(text.contains(QStringLiteral(" 6100 0000 ")));
    }
};

VORNA_TEST_MAIN(WeekTest)
#include "week_test.moc"
