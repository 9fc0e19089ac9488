// What the assistant reads from the customer's words: services, day, time or part of the day,
// barber and short answers, one phrasing per row, with now pinned on a Monday morning in Panama.

#include "services/bookingapi/assistant/understanding.h"
#include "tests/testmain.h"

#include "../domain/panamatime.h"

#include <QTest>

using namespace vorna;
using namespace vorna::assistant;
using testsupport::pa;

// Table-driven Qt tests send customer text to understand() and customerWords() and compare the
// result with expected values. Every test builds a fresh shop(), so each row sees the same pinned
// clock, services and barbers. onePhrase sends a single user turn per row. wholeConversation uses
// conversation() to turn "u:"/"m:" lines into user and model turns, so later turns can override,
// add to or clear what earlier turns set. The metatype declarations here let QTest columns and
// QFETCH carry the TimeWindow, DayProblem and Reply enums.
Q_DECLARE_METATYPE(vorna::assistant::TimeWindow)
Q_DECLARE_METATYPE(vorna::assistant::DayProblem)
Q_DECLARE_METATYPE(vorna::assistant::Reply)

namespace {

// Monday 4 January 2027, 10:07 in Panama; the last bookable day is Wednesday 3 February.
Shop shop()
{
    Shop s;
    s.name = QStringLiteral("Barbería El Túnel");
    // The names are chosen so rows can probe overlaps: "Corte" is the start of "Corte de niño",
    // "Uñas" differs from the article "unas" only by the ñ, and "Lavado de cabello" must be found
    // from its first word alone.
    s.services = {{QStringLiteral("s1"), QStringLiteral("Corte"), 30, 800},
                  {QStringLiteral("s2"), QStringLiteral("Barba"), 15, 400},
                  {QStringLiteral("s3"), QStringLiteral("Cejas"), 15, 300},
                  {QStringLiteral("s4"), QStringLiteral("Corte de niño"), 30, 600},
                  {QStringLiteral("s5"), QStringLiteral("Tinte"), 60, 2500},
                  {QStringLiteral("s6"), QStringLiteral("Lavado de cabello"), 15, 300},
                  {QStringLiteral("s7"), QStringLiteral("Uñas"), 30, 1000}};
    // "Ana María" has two words, so "con ana" tests a first-name match; "José" carries an accent,
    // so "con jose" tests accent folding; "Ana" and "José" also appear as the customer's own name
    // in some rows.
    s.barbers = {{QStringLiteral("b1"), QStringLiteral("Luis")},
                 {QStringLiteral("b2"), QStringLiteral("Ana María")},
                 {QStringLiteral("b3"), QStringLiteral("José")}};
    // Every expected dayKey is counted from this instant, for example "mañana" gives 2027-01-05,
    // and "el 2" gives 2027-02-02 because 2 January has already passed.
    s.now = pa(QStringLiteral("2027-01-04 10:07"));
    return s;
}

// "u: text" is the customer's turn, "m: text" the assistant's.
QList<Turn> conversation(const QStringList &lines)
{
    QList<Turn> turns;
    // A line gets the "model" role only when it starts with "m:", and any other line counts as the
    // user's. mid(2) drops the two-character prefix and trimmed() drops the space after it, so "u:
    // corte" becomes ("user", "corte").
    for (const QString &line : lines)
        turns.append({line.startsWith(u"m:") ? QStringLiteral("model") : QStringLiteral("user"), line.mid(2).trimmed()});
    return turns;
}

// Minutes after midnight, the unit of minuteOfDay and windowMinute; at(16, 30) is 16 * 60 + 30 =
// 990.
int at(int hour, int minute = 0)
{
    return hour * 60 + minute;
}

// The marker "*" stands for "any barber" in the expected columns and cannot clash with the ids b1
// to b3.
const QString anyone = QStringLiteral("*");

QString barberOf(const Request &r)
{
    // When anyBarber is set the barberId is ignored, so one QString column covers a named barber,
    // anyone, and the empty string when no barber was said.
    return r.anyBarber ? anyone : r.barberId;
}

} // namespace

