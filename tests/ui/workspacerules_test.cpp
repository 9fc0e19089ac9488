// The rules behind the workspace's screens, without a window or a cloud: which rows the agenda
// shows for a day and in what order, its titles and summary, which navigation entry is the
// current page, and that the rule of every typed name and text refuses invisible characters.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "domain/lifecycle.h"
#include "ui/entry/newbusiness.h"
#include "ui/workspace/agenda/agendarows.h"
#include "ui/workspace/agenda/freenow.h"
#include "ui/workspace/agenda/reminders.h"
#include "ui/workspace/appointment/newappointmentaction.h"
#include "ui/workspace/customers/customeractions.h"
#include "ui/workspace/frame/panelnav.h"
#include "ui/workspace/settings/settingsactions.h"

#include <QTest>

#include <functional>

using namespace vorna;

namespace {

// Monday 10 March 2025 in Panama; the day before is a Sunday.
const QString kRulesToday = QStringLiteral("2025-03-10");

// Turns a day string and a time literal into an Instant through localTime, so the data rows can
// write times as plain C strings such as "10:05".
Instant at(const QString &day, const char *time)
{
    return localTime(day, QString::fromLatin1(time));
}

// Builds a fixture booking on the resource id "agenda", the same id station() gives, so in the
// agendaRows cases these bookings cut into the default station's free time. The customer name is
// derived from the id, and the status defaults to Confirmed.
Appointment appointment(const QString &id, const QString &day, const char *start, const char *end,
                        QLatin1String status = AppointmentStatus::Confirmed)
{
    Appointment a;
    a.id = id;
    a.customerName = QStringLiteral("Cliente ") + id;
    a.resourceId = QStringLiteral("agenda");
    a.resourceName = QStringLiteral("Agenda");
    a.description = QStringLiteral("Corte");
    a.startsAt = at(day, start);
    a.endsAt = at(day, end);
    a.status = status;
    return a;
}

// A resource open every day in the given spans.
Resource resource(const QString &id, const QList<QPair<const char *, const char *>> &spans)
{
    // Each of the seven day indexes 0 to 6 gets every span, so weeklyHours ends with 7 ×
    // spans.size() entries; one span {"07:00","21:00"} yields 7 entries. The name is simply the
    // id.
    Resource r;
    r.id = id;
    r.name = id;
    for (int day = 0; day < 7; ++day)
        for (const auto &[from, to] : spans)
            r.weeklyHours.append({day, QString::fromLatin1(from), QString::fromLatin1(to)});
    return r;
}

// The default station, with the id "agenda" that appointment() and closure() also use by default.
Resource station(const QList<QPair<const char *, const char *>> &spans)
{
    return resource(QStringLiteral("agenda"), spans);
}

// Every closure made here has the id "t1", so two closures in one list share an id. The resource
// defaults to "agenda" and the optional reason is moved into the TimeOff.
TimeOff closure(Instant start, Instant end, std::optional<QString> reason = std::nullopt,
                const QString &resourceId = QStringLiteral("agenda"))
{
    TimeOff t;
    t.id = QStringLiteral("t1");
    t.resourceId = resourceId;
    t.startsAt = start;
    t.endsAt = end;
    t.reason = std::move(reason);
    return t;
}

// One line per row: what a person reads in its time column and on it.
QStringList describe(const QList<AgendaRow> &rows, const AgendaDay &data)
{
    // A Now row shows only its pill text, with no time label, while every other kind is prefixed
    // by timeLabel of its start. Block rows pass data.day because a closure can run past the shown
    // day, as in "Hasta las medianoche".
    QStringList out;
    for (const AgendaRow &row : rows) {
        switch (row.kind) {
        case AgendaRowKind::Now:
            out << nowPillText(row.at);
            break;
        case AgendaRowKind::Appointment:
            out << timeLabel(row.at) + QStringLiteral(" cita ") + row.appointment.id;
            break;
        case AgendaRowKind::Block:
            out << timeLabel(row.at) + QStringLiteral(" Cerrado, ") + blockDetailText(row, data.day);
            break;
        case AgendaRowKind::Free:
            out << timeLabel(row.at) + QLatin1Char(' ') + freeRowText(row);
            break;
        }
    }
    return out;
}

// One text rule of a form: the message it gives for `text` in its field, or nullopt when it
// accepts it. The actions run with a session that has no store: each is given another field that
// fails too, so whatever the field under test does, the action stops before the store.
using TextRule = std::function<std::optional<QString>(const QString &text)>;

// Maps a rule name to a callable that runs the real parser or action for that field. Names outside
// the listed ones end the run through qFatal, so a misspelled data row cannot pass silently.
TextRule textRule(const QString &which)
{
    // Built once and captured by copy into each lambda that calls an action; its second member is
    // nullptr, the missing store.
    const std::optional<Session> session = Session{QStringLiteral("textRules"), nullptr};
    // 2001 copies of 'x'. It fills the companion field (notes or body) when the name or title rule
    // is under test.
    const QString tooLong(2001, u'x');
    // Trims before checking, so surrounding spaces never reach checkBusinessName.
    if (which == QLatin1String("business name at registration"))
        return [](const QString &t) { return checkBusinessName(t.trimmed()); };
    // Name and address share one lambda; the flag is decided once, outside it. For the address, a
    // fixed accented name is passed so that only the address field varies.
    if (which == QLatin1String("business name in Ajustes") || which == QLatin1String("business address")) {
        const bool name = which == QLatin1String("business name in Ajustes");
        return [name](const QString &t) -> std::optional<QString> {
            const auto parsed = name ? parseBusinessInput(t, QString(), QString())
                                     : parseBusinessInput(QStringLiteral("Barbería Ñandú"), QString(), t);
            // A BusinessInput alternative means every field parsed, so the rule accepted the text.
            if (std::holds_alternative<BusinessInput>(parsed))
                return std::nullopt;
            const auto &errors = std::get<BusinessFieldErrors>(parsed);
            // Reads only the error of the field under test; an error on another field is ignored.
            return name ? errors.name : errors.address;
        };
    }
    if (which == QLatin1String("reason of days off")) {
        // The dates and times are fixed to one valid day, 09:00 to 18:00, so only the reason can
        // produce an error.
        return [](const QString &t) -> std::optional<QString> {
            const auto parsed = parseTimeOffInput(QStringLiteral("2025-03-10"), QStringLiteral("09:00"),
                                                  QStringLiteral("2025-03-10"), QStringLiteral("18:00"), t);
            if (std::holds_alternative<TimeOffInput>(parsed))
                return std::nullopt;
            return std::get<TimeOffFieldErrors>(parsed).reason;
        };
    }
    if (which == QLatin1String("new customer's name") || which == QLatin1String("appointment description")) {
        const bool name = which == QLatin1String("new customer's name");
        // Only one field is filled, keyed "name" or "description" by the flag; the error of that
        // same field is returned.
        return [session, name](const QString &t) {
            // The other fields stay empty, so the booking stops at the field rules.
            const NewAppointmentResult r =
                createPanelAppointment({{name ? QStringLiteral("name") : QStringLiteral("description"), t}}, session,
                                       localTime(QStringLiteral("2025-03-10"), QStringLiteral("09:00")));
            return name ? r.fieldErrors.name : r.fieldErrors.description;
        };
    }
    if (which == QLatin1String("customer's name on the card") || which == QLatin1String("customer's notes")) {
        const bool name = which == QLatin1String("customer's name on the card");
        // When the name is tested, notes get tooLong; when notes are tested, the name is left
        // empty. The id field is fixed in both cases.
        return [session, name, tooLong](const QString &t) {
            const CustomerDataResult r = submitCustomerData(
                {{QStringLiteral("id"), QStringLiteral("8-123-4567")},
                 {QStringLiteral("name"), name ? t : QString()},
                 {QStringLiteral("notes"), name ? tooLong : t}},
                session);
            return name ? r.fieldErrors.name : r.fieldErrors.notes;
        };
    }
    if (which == QLatin1String("history record title") || which == QLatin1String("history record detail")) {
        const bool title = which == QLatin1String("history record title");
        // Same pattern as customer data: the title rule pairs with the tooLong body, and the body
        // rule pairs with an empty title.
        return [session, title, tooLong](const QString &t) {
            const CustomerRecordResult r = submitCustomerRecord(
                {{QStringLiteral("customerId"), QStringLiteral("8-123-4567")},
                 {QStringLiteral("title"), title ? t : QString()},
                 {QStringLiteral("body"), title ? tooLong : t}},
                session, localTime(QStringLiteral("2025-03-10"), QStringLiteral("09:00")));
            return title ? r.fieldErrors.title : r.fieldErrors.body;
        };
    }
    // Aborts the whole test run, so there is no fallthrough return for an unknown rule name.
    qFatal("no such text rule: %s", qPrintable(which));
}

} // namespace

