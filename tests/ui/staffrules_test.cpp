// The rules behind the staff cards and the booking page settings, alone: every message in its
// order, the stored shape of a barber's week, the suggested address word and the public link.

#include "ui/workspace/bookingsettings/bookingrules.h"
#include "tests/testmain.h"
#include "ui/workspace/staff/staffrules.h"

#include <QRegularExpression>
#include <QTest>

using namespace vorna;

// Each slot calls one function from the two rules headers directly, with no window or store, and
// each _data slot feeds rows that its matching slot runs one at a time.
class StaffRulesTest : public QObject {
    Q_OBJECT

private slots:
    void staffRefusals_data();
    void staffRefusals();
    void staffWeek();
    void slugSuggestions_data();
    void slugSuggestions();
    void bookingRefusals_data();
    void bookingRefusals();
    void bookingValue();
    void serviceIdsAndLink();
};

void StaffRulesTest::staffRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    // Rows share this valid pair of days, so each row differs only in the column it tests.
    const QStringList week{"1", "2"};
    // The expected text is read from offQuarterHourMessage, so these rows follow its wording; only
    // these rows expect a non-empty field, naming the time box that is off the quarter hour.
    const QString quarters = offQuarterHourMessage.toString();
    QTest::newRow("blank name") << "   " << week << "09:00" << "18:00" << "Escribe el nombre" << "";
    QTest::newRow("61 characters") << QString(61, u'a') << week << "09:00" << "18:00" << "Máximo 60 caracteres" << "";
    // Name, days and times are all wrong here, yet the name message comes back, so the name is
    // checked before anything else.
    QTest::newRow("name before days") << "" << QStringList{} << "" << "" << "Escribe el nombre" << "";
    QTest::newRow("no day") << "Ana" << QStringList{} << "09:00" << "18:00" << "Marca al menos un día" << "";
    // staffWeek stores Sunday as day 0, and day "7" falls outside the accepted days; it gets the
    // generic message rather than a message about the day.
    QTest::newRow("day 7") << "Ana" << QStringList{"7"} << "09:00" << "18:00" << "Revisa los datos" << "";
    QTest::newRow("cleared start") << "Ana" << week << "" << "18:00" << "Hora no válida" << "";
    // 24:00 is refused as a time even as an end, so the latest end must lie within the same day.
    QTest::newRow("24:00 end") << "Ana" << week << "09:00" << "24:00" << "Hora no válida" << "";
    // An hour without its leading zero is refused: times must be written as two-digit hours and
    // minutes.
    QTest::newRow("9:00 unpadded") << "Ana" << week << "9:00" << "18:00" << "Hora no válida" << "";
    // Equal times get the same refusal as reversed ones, so the end must be strictly later.
    QTest::newRow("equal") << "Ana" << week << "09:00" << "09:00"
                           << "La hora de salida debe ser después de la de entrada" << "";
    QTest::newRow("end before start") << "Ana" << week << "18:00" << "09:00"
                                      << "La hora de salida debe ser después de la de entrada" << "";
    // Minute 10 is not a multiple of 15, so the refusal is the quarter-hour message and field
    // names "start".
    QTest::newRow("08:10 typed as the start") << "Ana" << week << "08:10" << "18:00" << quarters << "start";
    QTest::newRow("an end at 17:50") << "Ana" << week << "09:00" << "17:50" << quarters << "end";
    // The start is off the quarter hour and the end cannot be read; the format message wins, so
    // both times are read before either is checked for quarters.
    QTest::newRow("a malformed time is named first") << "Ana" << week << "08:10" << "25:00" << "Hora no válida" << "";
}

void StaffRulesTest::staffRefusals()
{
    QFETCH(QString, name);
    QFETCH(QStringList, days);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(QString, field);
    // The braces build the input as name, active flag, day strings, start and end; active is true
    // because no row here tests it.
    const auto result = parseStaffInput({name, true, days, start, end});
    // Every row must be refused; checking the alternative first makes a StaffValue fail here
    // instead of throwing in std::get.
    QVERIFY(std::holds_alternative<StaffRefusal>(result));
    QCOMPARE(std::get<StaffRefusal>(result).message, message);
    QCOMPARE(std::get<StaffRefusal>(result).field, field);
}