class UnderstandingTest : public QObject {
    Q_OBJECT

private slots:
    void onePhrase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("day");
        QTest::addColumn<DayProblem>("problem");
        QTest::addColumn<int>("minute");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QString>("barber");
        const QStringList none;
        // The defaults let most rows give only text, services and day, with -1 meaning no time.
        // problem is the last parameter but the fourth column, so the values are streamed in
        // column order, not parameter order.
        auto row = [&](const char *name, const char *text, QStringList services, const char *day, int minute = -1,
                       TimeWindow window = TimeWindow::None, QString barber = {}, DayProblem problem = DayProblem::None) {
            QTest::newRow(name) << QString::fromUtf8(text) << services << QString::fromUtf8(day) << problem << minute
                                << window << barber;
        };

        // services
        row("one service", "Quiero un corte", {"s1"}, "");
        row("upper case", "CORTE", {"s1"}, "");
        row("corte y barba", "corte y barba", {"s1", "s2"}, "");
        row("order as said", "barba y corte", {"s2", "s1"}, "");
        row("plural", "dos cortes", {"s1"}, "");
        row("singular of a plural name", "arreglo de ceja", {"s3"}, "");
        row("accent on the customer side", "tinté", {"s5"}, "");
        row("longer name wins", "cortes de niño", {"s4"}, "");
        row("longer name without accent", "corte de nino y barba", {"s4", "s2"}, "");
        row("first word of a long name", "un lavado", {"s6"}, "");
        row("said twice counts once", "corte, corte", {"s1"}, "");
        // "unas" here is the article and has no ñ, so it must not match "Uñas", and only the
        // eyebrows service is expected.
        row("ñ keeps uñas apart from unas", "unas cejas", {"s3"}, "");
        row("uñas", "arreglo de uñas", {"s7"}, "");
        row("nothing known", "quiero algo bonito", none, "");
        row("a verb for the service", "quiero cortarme el pelo", {"s1"}, "");
        row("a verb for a longer name", "tenirme las canas", {"s5"}, "");
        row("sin takes a service out", "corte con todo sin barba", {"s1"}, "");
        row("sin la", "corte y cejas, sin la barba", {"s1", "s3"}, "");

        // days
        row("hoy", "hoy", none, "2027-01-04");
        row("mañana", "mañana", none, "2027-01-05");
        row("manana without tilde", "Manana", none, "2027-01-05");
        row("pasado mañana", "pasado mañana", none, "2027-01-06");
        row("en dos días", "en dos días", none, "2027-01-06");
        row("dentro de 3 dias", "dentro de 3 dias", none, "2027-01-07");
        row("en un día", "en un día a las 4", none, "2027-01-05", at(16));
        row("weekday ahead", "el viernes", none, "2027-01-08");
        row("weekday with accent", "el miércoles", none, "2027-01-06");
        row("sábado", "sabado", none, "2027-01-09");
        // Today is Monday, so a bare "el lunes" means the next Monday, 11 January. Adding "hoy",
        // as in the next row, keeps it on today.
        row("today's weekday is next week", "el lunes", none, "2027-01-11");
        row("hoy lunes is today", "hoy lunes", none, "2027-01-04");
        row("el 15", "el 15", none, "2027-01-15");
        row("el día 15", "el día 15", none, "2027-01-15");
        row("a past day of the month is next month", "el 2", none, "2027-02-02");
        row("15 de enero", "15 de enero", none, "2027-01-15");
        row("15/1", "15/1", none, "2027-01-15");
        row("15/01/2027", "15/01/2027", none, "2027-01-15");
        row("weekday and number", "el viernes 15", none, "2027-01-15");
        row("day label of a quick reply", "Martes 12 de enero", none, "2027-01-12");
        row("last bookable day", "3 de febrero", none, "2027-02-03");
        // 4 February is one day past the last bookable day, 3 February, so dayKey stays empty and
        // the problem is reported instead.
        row("past the horizon", "4 de febrero", none, "", -1, TimeWindow::None, {}, DayProblem::OutOfHorizon);
        // 31 December 2026 is already past, so 31/12 is read as 2027-12-31, which lies far beyond
        // the horizon.
        row("a past date is next year", "31/12", none, "", -1, TimeWindow::None, {}, DayProblem::OutOfHorizon);
        row("no such date", "el 30 de febrero", none, "", -1, TimeWindow::None, {}, DayProblem::NoSuchDate);
        row("no such month", "15/13", none, "", -1, TimeWindow::None, {}, DayProblem::NoSuchDate);
        row("later day in the same message wins", "el lunes, no, mejor el martes", none, "2027-01-05");