// Each slot pairs with a _data slot that fills QTest's row table. The slot then fetches one row's
// columns with QFETCH and compares the outcome.
class WorkspaceRulesTest : public QObject {
    Q_OBJECT

private slots:
    void nextToRemind_data();
    void nextToRemind();
    void freeNowOffers_data();
    void freeNowOffers();
    void textRulesRefuseInvisibleCharacters_data();
    void textRulesRefuseInvisibleCharacters();
    void agendaRows_data();
    void agendaRows();
    void freeRowsAreTheBookableTime_data();
    void freeRowsAreTheBookableTime();
    void agendaTitle_data();
    void agendaTitle();
    void dayFromQuery_data();
    void dayFromQuery();
    void appointmentDetail_data();
    void appointmentDetail();
    void navEntryActive_data();
    void navEntryActive();
    void deskServices_data();
    void deskServices();
};

// Most rows pin now at 10:05 on the fixed today. Free stretches start on quarter hours, and they
// are listed only when at least 30 minutes long: at 20:40 the next quarter is 20:45, leaving 15
// minutes before 21:00, so nothing is shown. A 25-minute gap between bookings is hidden, while a
// 30-minute one is shown. The summary pluralises "cita" and adds "hay horas libres" only when a
// free row exists.
void WorkspaceRulesTest::agendaRows_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QList<Appointment>>("items");
    QTest::addColumn<QList<TimeOff>>("timeOff");
    QTest::addColumn<bool>("byBarber");
    QTest::addColumn<Instant>("now");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("summary");

    // Derived from the fixed today, so the past and future cases never depend on the real clock.
    const QString tomorrow = addDays(kRulesToday, 1);
    const QString yesterday = addDays(kRulesToday, -1);

    // With now at 10:05, the first free row starts at the next quarter hour, 10:15, not at the
    // 07:00 opening.
    QTest::newRow("today at 10:05 with nothing booked")
        << kRulesToday << QList<Appointment>{} << QList<TimeOff>{} << false << at(kRulesToday, "10:05")
        << QStringList{"Ahora 10:05 a. m.", "10:15 a. m. Libre hasta las 9:00 p. m."}
        << "0 citas · hay horas libres";
    QTest::newRow("today at 20:40 the last quarter hours are too short")
        << kRulesToday << QList<Appointment>{} << QList<TimeOff>{} << false << at(kRulesToday, "20:40")
        << QStringList{"Ahora 8:40 p. m."} << "0 citas";
    QTest::newRow("a future day is free from 07:00; 25 minutes between bookings are not shown, 30 are")
        << tomorrow
        << QList<Appointment>{appointment("a", tomorrow, "09:00", "10:00"), appointment("b", tomorrow, "10:25", "11:00"),
                              appointment("c", tomorrow, "11:30", "12:00")}
        << QList<TimeOff>{} << false << at(kRulesToday, "10:05")
        << QStringList{"7:00 a. m. Libre hasta las 9:00 a. m.", "9:00 a. m. cita a", "10:25 a. m. cita b",
                       "11:00 a. m. Libre hasta las 11:30 a. m.", "11:30 a. m. cita c",
                       "12:00 p. m. Libre hasta las 9:00 p. m."}
        << "3 citas · hay horas libres";
    // Completed, NoShow and PendingDeposit bookings still appear as rows, but the single free
    // stretch 7:00 a. m. to 9:00 p. m. runs underneath them.
    QTest::newRow("attended, missed and unpaid bookings leave their time free")
        << tomorrow
        << QList<Appointment>{appointment("a", tomorrow, "09:00", "10:00", AppointmentStatus::Completed),
                              appointment("b", tomorrow, "10:00", "11:00", AppointmentStatus::NoShow),
                              appointment("c", tomorrow, "11:00", "12:00", AppointmentStatus::PendingDeposit)}
        << QList<TimeOff>{} << false << at(kRulesToday, "10:05")
        << QStringList{"7:00 a. m. Libre hasta las 9:00 p. m.", "9:00 a. m. cita a", "10:00 a. m. cita b",
                       "11:00 a. m. cita c"}
        << "3 citas · hay horas libres";
    // The lambda is invoked at once, so the booking carries slotIds from slotIdsFor before it
    // enters the list. With those ids, the same PendingDeposit status now blocks 11:00 to 12:00.
    QTest::newRow("a booking waiting for its deposit that holds its locks keeps its time")
        << tomorrow
        << QList<Appointment>{[&] {
               Appointment a = appointment("c", tomorrow, "11:00", "12:00", AppointmentStatus::PendingDeposit);
               a.slotIds = slotIdsFor(a.resourceId, a.startsAt, a.endsAt);
               return a;
           }()}
        << QList<TimeOff>{} << false << at(kRulesToday, "10:05")
        << QStringList{"7:00 a. m. Libre hasta las 11:00 a. m.", "11:00 a. m. cita c",
                       "12:00 p. m. Libre hasta las 9:00 p. m."}
        << "1 cita · hay horas libres";
    QTest::newRow("a past day has neither free rows nor the present moment")
        << yesterday << QList<Appointment>{appointment("a", yesterday, "16:00", "16:30")} << QList<TimeOff>{} << false
        << at(kRulesToday, "10:05") << QStringList{"4:00 p. m. cita a"} << "1 cita";
    // The closure covers all of today, so the block row starts at midnight, no free rows follow,
    // and the summary has no free-time hint.
    QTest::newRow("a closure from yesterday evening to tomorrow morning runs to midnight")
        << kRulesToday << QList<Appointment>{} << QList<TimeOff>{closure(at(yesterday, "18:00"), at(tomorrow, "09:00"))}
        << false << at(kRulesToday, "10:05")
        << QStringList{"12:00 a. m. Cerrado, Hasta las medianoche", "Ahora 10:05 a. m."} << "0 citas";
    QTest::newRow("a closure that began the day before ends in the morning, with its reason")
        << tomorrow << QList<Appointment>{}
        << QList<TimeOff>{closure(at(kRulesToday, "22:00"), at(tomorrow, "09:00"),
                                  QStringLiteral("Inventario"))} << false
        << at(kRulesToday, "10:05")
        << QStringList{"12:00 a. m. Cerrado, Hasta las 9:00 a. m. · Inventario", "9:00 a. m. Libre hasta las 9:00 p. m."}
        << "0 citas · hay horas libres";
    // The booking ends at 10:35, and free time resumes at the next quarter hour, 10:45.
    QTest::newRow("the present moment comes before a booking at the same minute")
        << kRulesToday << QList<Appointment>{appointment("a", kRulesToday, "10:05",
                                                         "10:35")} << QList<TimeOff>{} << false
        << at(kRulesToday, "10:05")
        << QStringList{"Ahora 10:05 a. m.", "10:05 a. m. cita a", "10:45 a. m. Libre hasta las 9:00 p. m."}
        << "1 cita · hay horas libres";
    // Three rows begin at 7:00 and two at 7:30. The expected order shows a booking before a
    // closure, and a booking before a free row, at an equal start.
    QTest::newRow("equal starts: bookings, then closures, then free stretches")
        << tomorrow
        << QList<Appointment>{appointment("a", tomorrow, "07:00", "07:30", AppointmentStatus::Completed),
                              appointment("b", tomorrow, "07:30", "08:00", AppointmentStatus::Completed)}
        << QList<TimeOff>{closure(at(tomorrow, "07:00"), at(tomorrow, "07:30"))} << false << at(kRulesToday, "10:05")
        << QStringList{"7:00 a. m. cita a", "7:00 a. m. Cerrado, Hasta las 7:30 a. m.", "7:30 a. m. cita b",
                       "7:30 a. m. Libre hasta las 9:00 p. m."}
        << "2 citas · hay horas libres";
    QTest::newRow("with two barbers no free rows are shown")
        << tomorrow << QList<Appointment>{appointment("a", tomorrow, "09:00", "09:30")} << QList<TimeOff>{} << true
        << at(kRulesToday, "10:05") << QStringList{"9:00 a. m. cita a"} << "1 cita";
}

