// The booking page's rules without a window or a service: how an assistant answer splits into
// its bubble and quick replies, how a day becomes the schedule grid, what each refusal and
// failure says, and how requests go out and replies are read.

#include "booking/assistantreply.h"
#include "tests/testmain.h"
#include "booking/bookingclient.h"
#include "booking/bookingtexts.h"
#include "booking/schedule.h"
#include "domain/businesstime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vorna;
using namespace vorna::booking;

namespace {

// Monday 10 March 2025 in Panama.
const QString kDay = QStringLiteral("2025-03-10");

// An instant at the given local time on kDay.
Instant at(const char *time)
{
    return localTime(kDay, QString::fromLatin1(time));
}

// An interval on kDay between two local times.
Interval span(const char *from, const char *to)
{
    return {at(from), at(to)};
}

// A barber written as "open 09:00-12:00 busy 10:00-10:45" pieces.
BarberDay barber(const QString &name, QList<Interval> open, QList<Interval> busy = {})
{
    // The barber's id is the lowercased name; the open and busy intervals are turned into the day
    // through BookableDay::fromIntervals.
    return {name.toLower(), name, BookableDay::fromIntervals(open, busy)};
}

// A column as text: "L" for every free row, then "O3" / "P2" / "C1" for a joined cell of that
// state spanning that many rows ("L L O2 C1").
QString columnText(const QList<GridCell> &column)
{
    // Parts follow the column's cells from top to bottom, so "L L O2 C1" is two free rows, a busy
    // cell two rows tall and one closed row.
    QStringList parts;
    for (const GridCell &cell : column) {
        switch (cell.state) {
        // A free cell joined with the next would be written L2, which no expected column contains,
        // so such a grid would fail the comparison.
        case CellState::Free:
            // A free row is never joined with the next one.
            parts << (cell.rowSpan == 1 ? QStringLiteral("L") : QStringLiteral("L%1").arg(cell.rowSpan));
            break;
        case CellState::Busy:
            parts << QStringLiteral("O%1").arg(cell.rowSpan);
            break;
        case CellState::Past:
            parts << QStringLiteral("P%1").arg(cell.rowSpan);
            break;
        case CellState::Closed:
            parts << QStringLiteral("C%1").arg(cell.rowSpan);
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Builds a reply from a status and a body: a body that does not parse leaves an empty document and
// marks the reply unreadable.
cloud::JsonReply reply(int status, const QByteArray &body)
{
    cloud::JsonReply r;
    r.status = status;
    QJsonParseError error;
    r.document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        r.document = QJsonDocument();
        r.unreadable = QStringLiteral("not JSON");
    }
    return r;
}

} // namespace

// Each _data slot fills a table, and QtTest runs the matching slot once per row.
class BookingRulesTest : public QObject {
    Q_OBJECT

private slots:
    void assistantReply_data();
    void assistantReply();

    void grid_data();
    void grid();
    void fits_data();
    void fits();

    void messages_data();
    void messages();
    void replies_data();
    void replies();
    void requests();
    void readsDay();
    void lines();
};

// Each row gives an assistant text, the body its bubble should show and the quick replies split
// off it.
void BookingRulesTest::assistantReply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("no marker") << QStringLiteral("¿Para qué día?") << QStringLiteral("¿Para qué día?") << QStringList();
    QTest::newRow("last line of options")
        << QStringLiteral("Tengo estas horas el sábado:\nOPCIONES: 9:00 | 10:30 | Otro día")
        << QStringLiteral("Tengo estas horas el sábado:")
        << QStringList{QStringLiteral("9:00"), QStringLiteral("10:30"), QStringLiteral("Otro día")};
    QTest::newRow("yes or no") << QStringLiteral("¿Te la aparto?\nOPCIONES: Sí | No") << QStringLiteral("¿Te la aparto?")
                               << QStringList{QStringLiteral("Sí"), QStringLiteral("No")};
    // At most five options are kept: the first five, in order.
    QTest::newRow("seven options keep five")
        << QStringLiteral("Elige:\nOPCIONES: a | b | c | d | e | f | g") << QStringLiteral("Elige:")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")};
    // The marker is matched in any letter case.
    QTest::newRow("any case") << QStringLiteral("Hola\nopciones: Corte | Barba") << QStringLiteral("Hola")
                              << QStringList{QStringLiteral("Corte"), QStringLiteral("Barba")};
    // The marker need not start a line: the body is the text before it, trimmed.
    QTest::newRow("on the same line") << QStringLiteral("¿Cuál? Opciones: Uno | Dos") << QStringLiteral("¿Cuál?")
                                      << QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")};
    // The list may start on the line after the marker; its leading blanks are trimmed.
    QTest::newRow("line break after the marker") << QStringLiteral("Hola\nOPCIONES:\n  Sí | No") << QStringLiteral("Hola")
                                                 << QStringList{QStringLiteral("Sí"), QStringLiteral("No")};
    QTest::newRow("blanks after the list") << QStringLiteral("Hola\nOPCIONES: Sí | No  \n\n ") << QStringLiteral("Hola")
                                           << QStringList{QStringLiteral("Sí"), QStringLiteral("No")};
    // Options are trimmed and empty ones are removed: "| Sí ||  | No |" leaves Sí and No.
    QTest::newRow("empty options dropped") << QStringLiteral("Hola\nOPCIONES: | Sí ||  | No |") << QStringLiteral("Hola")
                                           << QStringList{QStringLiteral("Sí"), QStringLiteral("No")};
    // Blanks after the marker still end the text, so the marker is removed and no options come
    // out.
    QTest::newRow("only blanks after the marker") << QStringLiteral("Listo.\nOPCIONES:   ") << QStringLiteral("Listo.")
                                                  << QStringList();
    // The list must end the text on one line; when it wraps, the whole text stays as the body and
    // there are no options.
    QTest::newRow("list over two lines is text")
        << QStringLiteral("Hola\nOPCIONES: Sí |\nNo") << QStringLiteral("Hola\nOPCIONES: Sí |\nNo") << QStringList();
    // A marker followed by more text is left in place as body text.
    QTest::newRow("marker followed by more text")
        << QStringLiteral("OPCIONES: Sí | No\nY algo más") << QStringLiteral("OPCIONES: Sí | No\nY algo más") << QStringList();
    // With nothing at all after the colon, unlike the row with blanks after it, the marker stays
    // in the body.
    QTest::newRow("marker with nothing after it") << QStringLiteral("Hola\nOPCIONES:") << QStringLiteral("Hola\nOPCIONES:")
                                                  << QStringList();
    // Only the marker whose list ends the text splits; an earlier marker line stays in the body.
    QTest::newRow("first marker that ends the text")
        << QStringLiteral("Uno\nOPCIONES: a\nDos\nOPCIONES: b | c") << QStringLiteral("Uno\nOPCIONES: a\nDos")
        << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    // The body is trimmed at both ends, dropping the leading blanks and the blank line before the
    // marker, while its own inner line break stays.
    QTest::newRow("body lines kept") << QStringLiteral("  Línea uno\nLínea dos\n\nOPCIONES: x")
                                     << QStringLiteral("Línea uno\nLínea dos") << QStringList{QStringLiteral("x")};
    // Carriage returns before line breaks are handled like plain line breaks.
    QTest::newRow("windows line breaks") << QStringLiteral("Hola\r\nOPCIONES: Sí | No\r\n") << QStringLiteral("Hola")
                                         << QStringList{QStringLiteral("Sí"), QStringLiteral("No")};
}

void BookingRulesTest::assistantReply()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(QStringList, options);
    const AssistantReply parsed = parseAssistantReply(text);
    QCOMPARE(parsed.body, body);
    QCOMPARE(parsed.options, options);
}