void StaffRulesTest::staffWeek()
{
    // Sunday chosen after Monday still comes first; a repeated day is stored once.
    const auto result = parseStaffInput({QStringLiteral("  Ana Ruiz "), false, {"1", "0", "1"}, "08:15", "23:45"});
    // The name loses its outer spaces, and days "1", "0", "1" become two entries sorted by day
    // number, each with the same hours.
    QVERIFY(std::holds_alternative<StaffValue>(result));
    const StaffValue &v = std::get<StaffValue>(result);
    QCOMPARE(v.name, QStringLiteral("Ana Ruiz"));
    QCOMPARE(v.active, false);
    // The expected list holds one {day, start, end} per distinct day, in ascending order.
    const QList<WeeklyHours> expected{{0, "08:15", "23:45"}, {1, "08:15", "23:45"}};
    QCOMPARE(v.weeklyHours, expected);
}

void StaffRulesTest::slugSuggestions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    // Accented letters lose their accents, the text is lowercased, and spaces become single
    // hyphens.
    QTest::newRow("accents") << "Barbería El Cangrejo" << "barberia-el-cangrejo";
    // ñ becomes n; the "&" and the spaces around it collapse into one hyphen, and the symbols and
    // spaces at either end leave nothing behind.
    QTest::newRow("eñe and symbols") << "  ¡Peña & Hijos!  " << "pena-hijos";
    // When no letter or digit survives, the suggestion falls back to "negocio".
    QTest::newRow("symbols only") << "★ — ★" << "negocio";
    // Cyrillic letters are not carried over, so a name made only of them also falls back to
    // "negocio".
    QTest::newRow("no latin letters") << "Барбер" << "negocio";
    // Worked example: 39 a's, a hyphen and "bcd" make 43 characters. Cutting to 40 leaves the 39
    // a's and a trailing hyphen, and that hyphen is then dropped.
    QTest::newRow("cut at 40 then hyphen dropped")
        << QString(39, u'a') + QStringLiteral(" bcd") << QString(39, u'a');
}

void StaffRulesTest::slugSuggestions()
{
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(slugFromName(name), slug);
}

void StaffRulesTest::bookingRefusals_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QList<ServiceRow>>("rows");
    QTest::addColumn<QString>("message");
    // A ServiceRow is id, name, minutes and price text; this single valid row lets the slug rows
    // fail only on the slug.
    const QList<ServiceRow> one{{"a1", "Corte", 30, "8"}};
    const QString letters = QStringLiteral("Solo letras minúsculas, números y guiones (por ejemplo barberia-el-cangrejo)");
    QTest::newRow("empty slug") << false << "" << one << letters;
    // Every row up to "accent" gets the same format message: only lowercase ASCII letters, digits
    // and single inner hyphens pass.
    QTest::newRow("double hyphen") << false << "mi--barberia" << one << letters;
    QTest::newRow("leading hyphen") << false << "-barberia" << one << letters;
    QTest::newRow("capital") << false << "Mi-barberia" << one << letters;
    QTest::newRow("accent") << false << "peña" << one << letters;
    // "ab" passes the format but is too short, so length is checked after format; 3 to 40
    // characters are accepted.
    QTest::newRow("short") << false << "ab" << one << "Mínimo 3 caracteres";
    QTest::newRow("long") << false << QString(41, u'a') << one << "Máximo 40 caracteres";
    // Reserved words, hyphenated ones included, are refused with their own message even though
    // their format is valid.
    for (const char *reserved : {"app", "soporte", "banco-general", "zorbatek"})
        QTest::newRow(reserved) << false << reserved << one << "Ese enlace no se puede usar";
    // An underscore in a service id gets the generic message, not a message about the name or
    // price.
    QTest::newRow("bad id") << false << "mi-barberia" << QList<ServiceRow>{{"a_1", "Corte", 30, "8"}}
                            << "Revisa los datos";
    QTest::newRow("blank service") << false << "mi-barberia" << QList<ServiceRow>{{"a1", "  ", 30, "8"}}
                                   << "Escribe el nombre";
    // bookingValue accepts 15 and 480 minutes, so these rows show 20 and 495 both refused.
    QTest::newRow("duration 20") << false << "mi-barberia" << QList<ServiceRow>{{"a1", "Corte", 20, "8"}}
                                 << "Duración no válida";
    QTest::newRow("duration 495") << false << "mi-barberia" << QList<ServiceRow>{{"a1", "Corte", 495, "8"}}
                                  << "Duración no válida";
    QList<ServiceRow> many;
    // The 31 rows are each valid on their own, with distinct ids s0 to s30, so only the count
    // limit of 30 can refuse them.
    for (int i = 0; i < 31; ++i)
        many.append({QStringLiteral("s%1").arg(i), QStringLiteral("Servicio %1").arg(i), 30, "5"});
    QTest::newRow("31 rows") << true << "mi-barberia" << many << "Máximo 30 servicios";
    // Prices are checked after every other rule, and also with the page off.
    QTest::newRow("empty price, page off")
        << false << "mi-barberia" << QList<ServiceRow>{{"a1", " Corte ", 30, ""}} << "Revisa el precio de «Corte»";
    // Three decimals are refused, and the message quotes the name of the failing service, the
    // second row here.
    QTest::newRow("three decimals") << true << "mi-barberia"
                                    << QList<ServiceRow>{{"a1", "Corte", 30, "8"}, {"a2", "Barba", 15, "8.505"}}
                                    << "Revisa el precio de «Barba»";
    // The first row has a bad price and the second a blank name, yet the name message wins: every
    // name is checked before any price.
    QTest::newRow("price after names") << false << "mi-barberia"
                                       << QList<ServiceRow>{{"a1", "Corte", 30, "x"}, {"a2", "", 15, "8"}}
                                       << "Escribe el nombre";
    // An enabled page needs at least one service; bookingValue shows that a disabled page with no
    // rows is accepted.
    QTest::newRow("on without rows") << true << "mi-barberia" << QList<ServiceRow>{}
                                     << "Agrega al menos un servicio para activar la página";
}