void WorkspaceRulesTest::agendaRows()
{
    QFETCH(QString, day);
    QFETCH(QList<Appointment>, items);
    QFETCH(QList<TimeOff>, timeOff);
    QFETCH(bool, byBarber);
    QFETCH(Instant, now);
    QFETCH(QStringList, expected);
    QFETCH(QString, summary);

    // Aggregate order is day, items, timeOff, byBarber; bookable stays unset in the two-barber
    // case.
    AgendaDay data{day, items, timeOff, byBarber};
    // With at most one barber the free rows are the default station's, open 07:00 to 21:00.
    if (!byBarber)
        data.bookable = station({{"07:00", "21:00"}});
    // now is passed in, so which free rows appear, and whether a Now row appears, depend only on
    // the data row.
    const QList<AgendaRow> rows = buildAgendaRows(data, now);
    QCOMPARE(describe(rows, data), expected);
    // The summary is computed from the built rows alone, so a row filtered out of the list also
    // drops out of the count.
    QCOMPARE(agendaSummary(rows), summary);
}

// Luis opens 08:10 to 17:50, and free time is trimmed inward to quarters: 8:15 to 5:45 p. m. His
// booking 10:10 to 10:40 ends the free time at 10:00 and resumes it at 10:45. His closure ending
// at 16:05 resumes it at 4:15 p. m. Hours of 05:00 to 23:00 are clipped to the agenda's 7:00 to
// 9:00 p. m. window.
void WorkspaceRulesTest::freeRowsAreTheBookableTime_data()
{
    QTest::addColumn<Resource>("bookable");
    QTest::addColumn<QList<Appointment>>("items");
    QTest::addColumn<QList<TimeOff>>("businessClosures");
    QTest::addColumn<QList<TimeOff>>("ownClosures");
    QTest::addColumn<QStringList>("free");

    const QString day = addDays(kRulesToday, 1);
    const Resource luis = resource(QStringLiteral("luis"), {{"08:10", "17:50"}});
    // Takes the appointment by value and returns it with only the resource replaced.
    const auto on = [](Appointment a, const QString &resourceId) {
        a.resourceId = resourceId;
        return a;
    };
    QTest::newRow("the barber's hours, cut to the quarter hour")
        << luis << QList<Appointment>{} << QList<TimeOff>{} << QList<TimeOff>{}
        << QStringList{"8:15 a. m. Libre hasta las 5:45 p. m."};
    // The business closure spans 08:00 to 18:00, covering Luis's whole open span, so the expected
    // list is empty.
    QTest::newRow("a day off of the business closes the barber")
        << luis << QList<Appointment>{}
        << QList<TimeOff>{closure(at(day, "08:00"), at(day, "18:00"), QStringLiteral("Feriado"))} << QList<TimeOff>{}
        << QStringList{};
    QTest::newRow("the barber's own closure and bookings; another resource's bookings do not count")
        << luis
        << QList<Appointment>{on(appointment("a", day, "10:10", "10:40"), QStringLiteral("luis")),
                              on(appointment("b", day, "13:00", "14:00"), QStringLiteral("agenda"))}
        << QList<TimeOff>{} << QList<TimeOff>{closure(at(day, "15:00"), at(day, "16:05"), std::nullopt, QStringLiteral("luis"))}
        << QStringList{"8:15 a. m. Libre hasta las 10:00 a. m.", "10:45 a. m. Libre hasta las 3:00 p. m.",
                       "4:15 p. m. Libre hasta las 5:45 p. m."};
    QTest::newRow("hours beyond the agenda's window show inside it")
        << resource(QStringLiteral("luis"), {{"05:00", "23:00"}}) << QList<Appointment>{} << QList<TimeOff>{}
        << QList<TimeOff>{} << QStringList{"7:00 a. m. Libre hasta las 9:00 p. m."};
}