        // times: an hour without a. m. or p. m. reads as a shop reads it
        row("a las 3", "a las 3", none, "", at(15));
        row("a las 10", "a las 10", none, "", at(10));
        row("a las 8", "a las 8", none, "", at(8));
        row("a las 7", "a las 7", none, "", at(19));
        row("a las 12", "a las 12", none, "", at(12));
        row("a la 1", "a la 1", none, "", at(13));
        row("3 pm", "3 pm", none, "", at(15));
        row("3pm", "3pm", none, "", at(15));
        row("3 p. m.", "3 p. m.", none, "", at(15));
        row("10 a.m.", "10 a.m.", none, "", at(10));
        row("7 am stays morning", "7 am", none, "", at(7));
        row("12 p. m. is noon", "12 p. m.", none, "", at(12));
        row("15:30", "15:30", none, "", at(15, 30));
        row("3:30 reads as afternoon", "3:30", none, "", at(15, 30));
        row("time label of a quick reply", "10:30 a. m.", none, "", at(10, 30));
        row("y media", "a las 4 y media", none, "", at(16, 30));
        row("y cuarto", "a las 9 y cuarto", none, "", at(9, 15));
        row("de la noche", "a las 8 de la noche", none, "", at(20));
        row("de la mañana is not a day", "a las 10 de la mañana", none, "", at(10));
        row("mediodía", "al mediodía", none, "", at(12));
        row("y with minutes", "a las 4 y 20", none, "", at(16, 20));
        row("esta tarde is today", "esta tarde", none, "2027-01-04", -1, TimeWindow::Afternoon);
        row("esta mañana is not tomorrow", "esta mañana", none, "2027-01-04", -1, TimeWindow::Morning);
        row("an hour this afternoon", "a las 4 esta tarde", none, "2027-01-04", at(16));
        // An impossible hour or minute leaves minute at -1 and sets no DayProblem, so a time error
        // is reported differently from a date error.
        row("no such hour", "a las 25", none, "");
        row("no such minute", "10:75", none, "");

        // parts of the day
        row("en la mañana", "en la mañana", none, "", -1, TimeWindow::Morning);
        row("mañana en la mañana", "mañana en la mañana", none, "2027-01-05", -1, TimeWindow::Morning);
        row("en la tarde", "en la tarde", none, "", -1, TimeWindow::Afternoon);
        row("por la tarde", "por la tarde", none, "", -1, TimeWindow::Afternoon);
        row("en la noche", "en la noche", none, "", -1, TimeWindow::Evening);
        row("temprano", "temprano", none, "", -1, TimeWindow::Early);
        row("mañana temprano", "mañana temprano", none, "2027-01-05", -1, TimeWindow::Early);
        row("lo más pronto", "lo más pronto", none, "", -1, TimeWindow::Soonest);
        row("lo antes posible", "lo antes posible", none, "", -1, TimeWindow::Soonest);
        // When a day is given, "lo más pronto" becomes that day's Early window and not Soonest.
        row("lo más pronto on a day is that day's earliest", "el viernes lo más pronto", none, "2027-01-08", -1,
            TimeWindow::Early);
        // For After and Before the time said is the bound and goes in windowMinute, which
        // onePhrase checks in place of minuteOfDay.
        row("después de las 4", "después de las 4", none, "", at(16), TimeWindow::After);
        row("antes del mediodía", "antes del mediodía", none, "", at(12), TimeWindow::Before);
        row("antes de las 10 de la mañana", "antes de las 10 de la mañana", none, "", at(10), TimeWindow::Before);
        row("15 horas", "a eso de las 15 horas", none, "", at(15));
        // The hour comes after the part of the day in the text, so the minute is 17:00 and the
        // window stays None.
        row("later of time and part of day wins", "en la tarde, a las 5", none, "", at(17));