// Each row lists barbers, the local time now, the expected row start times, and one text per
// barber column in columnText's notation.
void BookingRulesTest::grid_data()
{
    QTest::addColumn<QList<BarberDay>>("barbers");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("columns");

    // 07:00 is before every opening below, so no row that uses it is past.
    const QString early = QStringLiteral("07:00");
    // Rows are 30 minutes long; two free rows stay two cells.
    QTest::newRow("two free rows are two cells")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "10:00")})} << early
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30")} << QStringList{QStringLiteral("L L")};
    // Rows start at the earliest opening, 09:15, and step by 30 minutes instead of following the
    // clock's half hours.
    QTest::newRow("rows follow the earliest start, not the clock")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:15", "10:45")})} << early
        << QStringList{QStringLiteral("09:15"), QStringLiteral("09:45"), QStringLiteral("10:15")}
        << QStringList{QStringLiteral("L L L")};
    // Closing at 10:15 still makes a 10:00 row, since it starts before closing, but that row is
    // not open for its whole half hour, so it is closed.
    QTest::newRow("quarter past closing leaves the last row closed")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "10:15")})} << early
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00")}
        << QStringList{QStringLiteral("L L C1")};
    // Beto's first three rows are closed and joined into one cell three rows tall; Ana's free rows
    // are not joined.
    QTest::newRow("three closed rows are one cell")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "11:00")}),
                            barber(QStringLiteral("Beto"), {span("10:30", "11:00")})}
        << early
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00"), QStringLiteral("10:30")}
        << QStringList{QStringLiteral("L L L L"), QStringLiteral("C3 L")};
    // Busy 09:30–10:15 covers the 09:30 row and part of the 10:00 row; both count as taken and
    // join into O2.
    QTest::newRow("taken rows joined, a partial overlap counts")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "11:00")}, {span("09:30", "10:15")})} << early
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00"), QStringLiteral("10:30")}
        << QStringList{QStringLiteral("L O2 L")};
    // With now at 10:10 the 09:00 row stays taken even though it is past, while the free 09:30 and
    // 10:00 rows, both starting before now, are past; 10:30 is free.
    QTest::newRow("taken shows before now, past after it")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "11:00")}, {span("09:00", "09:30")})}
        << QStringLiteral("10:10")
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00"), QStringLiteral("10:30")}
        << QStringList{QStringLiteral("O1 P2 L")};
    // A row whose start equals now is not past: 09:30 is free while 09:00 is past.
    QTest::newRow("a row starting exactly now is free")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "10:00")})} << QStringLiteral("09:30")
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30")} << QStringList{QStringLiteral("P1 L")};
    // The hour between the two open intervals gives two closed rows joined into C2.
    QTest::newRow("a gap between two open intervals is closed")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:00", "10:00"), span("11:00", "12:00")})} << early
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00"), QStringLiteral("10:30"),
                       QStringLiteral("11:00"), QStringLiteral("11:30")}
        << QStringList{QStringLiteral("L L C2 L L")};
    // Neighbouring cells of different states stay separate, and a closed row before now stays
    // closed rather than past, as Ana's 09:00 and Beto's 10:00 show.
    QTest::newRow("different states are not joined")
        << QList<BarberDay>{barber(QStringLiteral("Ana"), {span("09:30", "10:30")}, {span("09:30", "10:00")}),
                            barber(QStringLiteral("Beto"), {span("09:00", "10:00")})}
        << QStringLiteral("10:10")
        << QStringList{QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("10:00")}
        << QStringList{QStringLiteral("C1 O1 P1"), QStringLiteral("P2 C1")};
    // With no open time anywhere there are no rows and no columns, even with barbers listed.
    QTest::newRow("nobody works") << QList<BarberDay>{barber(QStringLiteral("Ana"), {}), barber(QStringLiteral("Beto"), {})}
                                  << early << QStringList() << QStringList();
    // An empty barber list gives the same empty grid.
    QTest::newRow("no barbers") << QList<BarberDay>{} << early << QStringList() << QStringList();
}