void WorkspaceRulesTest::freeRowsAreTheBookableTime()
{
    QFETCH(Resource, bookable);
    QFETCH(QList<Appointment>, items);
    QFETCH(QList<TimeOff>, businessClosures);
    QFETCH(QList<TimeOff>, ownClosures);
    QFETCH(QStringList, free);
    // Business closures go in the timeOff slot and the barber's own in bookableTimeOff. Both are
    // expected to close Luis's free time, while the "agenda" booking must not.
    AgendaDay data{addDays(kRulesToday, 1), items, businessClosures, false};
    data.bookable = bookable;
    data.bookableTimeOff = ownClosures;
    QStringList shown;
    // Only Free rows are kept; booking, block and Now rows are not part of what this case checks.
    for (const AgendaRow &row : buildAgendaRows(data, at(kRulesToday, "10:05"))) {
        if (row.kind == AgendaRowKind::Free)
            shown << timeLabel(row.at) + QLatin1Char(' ') + freeRowText(row);
    }
    QCOMPARE(shown, free);
}

// Today and the next day get relative words, and every other day gets its weekday name. The day
// before today reads "Domingo", not a relative word, and a date a year later shows only "Martes".
void WorkspaceRulesTest::agendaTitle_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("title");
    QTest::newRow("today") << kRulesToday << "Hoy";
    QTest::newRow("tomorrow") << "2025-03-11" << "Mañana";
    QTest::newRow("the day after tomorrow, with an accented weekday") << "2025-03-12" << "Miércoles";
    QTest::newRow("yesterday") << "2025-03-09" << "Domingo";
    QTest::newRow("a year later") << "2026-03-10" << "Martes";
}