        // barbers
        row("barber by name", "con Luis", none, "", -1, TimeWindow::None, QStringLiteral("b1"));
        row("barber by first name", "con ana", none, "", -1, TimeWindow::None, QStringLiteral("b2"));
        row("barber with accent left out", "con jose", none, "", -1, TimeWindow::None, QStringLiteral("b3"));
        row("cualquiera", "cualquiera", none, "", -1, TimeWindow::None, anyone);
        // "soy Ana" names the customer, so Ana María must not be picked; only "con Luis" sets the
        // barber.
        row("the customer's own name", "soy Ana, quiero corte con Luis", {"s1"}, "", -1, TimeWindow::None,
            QStringLiteral("b1"));
        row("the customer's own name only", "me llamo José", none, "");
        row("me da igual", "me da igual quién", none, "", -1, TimeWindow::None, anyone);

        // everything at once
        row("whole request", "Corte y barba el viernes a las 3 con Luis", {"s1", "s2"}, "2027-01-08", at(15),
            TimeWindow::None, QStringLiteral("b1"));
        row("day number and hour", "el 15 a las 3", none, "2027-01-15", at(15));
        row("date and time", "15/1 a las 10:30", none, "2027-01-15", at(10, 30));
        row("quick reply words", "Lo más pronto con Ana María", none, "", -1, TimeWindow::Soonest, QStringLiteral("b2"));
    }

    void onePhrase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, services);
        QFETCH(QString, day);
        QFETCH(DayProblem, problem);
        QFETCH(int, minute);
        QFETCH(TimeWindow, window);
        QFETCH(QString, barber);
        // Each row is sent as one user turn, with no earlier context.
        const Request r = understand(shop(), {{QStringLiteral("user"), text}});
        QCOMPARE(r.serviceIds, services);
        QCOMPARE(r.dayKey, day);
        QCOMPARE(r.dayProblem, problem);
        // The minute column is the time said: the wished start, or the bound of "antes/después de".
        const bool bounded = window == TimeWindow::After || window == TimeWindow::Before;
        QCOMPARE(bounded ? r.windowMinute : r.minuteOfDay, minute);
        // A bounded window must not also set a wished start time.
        if (bounded)
            QCOMPARE(r.minuteOfDay, -1);
        QCOMPARE(r.window, window);
        QCOMPARE(barberOf(r), barber);
    }

    void wholeConversation_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("minute");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QString>("barber");
        QTest::addColumn<Reply>("reply");
        auto row = [](const char *name, QStringList lines, QStringList services, const char *day, int minute,
                      TimeWindow window = TimeWindow::None, QString barber = {}, Reply reply = Reply::None) {
            QTest::newRow(name) << lines << services << QString::fromUtf8(day) << minute << window << barber << reply;
        };
        // Each slot answered in a different turn adds up to one request.
        row("slots add up over turns", {"u: corte", "m: ¿Qué día te queda bien?", "u: mañana", "m: ¿A qué hora?", "u: a las 4"},
            {"s1"}, "2027-01-05", at(16));
        row("later day overrides", {"u: corte mañana a las 3", "m: …", "u: mejor el jueves"}, {"s1"}, "2027-01-07", at(15));
        row("later time overrides", {"u: corte a las 3", "m: …", "u: a las 11"}, {"s1"}, "", at(11));
        row("time replaces part of day", {"u: corte en la mañana", "m: …", "u: a las 4"}, {"s1"}, "", at(16));
        row("part of day replaces time", {"u: corte a las 4", "m: …", "u: mejor en la tarde"}, {"s1"}, "", -1,
            TimeWindow::Afternoon);
        // Services said in a later turn replace the earlier ones, unless "también" is used, as the
        // next row shows.
        row("new services replace", {"u: corte", "m: …", "u: no, barba"}, {"s2"}, "", -1);
        row("también adds", {"u: corte", "m: …", "u: también barba"}, {"s1", "s2"}, "", -1);
        row("sin barba takes it out", {"u: corte y barba", "m: …", "u: mejor sin barba"}, {"s1"}, "", -1);
        row("cualquiera replaces a barber", {"u: corte con Luis", "m: …", "u: cualquiera"}, {"s1"}, "", -1,
            TimeWindow::None, anyone);
        row("a barber replaces cualquiera", {"u: corte con cualquiera", "m: …", "u: José"}, {"s1"}, "", -1,
            TimeWindow::None, QStringLiteral("b3"));
        // "lo más pronto" clears a day that was already chosen, but a day given after it turns the
        // window into that day's Early, the same as the single-phrase row.
        row("lo más pronto forgets the day", {"u: corte el martes", "m: …", "u: lo más pronto"}, {"s1"}, "", -1,
            TimeWindow::Soonest);
        row("a day after lo más pronto", {"u: corte lo más pronto", "m: …", "u: el viernes"}, {"s1"}, "2027-01-08", -1,
            TimeWindow::Early);
        // "Otro día" clears only the day; the 15:00 time from the first turn stays.
        row("otro día forgets the day", {"u: corte el viernes a las 3", "m: …", "u: Otro día"}, {"s1"}, "", at(15));
        // A bare number is read as a day of the month only because the assistant's last turn asked
        // for a day. In the next row the same kind of number is read as an hour, so 4 becomes
        // 16:00.
        row("bare number after the day question", {"u: corte", "m: Corte, perfecto. ¿Qué día te queda bien?", "u: 15"},
            {"s1"}, "2027-01-15", -1);
        row("bare number otherwise is an hour", {"u: corte mañana", "m: ¿A qué hora te queda bien?", "u: 4"}, {"s1"},
            "2027-01-05", at(16));
        // Days, times and barbers in model turns must not fill the request.
        row("assistant words are not the customer's", {"u: corte", "m: ¿Te aparto el viernes a las 3 con Luis?"},
            {"s1"}, "", -1);
        row("sí", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: sí"}, {"s1"}, "2027-01-05", at(15),
            TimeWindow::None, {}, Reply::Yes);
        row("no", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: No"}, {"s1"}, "2027-01-05", at(15),
            TimeWindow::None, {}, Reply::OtherTime);
        row("otra hora", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: ¿tienes otra hora?"}, {"s1"}, "2027-01-05",
            at(15), TimeWindow::None, {}, Reply::OtherTime);
        // A plain "no" gives OtherTime, but a "no" with a time gives that time and Reply::None.
        row("no with a new time is the new time", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: no, a las 4"},
            {"s1"}, "2027-01-05", at(16));
        row("más tarde", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: más tarde"}, {"s1"}, "2027-01-05", at(15),
            TimeWindow::None, {}, Reply::Later);
        row("más temprano is not temprano", {"u: corte mañana a las 3", "m: ¿Te aparto…?", "u: más temprano"}, {"s1"},
            "2027-01-05", at(15), TimeWindow::None, {}, Reply::Earlier);
        // The reply is taken from the latest customer turn, so the earlier "no" leaves no
        // OtherTime behind.
        row("an old no does not linger", {"u: corte mañana a las 3", "m: …", "u: no", "m: …", "u: 4:00 p. m."}, {"s1"},
            "2027-01-05", at(16));
    }

    void wholeConversation()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, services);
        QFETCH(QString, day);
        QFETCH(int, minute);
        QFETCH(TimeWindow, window);
        QFETCH(QString, barber);
        QFETCH(Reply, reply);
        // Unlike onePhrase, this test checks the reply but not dayProblem or windowMinute.
        const Request r = understand(shop(), conversation(lines));
        QCOMPARE(r.serviceIds, services);
        QCOMPARE(r.dayKey, day);
        QCOMPARE(r.minuteOfDay, minute);
        QCOMPARE(r.window, window);
        QCOMPARE(barberOf(r), barber);
        QCOMPARE(r.reply, reply);
    }

    void asksWhoAttends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::newRow("con quién") << "¿Con quién puede ser?" << true;
        QTest::newRow("qué barberos hay") << "que barberos hay" << true;
        QTest::newRow("quién atiende") << "quién atiende mañana" << true;
        // "con quien sea" contains "con quien" but means anyone, so it must not count as asking
        // who attends.
        QTest::newRow("con quien sea is anyone") << "con quien sea" << false;
        QTest::newRow("a name is an answer") << "con Luis" << false;
        QTest::newRow("nothing about barbers") << "corte mañana" << false;
    }

    void asksWhoAttends()
    {
        QFETCH(QString, text);
        QFETCH(bool, asks);
        // Only the asksForBarbers flag is compared, for a single user turn.
        QCOMPARE(understand(shop(), {{QStringLiteral("user"), text}}).asksForBarbers, asks);
    }

    void customerWordsKeepWhatWasWritten()
    {
        // Greetings, bare replies and the quick replies just offered are left out.
        const QList<Turn> turns = conversation({"u: Hola", "m: ¡Hola! ¿Qué te quieres hacer?\nOPCIONES: Corte | Barba",
                                                "u: Corte", "m: …", "u: bajito a los lados, solo tijera\u0007",
                                                "m: ¿Te aparto…?\nOPCIONES: Sí | No", "u: sí"});
        QCOMPARE(customerWords(turns, 300), QStringLiteral("bajito a los lados, solo tijera"));
        // Cut between words, within the length.
        const QList<Turn> long_ = conversation({"u: " + QString(40, u'x') + " " + QString(40, u'y')});
        QCOMPARE(customerWords(long_, 60), QString(40, u'x'));
    }

    // Only the last 30 turns and the first 1000 characters of each are read, so a hostile
    // conversation costs a bounded amount of work.
    void readsABoundedConversation()
    {
        // 1 + 40 + 1 + 1 = 43 turns, so "tinte" is the 43rd from the end and falls outside the
        // last 30.
        QList<Turn> turns;
        turns.append({QStringLiteral("user"), QStringLiteral("tinte")});
        for (int i = 0; i < 40; ++i)
            turns.append({QStringLiteral("user"), QStringLiteral("hola")});
        // "corte" starts at character 1002, past the first 1000, so no service is expected.
        turns.append({QStringLiteral("user"), QString(1000, u'x') + QStringLiteral(" corte")});
        // "a las 3 " lies within the first 1000 characters, so 15:00 is read and the 200000 nines
        // after it are never looked at.
        turns.append({QStringLiteral("user"), QStringLiteral("a las 3 ") + QString(200000, u'9')});
        const Request r = understand(shop(), turns);
        QVERIFY(r.serviceIds.isEmpty());
        QCOMPARE(r.minuteOfDay, at(15));
    }
};

// The .moc include below is needed because UnderstandingTest declares Q_OBJECT inside this .cpp,
// so moc's output has to be compiled here.
VORNA_TEST_GUILESS_MAIN(UnderstandingTest)
#include "tst_understanding.moc"