void StaffRulesTest::bookingRefusals()
{
    QFETCH(bool, enabled);
    QFETCH(QString, slug);
    QFETCH(QList<ServiceRow>, rows);
    QFETCH(QString, message);
    // The result holds either BookingSettings or a QString with the refusal message.
    const auto result = parseBookingInput({enabled, slug, rows});
    QVERIFY(std::holds_alternative<QString>(result));
    QCOMPARE(std::get<QString>(result), message);
}

void StaffRulesTest::bookingValue()
{
    // Price forms, worked: "8" gives 800 cents, "8.5" 850, "8,50" with a comma 850, "$8.00" 800
    // and "0" 0.
    const QList<ServiceRow> rows{{"a1", " Corte ", 30, "8"},   {"a2", "Barba", 15, "8.5"}, {"a3", "Cejas", 45, "8,50"},
                                 {"a4", "Tinte", 480, "$8.00"}, {"a5", "Lavado", 15, "0"}};
    // The slug is trimmed of its outer spaces before it is checked and stored.
    const auto result = parseBookingInput({true, QStringLiteral("  mi-barberia-2 "), rows});
    QVERIFY(std::holds_alternative<BookingSettings>(result));
    const BookingSettings &s = std::get<BookingSettings>(result);
    QCOMPARE(s.enabled, true);
    QCOMPARE(s.slug, QStringLiteral("mi-barberia-2"));
    QCOMPARE(s.services.size(), 5);
    QCOMPARE(s.services[0].name, QStringLiteral("Corte"));
    const QList<qint64> cents{800, 850, 850, 800, 0};
    for (int i = 0; i < 5; ++i) {
        // Ids and minutes pass through unchanged; minutes are widened to qint64.
        QCOMPARE(s.services[i].id, rows[i].id);
        QCOMPARE(s.services[i].minutes, qint64(rows[i].minutes));
        QCOMPARE(s.services[i].priceCents, cents[i]);
    }
    // A page switched off may be saved without services.
    const auto off = parseBookingInput({false, QStringLiteral("mi-barberia"), {}});
    QVERIFY(std::holds_alternative<BookingSettings>(off));
    QVERIFY(std::get<BookingSettings>(off).services.isEmpty());
}

void StaffRulesTest::serviceIdsAndLink()
{
    // newServiceId gives eight lowercase hex digits; a second call is expected to differ from the
    // first.
    const QString a = newServiceId();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(a).hasMatch(), qPrintable(a));
    QVERIFY(newServiceId() != a);
    // The link is the base address, kept with its trailing slash, followed by "?n=" and the slug.
    QCOMPARE(publicBookingLink(QStringLiteral("https://reservas.example/"), QStringLiteral("mi-barberia")),
             QStringLiteral("https://reservas.example/?n=mi-barberia"));
}

VORNA_TEST_GUILESS_MAIN(StaffRulesTest)
#include "staffrules_test.moc"