void WorkspaceRulesTest::agendaTitle()
{
    QFETCH(QString, day);
    QFETCH(QString, title);
    // Qualified with vorna:: because inside this member the unqualified name would find the slot
    // agendaTitle itself; the same holds for nextToRemind and freeNowOffers.
    QCOMPARE(vorna::agendaTitle(day, kRulesToday), title);
}

// Anything that is not a real date written as four-digit year, two-digit month and two-digit day
// falls back to today: empty text, 30 February, a word, or "2025-3-12". A leap day of a leap year
// is kept.
void WorkspaceRulesTest::dayFromQuery_data()
{
    QTest::addColumn<QString>("dia");
    QTest::addColumn<QString>("day");
    QTest::newRow("no day") << "" << kRulesToday;
    QTest::newRow("30 February") << "2025-02-30" << kRulesToday;
    QTest::newRow("a word") << "mañana" << kRulesToday;
    QTest::newRow("a one-digit month") << "2025-3-12" << kRulesToday;
    QTest::newRow("a real day") << "2025-03-12" << "2025-03-12";
    QTest::newRow("29 February of a leap year") << "2024-02-29" << "2024-02-29";
}

void WorkspaceRulesTest::dayFromQuery()
{
    QFETCH(QString, dia);
    QFETCH(QString, day);
    // The fallback is the day of the moment passed; at 23:59 that is still kRulesToday.
    QCOMPARE(agendaDayFor(dia, at(kRulesToday, "23:59")), day);
}