void BookingRulesTest::grid()
{
    QFETCH(QList<BarberDay>, barbers);
    QFETCH(QString, now);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, columns);
    ShopDay day;
    day.day = kDay;
    // now goes through at(), so it is a local time on kDay.
    day.now = at(now.toLatin1().constData());
    day.barbers = barbers;
    const ScheduleGrid grid = buildScheduleGrid(day);
    QStringList rowTimes;
    for (Instant row : grid.rows) {
        // Each row is turned back into HH:MM from its minutes since the day's start: 570 minutes
        // gives 09:30.
        const qint64 minutes = msBetween(dayStart(kDay), row) / 60000;
        rowTimes << QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    QCOMPARE(rowTimes, rows);
    // The grid counts as empty exactly when no rows are expected.
    QCOMPARE(grid.isEmpty(), rows.isEmpty());
    QStringList drawn;
    for (const QList<GridCell> &column : grid.columns)
        drawn << columnText(column);
    // An empty grid must draw no columns at all.
    if (grid.isEmpty())
        QVERIFY(drawn.isEmpty());
    else
        QCOMPARE(drawn, columns);
}

void BookingRulesTest::fits_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("fits");
    // Open 8:30-10:00 and 10:00-12:00 (a break in the record, not in time), taken 11:00-11:30;
    // now is 8:50.
    QTest::newRow("free half hour") << QStringLiteral("09:00") << 30 << true;
    // 09:15 plus 45 minutes ends at 10:00, the end of the first open interval.
    QTest::newRow("up to the end of an interval") << QStringLiteral("09:15") << 45 << true;
    // 09:30 to 10:15 crosses the 10:00 join between the two open intervals and still fits.
    QTest::newRow("across two touching intervals: one stretch") << QStringLiteral("09:30") << 45 << true;
    // Starts must fall on a quarter hour, so 09:10 is refused even though the time is free.
    QTest::newRow("off the quarter hour") << QStringLiteral("09:10") << 30 << false;
    // 10:30 plus 45 minutes reaches 11:15, inside the 11:00–11:30 taken time.
    QTest::newRow("45 minutes into a taken row") << QStringLiteral("10:30") << 45 << false;
    QTest::newRow("ends where the taken time starts") << QStringLiteral("10:30") << 30 << true;
    QTest::newRow("starts where the taken time ends") << QStringLiteral("11:30") << 30 << true;
    // 11:30 plus 45 minutes runs to 12:15, past the 12:00 closing.
    QTest::newRow("past the closing") << QStringLiteral("11:30") << 45 << false;
    // 08:45 is before now, 08:50.
    QTest::newRow("before now") << QStringLiteral("08:45") << 15 << false;
}

