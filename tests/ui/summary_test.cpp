// "Resumen" in the real window against the emulators, on a clock pinned to 20 November 2026: the
// month's figures from appointments written by the store operations, both charts painted
// offscreen, the empty state of a period without appointments, one barber of two, and the
// export of the figures.

#include "tests/testmain.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/theme.h"
#include "ui/elements/togglegroup.h"
#include "ui/workspace/summary/summarycharts.h"
#include "ui/workspace/summary/summaryscreen.h"
#include "workspacetest.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>

using namespace vorna;
using test::kWait;
using testsupport::Owner;

namespace {

// The tests pin the clock to noon local time on 20 November 2026, so the default month is 1 to 30
// November.
const Instant kSummaryNow = localTime(QStringLiteral("2026-11-20"), QStringLiteral("12:00"));

// How many pixels of the image are close to `color`: what a chart painted in it shows.
int pixelsOf(const QImage &image, const QColor &color)
{
    // Counts pixels whose summed red, green and blue differences from `color` are under 24,
    // ignoring alpha. Worked: (10,20,30) against (20,25,35) gives 10+5+5=20, which counts.
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 24)
                ++n;
        }
    }
    return n;
}

// Two barbers; in November four appointments (two attended, one missed, one cancelled by the
// shop) and one in December.
Owner seededOwner()
{
    const Owner owner = test::signedInOwner(QStringLiteral("resumen"), QStringLiteral("Barbería El Cangrejo"));
    cloud::Firestore &db = *owner.db;
    // `early` stamps every booking before the events below are applied to them.
    const Instant early = localTime(QStringLiteral("2026-10-01"), QStringLiteral("09:00"));
    Resource carlos{QString(), QStringLiteral("Carlos"), QStringLiteral("person"), true, {}, {}};
    carlos.id = saveResource(db, owner.uid, carlos, early);
    Resource jose{QString(), QStringLiteral("José"), QStringLiteral("person"), true, {}, {}};
    jose.id = saveResource(db, owner.uid, jose, early);
    createCustomer(db, owner.uid, QStringLiteral("Ana Pérez"), QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"), early);
    const Customer ana = *getCustomer(db, owner.uid, QStringLiteral("8-123-4567"));
    // A ServiceItem is id, name, minutes and price in cents; `full` totals 1300 cents, which shows
    // as 13.0 in the chart.
    const QList<ServiceItem> cut{{"corte", "Corte", 30, 800}};
    const QList<ServiceItem> full{{"corte", "Corte", 30, 800}, {"barba", "Barba", 15, 500}};
    // Every booking is for Ana, lasts 45 minutes, is made at the desk with the given services, and
    // returns the new appointment's id.
    const auto book = [&](const Resource &r, const char *day, const char *time, const QList<ServiceItem> &services) {
        return createAppointment(db, owner.uid, ana, r, localTime(QString::fromLatin1(day), QString::fromLatin1(time)), 45,
                                 QStringLiteral("Corte"), std::nullopt, early, Channel::Desk, services)
            .id;
    };
    applyAppointmentEvent(db, owner.uid, book(carlos, "2026-11-02", "09:00", full),
                          QString(AppointmentEvent::Complete), kSummaryNow);
    applyAppointmentEvent(db, owner.uid, book(jose, "2026-11-03", "15:00", cut), QString(AppointmentEvent::Complete),
                          kSummaryNow);
    applyAppointmentEvent(db, owner.uid, book(jose, "2026-11-04", "10:00", cut),
                          QString(AppointmentEvent::MarkNoShow), kSummaryNow);
    applyAppointmentEvent(db, owner.uid, book(carlos, "2026-11-05", "10:00", cut), QString(AppointmentEvent::Cancel),
                          kSummaryNow);
    // The December booking stays unresolved and falls outside November, so the month figures must
    // not count it.
    book(carlos, "2026-12-02", "10:00", cut);
    return owner;
}

// With no inputs, any visible screen with loaded data passes. Otherwise inputs[0] must match both
// the chosen period and the loaded data's period, so data from the previous choice is not taken.
// inputs.value(1) gives an empty barber when only a day is passed, meaning all barbers.
SummaryScreen *waitForSummary(QWidget *window, const QStringList &inputs = {})
{
    SummaryScreen *screen = nullptr;
    const bool ready = test::waitFor([&] {
        screen = window->findChild<SummaryScreen *>();
        return screen && screen->data() && screen->isVisible()
               && (inputs.isEmpty() || (screen->period().firstDay == inputs[0] && screen->data()->summary.period.firstDay == inputs[0]
                                        && screen->barberId() == inputs.value(1)));
    });
    return ready ? screen : nullptr;
}

// Figure tiles carry "Caption: value" as their accessible name; the value after ": " is returned,
// or an empty text if no visible tile has that caption.
QString figure(QWidget *root, const QString &caption)
{
    for (QFrame *tile : root->findChildren<QFrame *>()) {
        if (tile->isVisibleTo(root) && tile->accessibleName().startsWith(caption + QStringLiteral(": ")))
            return tile->accessibleName().mid(caption.size() + 2);
    }
    return QString();
}

} // namespace

class SummaryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void monthWithChartsThenEmptyDay();
    void chartNamesWhatItsWidthHolds_data();
    void chartNamesWhatItsWidthHolds();
    void legendWrapsWholeNames();
};

void SummaryScreenTest::initTestCase()
{
    WORKSPACE_REQUIRE_EMULATORS();
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

void SummaryScreenTest::monthWithChartsThenEmptyDay()
{
    const Owner owner = seededOwner();
    const test::PinnedClock clock(kSummaryNow);
    auto window = test::openWorkspace(routes::kSummary, {1280, 820}, clock.clock());
    SummaryScreen *screen = waitForSummary(window.get());
    QVERIFY(screen);
    QCOMPARE(screen->period(), (SummaryPeriod{"2026-11-01", "2026-11-30"}));
    // All four November bookings count, the cancelled one included; retrying waits for the figures
    // to be painted.
    QTRY_COMPARE_WITH_TIMEOUT(figure(window.get(), "Citas"), QStringLiteral("4. 1 cancelada"), kWait);
    QCOMPARE(figure(window.get(), "Atendidas"), QStringLiteral("2"));
    // 33 % is the one no-show out of the three bookings that were not cancelled.
    QCOMPARE(figure(window.get(), "No vinieron"), QStringLiteral("1. 33 % de las citas que tocaban"));
    // $21.00 is Carlos's attended $13 plus José's attended $8.
    QCOMPARE(figure(window.get(), "Ingreso atendido"), QStringLiteral("$21.00"));
    // $29.00 is $13 + $8 + $8 from the three bookings that were not cancelled; Carlos's cancelled
    // $8 is left out.
    QCOMPARE(figure(window.get(), "Ingreso esperado"), QStringLiteral("$29.00. Precios de las citas no canceladas"));
    QCOMPARE(figure(window.get(), "Canceladas"), QStringLiteral("1. 1 por el negocio · 0 por el cliente"));

    // Both charts are there and painted: the bars of each barber and the grid's busiest cells.
    auto *chart = window->findChild<QChartView *>(QStringLiteral("revenueChart"));
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    // The first series holds stacked bars with one set per barber; values are in currency units,
    // so 1300 cents become 13.0.
    auto *bars = qobject_cast<QStackedBarSeries *>(chart->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->count(), 2);   // Carlos and José
    QCOMPARE(bars->barSets().value(0)->label(), QStringLiteral("Carlos"));
    QCOMPARE(bars->barSets().value(0)->at(1), 13.0);   // 2 November
    QCOMPARE(bars->barSets().value(1)->at(2), 8.0);    // 3 November
    const QImage chartImage = chart->grab().toImage();
    QVERIFY(pixelsOf(chartImage, theme::color(theme::ColorRole::Primary)) > 50);
    QVERIFY(pixelsOf(chartImage, theme::color(theme::ColorRole::Accent)) > 50);
    auto *grid = window->findChild<HeatGrid *>();
    QVERIFY(grid);
    QVERIFY(grid->isVisible());
    QVERIFY(pixelsOf(grid->grab().toImage(), theme::color(theme::ColorRole::Primary)) > 50);

    // One barber: José's month.
    auto *barber = window->findChild<SelectField *>(QStringLiteral("barber"));
    QVERIFY(barber && barber->isVisible());
    const int joseAt = barber->comboBox()->findText(QStringLiteral("José"));
    // Any index above 0 means José was found and is not the first entry.
    QVERIFY(joseAt > 0);
    QVERIFY(barber->setValue(barber->comboBox()->itemData(joseAt).toString()));
    // The wait needs José's id, so the figures read next come from his month alone.
    screen = waitForSummary(window.get(), {"2026-11-01", barber->value()});
    QVERIFY(screen);
    // José has two bookings, one attended and one missed, and none cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(figure(window.get(), "Citas"), QStringLiteral("2. 0 canceladas"), kWait);
    QCOMPARE(figure(window.get(), "Ingreso atendido"), QStringLiteral("$8.00"));

    // The export writes what is on screen.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("resumen.csv"));
    // The save prompt is replaced so the export writes straight to the temporary path without a
    // dialog.
    SummaryScreen::setSavePathPrompt([path](QWidget *, const QString &) { return path; });
    test::click(test::findByText(window.get(), QStringLiteral("Exportar")));
    QTRY_VERIFY_WITH_TIMEOUT(test::findByText(window.get(), QStringLiteral("Exportamos el resumen.")), kWait);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte-order mark.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = QString::fromUtf8(bytes);
    // Each field is quoted, fields are separated by semicolons, and lines end in CRLF.
    QVERIFY(csv.contains(QStringLiteral("\"Barbero\";\"José\"\r\n")));
    QVERIFY(csv.contains(QStringLiteral("\"Atendidas\";\"1\"\r\n")));
    QVERIFY(csv.contains(QStringLiteral("\"Ingreso atendido\";\"$8.00\"\r\n")));
    // The daily rows carry José's $8 on 3 November.
    QVERIFY(csv.contains(QStringLiteral("\"2026-11-03\";\"$8.00\"\r\n")));

    // Today has no appointment: the empty state, and no chart.
    barber->setValue(QString());
    auto *periods = window->findChild<ToggleGroup *>();
    QVERIFY(periods);
    periods->setSelected({QStringLiteral("today")});
    screen = waitForSummary(window.get(), {"2026-11-20"});
    QVERIFY(screen);
    QTRY_VERIFY_WITH_TIMEOUT(test::findByText(window.get(), QStringLiteral("No hay citas en este periodo.")), kWait);
    // findChild must return null, so the chart view is removed rather than only hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QChartView *>(QStringLiteral("revenueChart")), kWait);
}

// The day axis names every bucket it has room for, and every 2nd, 5th or 10th otherwise, always
// the first; the hidden ones stay distinct categories.
void SummaryScreenTest::chartNamesWhatItsWidthHolds_data()
{
    QTest::addColumn<int>("buckets");
    QTest::addColumn<int>("plotWidth");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("a week on a phone") << 7 << 250 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("a month on a wide window") << 31 << 700 << QStringList{"1", "3", "5", "7", "9", "11", "13", "15",
                                                                            "17", "19", "21", "23", "25", "27", "29", "31"};
    QTest::newRow("a month on a phone") << 31 << 250 << QStringList{"1", "6", "11", "16", "21", "26", "31"};
    QTest::newRow("a month in no room") << 31 << 20 << QStringList{"1"};
}

void SummaryScreenTest::chartNamesWhatItsWidthHolds()
{
    QFETCH(int, buckets);
    QFETCH(int, plotWidth);
    QFETCH(QStringList, named);
    QStringList labels;
    for (int i = 1; i <= buckets; ++i)
        labels << QString::number(i);
    const QStringList shown = spacedLabels(labels, plotWidth, 24);
    // Every bucket keeps a label, and the set of labels must be as large as the list, so hidden
    // labels stay distinct and the axis keeps them as separate categories.
    QCOMPARE(shown.size(), labels.size());
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
    QStringList visible;
    // A label counts as named once spaces and zero-width spaces (U+200B) are stripped and
    // something is left.
    for (const QString &label : shown)
        if (!label.trimmed().remove(QChar(0x200B)).isEmpty())
            visible << label;
    QCOMPARE(visible, named);
}

// Long barber names are written whole: the key takes another line on a narrow card.
void SummaryScreenTest::legendWrapsWholeNames()
{
    // Only the names are set; three barbers are enough for the legend to show.
    Summary summary;
    for (const char *name : {"Carlos Pérez", "Diego Ruiz", "Yaritza Córdoba de León"}) {
        SummaryBarber barber;
        barber.name = QString::fromUtf8(name);
        summary.barbers.append(barber);
    }
    ChartLegend legend(summary);
    // A narrow width gives a taller legend, so long names wrap onto another line instead of being
    // cut.
    const int oneLine = legend.heightForWidth(900);
    QVERIFY(oneLine > 0);
    QVERIFY(legend.heightForWidth(260) > oneLine);
    legend.resize(260, legend.heightForWidth(260));
    // The accessible name lists every full name, separated by a comma and a space.
    QCOMPARE(legend.accessibleName(), QStringLiteral("Carlos Pérez, Diego Ruiz, Yaritza Córdoba de León"));

    // Removing two barbers leaves one, for which the legend takes no height.
    summary.barbers.removeLast();
    summary.barbers.removeLast();
    QCOMPARE(ChartLegend(summary).heightForWidth(900), 0);   // one barber: no key
}

VORNA_TEST_MAIN(SummaryScreenTest)
#include "summary_test.moc"