// Durations from a 09:00 start: until 09:45 gives "45 min", until 10:30 gives "1 h 30 min", and
// until 11:00 gives "2 h" with no minutes part. With byBarber the resource name comes first. Inner
// line breaks become spaces, and trailing ones are dropped.
void WorkspaceRulesTest::appointmentDetail_data()
{
    QTest::addColumn<bool>("byBarber");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("detail");
    QTest::newRow("one barber") << false << "Corte y barba" << "09:45" << "Corte y barba · 45 min";
    QTest::newRow("several barbers name the barber first")
        << true << "Corte" << "10:30" << "Carlos Pérez · Corte · 1 h 30 min";
    QTest::newRow("line breaks of the description read as spaces")
        << false << "Corte\ny cejas\n\n" << "11:00" << "Corte y cejas · 2 h";
}

void WorkspaceRulesTest::appointmentDetail()
{
    QFETCH(bool, byBarber);
    QFETCH(QString, description);
    QFETCH(QString, end);
    QFETCH(QString, detail);
    // Starts as a zero-length booking; endsAt is then replaced by the row's end time, so the start
    // stays 09:00.
    Appointment a = appointment("a", kRulesToday, "09:00", "09:00");
    a.endsAt = localTime(kRulesToday, end);
    a.resourceName = QStringLiteral("Carlos Pérez");
    a.description = description;
    QCOMPARE(appointmentDetailText(a, byBarber), detail);
}

// An entry is current when the route is its path or lies under it segment by segment.
// "/app/agendas/" matches no entry, while "/app/ajustes" without its slash still matches. Routes
// of the workspace root and "/" match none.
void WorkspaceRulesTest::navEntryActive_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("current");
    QTest::newRow("the agenda") << "/app/agenda/" << "Agenda";
    QTest::newRow("an appointment belongs to the agenda") << "/app/agenda/cita/" << "Agenda";
    QTest::newRow("a customer card belongs to the customers") << "/app/clientes/ficha/" << "Clientes";
    QTest::newRow("the summary") << "/app/resumen/" << "Resumen";
    QTest::newRow("the staff belong to the settings") << "/app/ajustes/barberos/" << "Ajustes";
    QTest::newRow("the settings without the trailing slash") << "/app/ajustes" << "Ajustes";
    QTest::newRow("the workspace entry has none") << "/app/" << "";
    QTest::newRow("the root has none") << "/" << "";
    QTest::newRow("a route that only begins like an entry") << "/app/agendas/" << "";
}

void WorkspaceRulesTest::navEntryActive()
{
    QFETCH(QString, route);
    QFETCH(QString, current);
    QStringList active;
    // Every entry is tested, not just the first hit, and the joined labels must equal the expected
    // one, so a second match would also fail.
    for (const NavItem &entry : panelNavEntries()) {
        if (isNavEntryActive(route, entry.route))
            active << entry.label;
    }
    QCOMPARE(active.join(QLatin1Char(',')), current);
}