void BookingRulesTest::fits()
{
    QFETCH(QString, start);
    QFETCH(int, minutes);
    QFETCH(bool, fits);
    // The day described above the fits_data rows, shared by every row, with now at 08:50.
    const BarberDay b = barber(QStringLiteral("Ana"), {span("08:30", "10:00"), span("10:00", "12:00")}, {span("11:00", "11:30")});
    QCOMPARE(fitsAt(b, at(start.toLatin1().constData()), minutes, at("08:50")), fits);
}

// Each row pairs a code with the text for a request that failed with it and the text for a booking
// refused with it as reason.
void BookingRulesTest::messages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("failure");   // a failed request with this code
    QTest::addColumn<QString>("refusal");   // a booking reply with this reason
    const QString lost = QStringLiteral("Se cayó la conexión. Intenta de nuevo.");
    const QString invalid = QStringLiteral("Revisa la cédula (8-123-4567) y el celular (6123-4567).");
    const QString notFree = QStringLiteral("Esa hora se acaba de ocupar. Elige otra.");
    const QString tooMany = QStringLiteral("Ya tienes 3 citas apartadas. Llama al negocio si necesitas otra.");
    const QString phone = QStringLiteral("Ese celular ya está registrado con otra cédula. Llama al negocio.");
    const QString rate = QStringLiteral("Muchos intentos seguidos. Espera un minuto.");
    // The five known codes give the same text both ways.
    QTest::newRow("not_free") << QStringLiteral("not_free") << notFree << notFree;
    QTest::newRow("too_many") << QStringLiteral("too_many") << tooMany << tooMany;
    QTest::newRow("phone_taken") << QStringLiteral("phone_taken") << phone << phone;
    QTest::newRow("invalid") << QStringLiteral("invalid") << invalid << invalid;
    QTest::newRow("rate_limited") << QStringLiteral("rate_limited") << rate << rate;
    // An unknown code, a code in another letter case and a missing code all fall back: a failure
    // reads as a lost connection, a refusal as the invalid-details text.
    QTest::newRow("unknown code") << QStringLiteral("server") << lost << invalid;
    QTest::newRow("another case") << QStringLiteral("NOT_FREE") << lost << invalid;
    QTest::newRow("no code") << QString() << lost << invalid;
}

void BookingRulesTest::messages()
{
    QFETCH(QString, code);
    QFETCH(QString, failure);
    QFETCH(QString, refusal);
    // A null code is passed to failureMessage as no code at all; refusalMessage receives the same
    // null string.
    QCOMPARE(failureMessage(code.isNull() ? std::nullopt : std::optional<QString>(code)), failure);
    QCOMPARE(refusalMessage(code), refusal);
}

// Each row gives a status and body, whether the answer counts as ok, the error code expected and,
// for an ok answer, the result object.
void BookingRulesTest::replies_data()
{
    QTest::addColumn<int>("status");          // 0: nothing answered
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");       // null: no code
    QTest::addColumn<QByteArray>("result");   // the result object when ok

    QTest::newRow("success") << 200 << QByteArray(R"({"name":"Barbería"})") << true << QString()
                             << QByteArray(R"({"name":"Barbería"})");
    // A 200 whose body is not a JSON object is still ok, with an empty result.
    QTest::newRow("success that is not JSON") << 200 << QByteArray("<html>") << true << QString() << QByteArray("{}");
    QTest::newRow("success that is an array") << 200 << QByteArray("[1]") << true << QString() << QByteArray("{}");
    // A 409 whose body carries ok:false is read as ok with that body as the result, so a refusal
    // reaches the caller as data rather than as an error.
    QTest::newRow("refusal under a failure status")
        << 409 << QByteArray(R"({"ok":false,"reason":"not_free"})") << true << QString()
        << QByteArray(R"({"ok":false,"reason":"not_free"})");
    QTest::newRow("error code") << 404 << QByteArray(R"({"error":"not_found"})") << false << QStringLiteral("not_found")
                                << QByteArray();
    // A failure without a text error member reads as the code server.
    QTest::newRow("failure without error") << 500 << QByteArray("{}") << false << QStringLiteral("server") << QByteArray();
    QTest::newRow("failure that is not JSON") << 502 << QByteArray("Bad Gateway") << false << QStringLiteral("server")
                                              << QByteArray();
    QTest::newRow("error that is not text") << 500 << QByteArray(R"({"error":{"code":500}})") << false
                                            << QStringLiteral("server") << QByteArray();
    QTest::newRow("rate limited chat") << 429 << QByteArray(R"({"error":"rate_limited"})") << false
                                       << QStringLiteral("rate_limited") << QByteArray();
    // Nothing answered: not ok and no code, which failureMessage turns into the lost-connection
    // text.
    QTest::newRow("no reply") << 0 << QByteArray() << false << QString() << QByteArray();
}

void BookingRulesTest::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QByteArray, result);
    // Status 0 builds a default reply with only a transport error set.
    cloud::JsonReply r = status == 0 ? cloud::JsonReply{} : reply(status, body);
    if (status == 0)
        r.transportError = QStringLiteral("refused");
    const BookingAnswer answer = readBookingReply(r);
    QCOMPARE(answer.ok, ok);
    // The error must be present exactly when the row gives a code.
    QCOMPARE(answer.error.has_value(), !error.isNull());
    if (!error.isNull())
        QCOMPARE(*answer.error, error);
    if (ok)
        QCOMPARE(answer.result, QJsonDocument::fromJson(result).object());
}

void BookingRulesTest::requests()
{
    // A day request: a GET without body or header of its own, the slug and day percent-encoded.
    const cloud::HttpRequest day =
        bookingHttpRequest(QStringLiteral("http://127.0.0.1:9"), dayPath(QStringLiteral("la barbería&co"), kDay), std::nullopt);
    QCOMPARE(day.method, QByteArray("GET"));
    // The slug is percent-encoded: the space becomes %20, the í its UTF-8 bytes %C3%AD and the &
    // %26, so it cannot split the query.
    QCOMPARE(day.url, QStringLiteral("http://127.0.0.1:9/api/negocio?n=la%20barber%C3%ADa%26co&dia=2025-03-10"));
    QVERIFY(day.headers.isEmpty());
    QVERIFY(day.body.isEmpty());
    // Without a day the path ends at the n parameter, empty here.
    QCOMPARE(dayPath(QString()), QStringLiteral("/api/negocio?n="));

    // A booking: a POST of JSON with its members in the agreed order, texts as typed.
    const BookingTarget target{QStringLiteral("r1"), QStringLiteral("2025-03-10T14:00:00.000Z"),
                               {QStringLiteral("s2"), QStringLiteral("s1")}, QStringLiteral("solo \"tijera\"")};
    const cloud::HttpRequest book = bookingHttpRequest(
        QStringLiteral("http://h"), kBookingPath,
        bookingBody(QStringLiteral("central"), target, {QStringLiteral(" Ana "), QStringLiteral("8-123-4567"), QStringLiteral("6123-4567")}));
    QCOMPARE(book.method, QByteArray("POST"));
    QCOMPARE(book.url, QStringLiteral("http://h/api/reservar"));
    // One header only, its name compared in lower case.
    QCOMPARE(book.headers.size(), 1);
    QCOMPARE(book.headers.first().first.toLower(), QByteArray("content-type"));
    QCOMPARE(book.headers.first().second, QByteArray("application/json"));
    // Members come in a fixed order; serviceIds keep their given order s2, s1, the name keeps its
    // surrounding blanks and the quotes in details are escaped.
    const QByteArray expected = "{\"n\":\"central\",\"resourceId\":\"r1\",\"startsAt\":\"2025-03-10T14:00:00.000Z\","
                                "\"serviceIds\":[\"s2\",\"s1\"],\"details\":\"solo \\\"tijera\\\"\",\"name\":\" Ana \","
                                "\"cedula\":\"8-123-4567\",\"phone\":\"6123-4567\"}";
    QCOMPARE(book.body, expected);

    // The chat body is checked by parsing it back rather than by its bytes.
    const QJsonObject chat = QJsonDocument::fromJson(compactJson(chatBody(
        QStringLiteral("central"), {{QStringLiteral("user"), QStringLiteral("hola")}, {QStringLiteral("model"), QStringLiteral("¿Qué te hago?")}}))).object();
    QCOMPARE(chat.value(QLatin1String("n")).toString(), QStringLiteral("central"));
    QCOMPARE(chat.value(QLatin1String("turns")).toArray().size(), 2);
    QCOMPARE(chat.value(QLatin1String("turns")).toArray().at(1).toObject().value(QLatin1String("role")).toString(),
             QStringLiteral("model"));
}