// Crosses the ten rules with four texts each and adds one accepted text per rule, giving 50 rows.
// Most rules report "Tiene caracteres no válidos"; the booking action's fields name the field in
// their message.
void WorkspaceRulesTest::textRulesRefuseInvisibleCharacters_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const struct {
        const char *rule;
        const char *message;
    } rules[] = {
        {"business name at registration", "Tiene caracteres no válidos"},
        {"business name in Ajustes", "Tiene caracteres no válidos"},
        {"business address", "Tiene caracteres no válidos"},
        {"reason of days off", "Tiene caracteres no válidos"},
        {"new customer's name", "El nombre tiene caracteres no válidos"},
        {"appointment description", "La descripción tiene caracteres no válidos"},
        {"customer's name on the card", "Tiene caracteres no válidos"},
        {"customer's notes", "Tiene caracteres no válidos"},
        {"history record title", "Tiene caracteres no válidos"},
        {"history record detail", "Tiene caracteres no válidos"},
    };
    // Each text hides one C1 control or bidirectional formatting character inside an otherwise
    // ordinary name; the row label names which one.
    const struct {
        const char *name;
        QString text;
    } texts[] = {
        {"next line (C1)", QString::fromUtf16(u"Ana\u0085Pérez")},
        {"control sequence introducer (C1)", QString::fromUtf16(u"Ana\u009b31m")},
        {"right-to-left override", QString::fromUtf16(u"Ana \u202ezepér")},
        {"left-to-right isolate", QString::fromUtf16(u"\u2066Ana\u2069 Pérez")},
    };
    for (const auto &rule : rules) {
        for (const auto &text : texts) {
            // The row name joins both labels, so a failure reports the rule and the character.
            QTest::addRow("%s, %s", rule.rule, text.name)
                << QString::fromUtf8(rule.rule) << text.text << QString::fromUtf8(rule.message);
        }
        // The same rule takes a name written in Spanish with its accents.
        QTest::addRow("%s, plain Spanish text", rule.rule)
            << QString::fromUtf8(rule.rule) << QStringLiteral("María José Núñez") << QString();
    }
}

void WorkspaceRulesTest::textRulesRefuseInvisibleCharacters()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The rule is rebuilt for every row. An accepting rule yields nullopt, which value_or turns
    // into the empty string the plain-Spanish rows expect.
    const std::optional<QString> shown = textRule(rule)(text);
    QCOMPARE(shown.value_or(QString()), message);
}

// "Siguiente" over a day's reminders: "s" sent, "-" not yet; the current index, then the next.
void WorkspaceRulesTest::nextToRemind_data()
{
    // A current index of -1 means the search starts before the first entry. The search goes
    // forward, wraps around, skips sent entries, and never returns the current index: with "s-s"
    // and current 1, the answer is -1 although entry 1 is unsent. With "-ss" and current 2, it
    // wraps to 0.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");

    QTest::newRow("from the start: the first") << "---" << -1 << 0;
    QTest::newRow("from the start, the first two sent") << "ss-" << -1 << 2;
    QTest::newRow("the one after") << "---" << 0 << 1;
    QTest::newRow("skips the sent ones") << "-ss-" << 0 << 3;
    QTest::newRow("after the last, round to a skipped one") << "-s-" << 2 << 0;
    QTest::newRow("the current one just sent, the rest before it") << "-ss" << 2 << 0;
    QTest::newRow("only the current one left") << "s-s" << 1 << -1;
    QTest::newRow("all sent") << "sss" << 1 << -1;
    QTest::newRow("all sent, from the start") << "ss" << -1 << -1;
    QTest::newRow("nobody to remind") << "" << -1 << -1;
}

void WorkspaceRulesTest::nextToRemind()
{
    QFETCH(QString, sent);
    QFETCH(int, current);
    QFETCH(int, next);
    QList<ReminderEntry> entries;
    // Every entry has the same 09:00 to 09:30 time on today; only reminderSentAt, set for each
    // 's', tells them apart.
    for (int i = 0; i < sent.size(); ++i) {
        ReminderEntry e;
        e.appointment = appointment(QString::number(i), kRulesToday, "09:00", "09:30");
        if (sent[i] == u's')
            e.appointment.reminderSentAt = at(kRulesToday, "07:00");
        entries.append(e);
    }
    QCOMPARE(vorna::nextToRemind(entries, current), next);
}