void BookingRulesTest::readsDay()
{
    const QJsonObject object = QJsonDocument::fromJson(R"({
        "name": "Barbería Central", "now": "2025-03-10T13:40:00.000Z", "day": "2025-03-10",
        "barbers": [{"id": "r1", "name": "Ana",
                     "open": [{"start": "2025-03-10T14:00:00.000Z", "end": "2025-03-10T22:00:00.000Z"}],
                     "busy": [{"start": "2025-03-10T10:00:00.000-05:00", "end": "2025-03-10T15:45:00Z"}]}],
        "services": [{"id": "s1", "name": "Corte", "minutes": 30, "priceCents": 700}]})").object();
    const std::optional<ShopDay> day = readShopDay(object);
    QVERIFY(day);
    // A missing address reads as an empty string.
    QCOMPARE(day->address, QString());
    // 13:40Z is the same instant as 08:40 local on kDay, as at() computes it.
    QCOMPARE(day->now, at("08:40"));
    QCOMPARE(day->barbers.size(), 1);
    // The opening at 14:00Z reads as 09:00 local.
    QCOMPARE(day->barbers[0].day.open()[0].start, at("09:00"));
    // An offset other than Z names the same instant.
    QCOMPARE(day->barbers[0].day.busy()[0].start, at("10:00"));
    // 15:45Z reads as 10:45 local.
    QCOMPARE(day->barbers[0].day.busy()[0].end, at("10:45"));
    QCOMPARE(day->services[0].priceCents, 700);

    QJsonObject noDay = object;
    noDay.remove(QStringLiteral("day"));
    // Without day, or with a now that is not a time, the whole day is rejected.
    QVERIFY(!readShopDay(noDay));
    QJsonObject badNow = object;
    badNow[QStringLiteral("now")] = QStringLiteral("ayer");
    QVERIFY(!readShopDay(badNow));
}

void BookingRulesTest::lines()
{
    const Instant nine = at("09:00");
    // 1250 cents are written as $12.50.
    QCOMPARE(proposalLine(nine, QStringLiteral("Ana"), 45, 1250),
             QStringLiteral("%1, %2 con Ana · 45 min · $12.50").arg(dayLabel(kDay), timeLabel(nine)));
    QCOMPARE(bookedLine(nine, QStringLiteral("Ana"), QStringLiteral("Corte y barba"), 1250),
             QStringLiteral("%1, %2 con Ana · Corte y barba · $12.50").arg(dayLabel(kDay), timeLabel(nine)));
    QCOMPARE(doesNotFitMessage(45), QStringLiteral("No cabe a esa hora (45 min). Elige otra hora o menos servicios."));
    // 90 minutes are written as 1 h 30 min, and 1500 cents as $15.00.
    QCOMPARE(totalLine(90, 1500), QStringLiteral("1 h 30 min · $15.00"));
    // Only the first letter is raised.
    QCOMPARE(capitalized(QStringLiteral("lunes 10 de marzo")), QStringLiteral("Lunes 10 de marzo"));
}

VORNA_TEST_GUILESS_MAIN(BookingRulesTest)
#include "booking_rules_test.moc"