// Who is free at a pinned moment: one barber open 09:00-13:00 with appointments.
void WorkspaceRulesTest::freeNowOffers_data()
{
    // Luis is open 09:00 to 13:00. Walk-in lengths offered are 30, 45 and 60, each only if it fits
    // before the next busy time or closing. At 10:05 with 11:00 busy, 55 minutes fit 30 and 45; at
    // 12:25, 35 minutes fit only 30. Busy now, or before opening, offers none. A lone 15-minute
    // gap, 10:30 to 10:45, gives "Sin horas libres hoy".
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("busy");       // "HH:MM-HH:MM" joined by ","
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("minutes");

    QTest::newRow("free now until closing") << "10:05" << "" << "Libre ahora, hasta las 1:00 p. m." << QList<int>{30, 45, 60};
    QTest::newRow("free now for 45 minutes") << "10:05" << "11:00-11:30" << "Libre ahora, hasta las 11:00 a. m."
                                             << QList<int>{30, 45};
    QTest::newRow("on the quarter hour itself") << "10:15" << "11:00-11:30" << "Libre ahora, hasta las 11:00 a. m."
                                                << QList<int>{30, 45};
    QTest::newRow("busy now, free later") << "10:05" << "10:00-11:00" << "Libre desde las 11:00 a. m. hasta las 1:00 p. m."
                                          << QList<int>{};
    QTest::newRow("a gap too short is no stretch") << "10:05" << "09:00-10:30,10:45-13:00" << "Sin horas libres hoy"
                                                   << QList<int>{};
    QTest::newRow("before opening") << "07:40" << "" << "Libre desde las 9:00 a. m. hasta las 1:00 p. m." << QList<int>{};
    QTest::newRow("half an hour before closing") << "12:25" << "" << "Libre ahora, hasta las 1:00 p. m."
                                                 << QList<int>{30};
}

void WorkspaceRulesTest::freeNowOffers()
{
    QFETCH(QString, now);
    QFETCH(QString, busy);
    QFETCH(QString, text);
    QFETCH(QList<int>, minutes);
    QList<Interval> held;
    // SkipEmptyParts makes an empty busy string yield no held intervals; each span is split on '-'
    // into its two ends.
    for (const QString &span : busy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = span.split(QLatin1Char('-'));
        held.append({localTime(kRulesToday, ends[0]), localTime(kRulesToday, ends[1])});
    }
    FreeNow data;
    data.day = kRulesToday;
    Resource luis;
    luis.id = QStringLiteral("luis");
    luis.name = QStringLiteral("Luis");
    // One column, open 09:00 to 13:00 today, with the parsed busy spans as held time.
    data.columns.append({luis, BookableDay::fromIntervals({{at(kRulesToday, "09:00"), at(kRulesToday, "13:00")}},
                                                          held)});
    const QList<FreeNowOffer> offers = vorna::freeNowOffers(data, localTime(kRulesToday, now));
    // A single column must produce exactly one offer, so offers[0] is only read once that has
    // held.
    QCOMPARE(offers.size(), 1);
    QCOMPARE(freeNowText(offers[0]), text);
    QCOMPARE(offers[0].walkInMinutes, minutes);
}

// The services chosen at the desk: at most ten (the most one booking stores), each once and each
// an id as the booking page makes them; anything else is refused before the store.
void WorkspaceRulesTest::deskServices_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("error");
    const QString gone = QStringLiteral("Ese servicio ya no se ofrece. Elige los servicios de nuevo.");
    QStringList ten, eleven;
    // i from 1 to 10 goes to ten and i = 11 to eleven; the next line makes eleven the ten plus
    // s11, so it holds 11 ids.
    for (int i = 1; i <= 11; ++i)
        (i <= 10 ? ten : eleven) << QStringLiteral("s%1").arg(i);
    eleven = ten + eleven;
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("ten") << ten << QString();
    QTest::newRow("eleven") << eleven << QStringLiteral("Elige como máximo 10 servicios.");
    QTest::newRow("twice the same") << QStringList{"corte", "barba", "corte"} << gone;
    QTest::newRow("not an id") << QStringList{"corte", "barba y bigote"} << gone;
}

void WorkspaceRulesTest::deskServices()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, error);
    // No customer given: the booking stops at the field rules, before any store.
    const NewAppointmentResult r = createPanelAppointment(
        {{QStringLiteral("services"), ids.join(u',')}}, Session{QStringLiteral("serviceRules"), nullptr},
        localTime(QStringLiteral("2025-03-10"), QStringLiteral("09:00")));
    // r.next is checked to be unset, so the booking went no further. An empty services error then
    // means the list itself was accepted, even though the booking failed on other fields.
    QVERIFY(!r.next);
    QCOMPARE(r.fieldErrors.services.value_or(QString()), error);
}

VORNA_TEST_GUILESS_MAIN(WorkspaceRulesTest)
#include "workspacerules_test.moc"
