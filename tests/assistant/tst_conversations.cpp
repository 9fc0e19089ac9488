// Whole conversations with the assistant: what it asks for, what it proposes and offers against
// a fixed shop, and a property check over random shops and conversations that every proposal is
// bookable at that moment.

#include "services/bookingapi/assistant/assistant.h"
#include "tests/testmain.h"

#include "../domain/panamatime.h"
#include "domain/businesstime.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace vorna;
using namespace vorna::assistant;
using testsupport::pa;
using testsupport::paText;

namespace {

// Role names of a Turn, for the customer and for the assistant.
const QString user = QStringLiteral("user");
const QString model = QStringLiteral("model");

// "m: text" is the assistant's turn; anything else is the customer's.
QList<Turn> conversation(const QStringList &lines)
{
    QList<Turn> turns;
    for (const QString &line : lines) {
        // The same prefix rule as the service test: "m:" is cut and the rest trimmed.
        if (line.startsWith(u"m:"))
            turns.append({model, line.mid(2).trimmed()});
        else
            turns.append({user, line});
    }
    return turns;
}

// The quick replies of an answer: its last line when that reads "OPCIONES: a | b".
QStringList optionsOf(const QString &text)
{
    // mid(10) skips the ten characters of "OPCIONES: ", and each option is trimmed of the spaces
    // around |.
    const QString last = text.section(u'\n', -1);
    if (!last.startsWith(QStringLiteral("OPCIONES: ")))
        return {};
    QStringList options;
    for (const QString &option : last.mid(10).split(u'|'))
        options << option.trimmed();
    return options;
}

Interval span(const QString &day, const char *from, const char *to)
{
    // An interval between two Panama wall-clock times on one day: span("2027-01-05", "15:00",
    // "16:00") is Luis's busy hour on Tuesday.
    return {pa(day + u' ' + QString::fromLatin1(from)), pa(day + u' ' + QString::fromLatin1(to))};
}

// Luis and Ana work 9:00 to 18:00 from Monday to Saturday. On Tuesday 5 January Luis is taken
// from 15:00 to 16:00 and Ana from 14:30 to 16:30. Now is Monday 4 January 2027, 10:07.
struct FixedShop {
    Shop shop;
    // How many times the loader was asked for each day key; fixedShop requires every count to be
    // 1.
    QHash<QString, int> loads;

    FixedShop()
    {
        shop.name = QStringLiteral("Barbería El Túnel");
        // Corte is 30 min at 800 cents, Barba 15 at 400, Tinte 60 at 2500 and Keratina 420 at
        // 9000, so corte and barba make 45 min and $12.00.
        shop.services = {{QStringLiteral("s1"), QStringLiteral("Corte"), 30, 800},
                         {QStringLiteral("s2"), QStringLiteral("Barba"), 15, 400},
                         {QStringLiteral("s3"), QStringLiteral("Tinte"), 60, 2500},
                         {QStringLiteral("s4"), QStringLiteral("Keratina"), 420, 9000}};
        shop.barbers = {{QStringLiteral("b1"), QStringLiteral("Luis")}, {QStringLiteral("b2"), QStringLiteral("Ana")}};
        // 10:07 is off the quarter hour, which is why "lo más pronto" proposes 10:15.
        shop.now = pa(QStringLiteral("2027-01-04 10:07"));
    }

    DayLoader loader()
    {
        // The lambda captures this, so the FixedShop must outlive every copy of the loader, as the
        // tests' locals do.
        return [this](const QString &day) {
            ++loads[day];
            QList<BarberDay> days;
            // Sunday (weekday 0) returns no barbers at all: the shop is closed.
            if (localDateOf(dayStart(day)).weekday == 0)
                return days;
            // Only Tuesday 5 January has busy time; on every other working day both barbers are
            // free 9:00 to 18:00.
            const bool tuesday = day == u"2027-01-05";
            days.append({QStringLiteral("b1"), BookableDay::fromIntervals({span(day, "09:00", "18:00")},
                                                                          tuesday ? QList<Interval>{span(day, "15:00", "16:00")}
                                                                                  : QList<Interval>{})});
            days.append({QStringLiteral("b2"), BookableDay::fromIntervals({span(day, "09:00", "18:00")},
                                                                          tuesday ? QList<Interval>{span(day, "14:30", "16:30")}
                                                                                  : QList<Interval>{})});
            return days;
        };
    }
};

// Whether the proposal can be booked at `now`, read straight from the barber's intervals:
// on a quarter hour, not before now, within today plus the horizon, inside one open interval for
// its whole length and clear of every busy interval; its totals match its services.
QString whyNotBookable(const Proposal &p, const Shop &shop, const DayLoader &load)
{
    // The quarter hour is checked on epoch milliseconds, so an invalid instant, or a start with
    // stray seconds or minutes, fails first.
    if (!p.startsAt.isValid() || p.startsAt.ms() % (15 * 60000) != 0)
        return QStringLiteral("not on a quarter hour: ") + paText(p.startsAt);
    if (p.startsAt < shop.now)
        return QStringLiteral("before now: ") + paText(p.startsAt);
    const QString day = dayKeyOf(p.startsAt);
    const QString today = todayKey(shop.now);
    // The horizon counts today as day 0, so bookingHorizonDays + 1 days are bookable, the same
    // count noRoomAnywhere expects the loader to be asked for.
    if (day < today || day > addDays(today, bookingHorizonDays))
        return QStringLiteral("past the horizon: ") + day;
    int minutes = 0;
    qint64 cents = 0;
    // Totals are recomputed from the shop's own services; an id listed twice counts twice.
    for (const QString &id : p.serviceIds) {
        const auto it = std::find_if(shop.services.begin(), shop.services.end(), [&](const ServiceItem &s) { return s.id == id; });
        if (it == shop.services.end())
            return QStringLiteral("unknown service ") + id;
        minutes += int(it->minutes);
        cents += it->priceCents;
    }
    // An empty proposal fails even though its totals of 0 would match.
    if (p.serviceIds.isEmpty() || p.minutes != minutes || p.totalCents != cents)
        return QStringLiteral("totals do not match the services");
    const auto barber = std::find_if(shop.barbers.begin(), shop.barbers.end(), [&](const Barber &b) { return b.id == p.resourceId; });
    // The barber must exist with the very name the proposal shows.
    if (barber == shop.barbers.end() || barber->name != p.resourceName)
        return QStringLiteral("unknown barber ") + p.resourceId;
    // Every entry the loader gives for the barber counts: any of its open intervals, all of its
    // busy ones.
    const Instant end = p.startsAt.plusMinutes(p.minutes);
    // A barber may come in several entries for one day. The proposal needs one open interval that
    // holds all of it, and it must miss every busy interval of every entry.
    bool inside = false;
    for (const BarberDay &d : load(day)) {
        if (d.id != p.resourceId)
            continue;
        for (const Interval &o : d.day.open())
            inside = inside || (o.start.isValid() && o.end.isValid() && o.start <= p.startsAt && end <= o.end);
        for (const Interval &b : d.day.busy()) {
            // Half-open overlap: a busy 15:00–16:00 and a proposal 14:30–15:00 do not collide,
            // since 15:00 < 15:00 fails.
            if (b.start < end && p.startsAt < b.end)
                return QStringLiteral("taken at %1 with %2").arg(paText(p.startsAt), p.resourceId);
        }
    }
    if (!inside)
        return QStringLiteral("not open for %1 min at %2 with %3").arg(p.minutes).arg(paText(p.startsAt), p.resourceId);
    return {};
}

} // namespace

// Runs the assistant in process against FixedShop and against random shops, with day loaders
// instead of a store.
class ConversationsTest : public QObject {
    Q_OBJECT

private slots:
    void fixedShop_data()
    {
        // Each row gives the conversation, the proposed start and barber id (empty when none), the
        // exact quick replies, and text the answer must contain.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("startsAt"); // Panama wall clock, empty when nothing is proposed
        QTest::addColumn<QString>("barber");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("says");
        const QStringList services = {"Corte", "Barba", "Tinte", "Keratina"};
        const QStringList days = {"Hoy", "Mañana", "Miércoles", "Jueves", "Lo más pronto"};
        // says is read as UTF-8 so accented and ñ text compares as written. It is matched as a
        // substring, so "" accepts any text.
        auto row = [](const char *name, QStringList lines, const char *startsAt, const char *barber, QStringList options,
                      const char *says) {
            QTest::newRow(name) << lines << QString::fromLatin1(startsAt) << QString::fromLatin1(barber) << options
                                << QString::fromUtf8(says);
        };

        // asking for what is missing: the service first, then the day, then the time
        row("greeting", {"Hola"}, "", "", services, "¡Hola! ¿Qué te quieres hacer?");
        row("who attends, by name", {"corte, ¿con quién puede ser?"}, "", "", {"Luis", "Ana", "Cualquiera"},
            "Te pueden atender Luis y Ana.");
        row("a name tapped", {"corte, ¿con quién puede ser?", "m: …", "Ana"}, "", "", days, "Corte con Ana, perfecto.");
        // Dropping barba leaves corte alone, at 30 min and $8.00, still on Friday 8 January at
        // 15:00 with Luis.
        row("sin barba", {"corte y barba el viernes a las 3", "m: …", "mejor sin barba"}, "2027-01-08 15:00", "b1", {},
            "Corte · 30 min · $8.00");
        // Two days after Monday 4 January is Wednesday 6.
        row("en dos días", {"corte en dos días a las 10"}, "2027-01-06 10:00", "b1", {}, "el miércoles 6 de enero");
        row("not understood", {"xyzzy"}, "", "", services, "Disculpa, no te entendí.");
        row("empty message", {""}, "", "", services, "¿Qué te quieres hacer?");
        row("a bare no before anything", {"no"}, "", "", services, "¿Qué te quieres hacer? Dime el servicio");
        row("service before anything", {"mañana a las 3"}, "", "", services, "¡Claro! ¿Cuál de nuestros servicios te quieres hacer?");
        row("day after the service", {"corte"}, "", "", days, "Corte, perfecto. ¿Qué día te queda bien?");
        row("time after the day", {"corte el sábado"}, "", "",
            {"9:00 a. m.", "11:45 a. m.", "2:30 p. m.", "5:30 p. m.", "Otro día"},
            "¿A qué hora te queda bien el sábado 9 de enero?");
        // Tinte and keratina make 480 minutes, so with hours of 9:00 to 18:00 no start after 10:00
        // fits.
        row("longest appointment", {"tinte y keratina el viernes"}, "", "",
            {"9:00 a. m.", "9:15 a. m.", "9:30 a. m.", "10:00 a. m.", "Otro día"}, "el viernes 8 de enero");
        // 30 + 60 + 420 = 510 minutes, or 8 h 30 min, which is over the 8 h a single appointment
        // may take.
        row("longer than one appointment", {"corte, tinte y keratina el viernes"}, "", "", services,
            "Eso suma 8 h 30 min y en línea puedo apartar hasta 8 h por cita.");
        // 31 December is past the horizon, whose last day from Monday 4 January the answer names
        // as Wednesday 3 February.
        row("day past the horizon", {"corte el 31/12"}, "", "", days, "hasta el miércoles 3 de febrero");
        row("otro día asks the day again", {"corte el viernes a las 3", "m: …", "Otro día"}, "", "", days,
            "¿Qué día te queda bien?");

        // proposals
        row("free time is proposed", {"corte y barba el viernes a las 3"}, "2027-01-08 15:00", "b1", {},
            "¿Te aparto el viernes 8 de enero a las 3:00 p. m. con Luis? Corte y barba · 45 min · $12.00\n"
            "Si te sirve, pon tus datos abajo y queda apartada.");
        row("one o'clock", {"tinte el viernes a la 1"}, "2027-01-08 13:00", "b1", {},
            "a la 1:00 p. m. con Luis? Tinte · 1 h · $25.00");
        row("named barber", {"corte con Ana el viernes a las 10"}, "2027-01-08 10:00", "b2", {}, "con Ana?");
        // The afternoon starts at 12:00, and Luis is free for tinte's hour then.
        row("first afternoon start", {"tinte mañana en la tarde"}, "2027-01-05 12:00", "b1", {}, "");
        row("temprano", {"corte el viernes temprano"}, "2027-01-08 09:00", "b1", {}, "");
        // Both barbers are taken at 15:00 on Tuesday, and Luis is free first, at 16:00.
        row("después de", {"corte mañana después de las 3"}, "2027-01-05 16:00", "b1", {}, "");
        // Ana is busy from 14:30, so tinte's 60 minutes must start by 13:30 to end in time.
        row("antes de ends by then", {"tinte mañana con Ana antes de las 3"}, "2027-01-05 13:30", "b2", {}, "");
        row("lo más pronto is the next quarter from now", {"corte lo más pronto"}, "2027-01-04 10:15", "b1", {}, "");
        // A bare "sí" after the question keeps the 10:00 with Luis asked for in the first turn.
        row("sí keeps the proposal", {"corte mañana a las 10", "m: ¿Te aparto…?", "sí"}, "2027-01-05 10:00", "b1", {},
            "¡Perfecto! Pon tus datos abajo y te aparto el martes 5 de enero a las 10:00 a. m. con Luis. Corte · 30 min · $8.00");

        // taken or impossible times: the nearest free ones, no proposal
        row("taken time offers the nearest", {"corte mañana a las 3"}, "", "",
            {"2:15 p. m.", "2:30 p. m.", "4:00 p. m.", "Otro día"},
            "El martes 5 de enero a las 3:00 p. m. no me queda espacio. Lo más cercano que tengo: 2:15 p. m., "
            "2:30 p. m. y 4:00 p. m. ¿Cuál te sirve?");
        row("an offered time is proposed", {"corte mañana a las 3", "m: …", "4:00 p. m."}, "2027-01-05 16:00", "b1", {},
            "");
        // Ana is busy until 16:30, so her nearest times are 4:30, 4:45 and 5:00, with Cualquiera
        // offered to drop the named barber.
        row("taken with the named barber", {"corte mañana a las 4 con Ana"}, "", "",
            {"4:30 p. m.", "4:45 p. m.", "5:00 p. m.", "Otro día", "Cualquiera"}, "no me queda espacio con Ana");
        // With any barber allowed, Luis is free at 16:00.
        row("cualquiera takes the first barber free", {"corte mañana a las 4 con Ana", "m: …", "cualquiera"},
            "2027-01-05 16:00", "b1", {}, "con Luis?");
        // Now is 10:07 on Monday, so 9:00 has passed and the next quarter hours are offered.
        row("a time already past", {"corte hoy a las 9"}, "", "", {"10:15 a. m.", "10:30 a. m.", "10:45 a. m.", "Otro día"},
            "El lunes 4 de enero a las 9:00 a. m. ya pasó.");
        // Both barbers close at 18:00, so nothing falls in the night.
        row("nothing in that part of the day", {"corte mañana en la noche"}, "", "",
            {"9:00 a. m.", "12:30 p. m.", "5:30 p. m.", "Otro día"}, "en la noche no me queda espacio");
        // Ana closes at 18:00, so a 30-minute corte after 5:45 cannot end in time.
        row("nothing after that time", {"corte mañana con Ana después de las 5:45"}, "", "",
            {"9:00 a. m.", "12:00 p. m.", "5:30 p. m.", "Otro día"},
            "El martes 5 de enero después de las 5:45 p. m. no me queda espacio con Ana.");
        // Sunday is closed, so the next three days are offered instead of times.
        row("closed day offers the next days", {"corte el domingo"}, "", "",
            {"Lunes 11 de enero", "Martes 12 de enero", "Miércoles 13 de enero"},
            "El domingo 10 de enero no me queda espacio para corte.");
        row("a day offered is understood", {"corte el domingo", "m: …", "Martes 12 de enero"}, "", "",
            {"9:00 a. m.", "11:45 a. m.", "2:30 p. m.", "5:30 p. m.", "Otro día"}, "el martes 12 de enero");
        // Refusing the 10:00 proposal offers nearby times around it, leaving 10:00 out.
        row("no after a proposal offers others", {"corte mañana a las 10", "m: ¿Te aparto…?", "no"}, "", "",
            {"9:30 a. m.", "9:45 a. m.", "10:15 a. m.", "10:30 a. m.", "Otro día"}, "también tengo");
        row("más tarde offers later ones", {"corte mañana a las 10", "m: ¿Te aparto…?", "más tarde"}, "", "",
            {"10:15 a. m.", "10:30 a. m.", "10:45 a. m.", "11:00 a. m.", "Otro día"}, "también tengo");
        // 9:00 is the first open time on Tuesday, so there is nothing earlier to offer.
        row("más temprano at the first time", {"corte mañana a las 9", "m: ¿Te aparto…?", "más temprano"}, "", "",
            {"Otro día", "Lo más pronto"}, "no tengo otra hora más temprano");
    }

    void fixedShop()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, startsAt);
        QFETCH(QString, barber);
        QFETCH(QStringList, options);
        QFETCH(QString, says);
        FixedShop f;
        const DayLoader load = f.loader();
        const Answer a = answer(f.shop, conversation(lines), load);
        QVERIFY2(a.text.contains(says), qPrintable(a.text));
        QCOMPARE(optionsOf(a.text), options);
        // Within one answer, no day may be loaded twice.
        for (auto it = f.loads.begin(); it != f.loads.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // A proposal exists exactly when the row names a start time, and it must then also pass
        // the bookability check against the same days.
        QCOMPARE(a.proposal.has_value(), !startsAt.isEmpty());
        if (a.proposal) {
            QCOMPARE(paText(a.proposal->startsAt), startsAt);
            QCOMPARE(a.proposal->resourceId, barber);
            QCOMPARE(whyNotBookable(*a.proposal, f.shop, load), QString());
        }
    }

    void proposalCarriesTheServices()
    {
        FixedShop f;
        const Answer a = answer(f.shop, conversation({"barba y tinte el viernes a las 10"}), f.loader());
        QVERIFY(a.proposal);
        QCOMPARE(a.proposal->serviceIds, (QStringList{"s2", "s3"}));
        QCOMPARE(a.proposal->description, QStringLiteral("Barba y tinte"));
        // Barba and tinte make 15 + 60 = 75 minutes and 400 + 2500 = 2900 cents.
        QCOMPARE(a.proposal->minutes, 75);
        QCOMPARE(a.proposal->totalCents, 2900);
        QCOMPARE(a.proposal->resourceName, QStringLiteral("Luis"));
        // The customer's own words go with it.
        QCOMPARE(a.proposal->details, QStringLiteral("barba y tinte el viernes a las 10"));
    }

    // Nobody works: the whole horizon is looked at once per day, and the customer is told so.
    void noRoomAnywhere()
    {
        FixedShop f;
        int loads = 0;
        // Every day is empty, so the assistant searches the whole horizon.
        const Answer a = answer(f.shop, conversation({"corte lo más pronto"}), [&](const QString &) {
            ++loads;
            return QList<BarberDay>();
        });
        QVERIFY(!a.proposal);
        QVERIFY2(a.text.contains(QStringLiteral("No me queda espacio para corte de aquí al miércoles 3 de febrero")),
                 qPrintable(a.text));
        // There is one load for each day from today through the horizon's last day.
        QCOMPARE(loads, bookingHorizonDays + 1);
    }

    void shopThatCannotBook_data()
    {
        QTest::addColumn<bool>("services");
        QTest::addColumn<bool>("barbers");
        QTest::newRow("no services") << false << true;
        QTest::newRow("no barbers") << true << false;
    }

    void shopThatCannotBook()
    {
        QFETCH(bool, services);
        QFETCH(bool, barbers);
        FixedShop f;
        // Removing either the services or the barbers leaves a shop that nobody can book online,
        // and the answer must send the customer to call.
        if (!services)
            f.shop.services.clear();
        if (!barbers)
            f.shop.barbers.clear();
        const Answer a = answer(f.shop, conversation({"corte mañana a las 3"}), f.loader());
        QVERIFY(!a.proposal);
        QVERIFY2(a.text.contains(QStringLiteral("Llama al negocio")), qPrintable(a.text));
    }

    // Random shops (hours per barber, busy time, services at odd minutes) and random
    // conversations from a bank of phrases and the assistant's own quick replies: every
    // proposal must be bookable, a time chosen from the quick replies is the one proposed, and no
    // answer loads a day twice, a day before today or more days than the horizon holds.
    void everyProposalIsBookable()
    {
        // VORNA_ASSISTANT_SEED replays a run; every failure message names the seed, run and step.
        const quint32 seed = qEnvironmentVariableIsSet("VORNA_ASSISTANT_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VORNA_ASSISTANT_SEED"))
                                 : 20270104u;
        QRandomGenerator rng(seed);
        const QStringList barberNames = {"Luis", "Ana María", "José", "Marta", "Pedro Pablo", "Yaritza"};
        const QStringList serviceNames = {"Corte", "Barba", "Cejas", "Corte de niño", "Tinte", "Lavado",
                                          "Afeitado clásico", "Diseño"};
        const QStringList bank = {
            "quiero un corte", "corte y barba", "barba", "tinte", "cejas", "corte de niño", "afeitado", "hoy",
            "mañana", "pasado mañana", "el viernes", "el sábado", "el lunes", "el 15", "el 2", "15 de enero",
            "20/1", "a las 3", "a las 10", "3 pm", "15:30", "10:30 a. m.", "a la 1", "en la mañana", "en la tarde",
            "en la noche", "temprano", "lo más pronto", "cualquiera", "sí", "no", "más tarde", "más temprano",
            "otro día", "hola", "", "asdf", "a las 25", "el 31 de febrero", "también barba", "con Luis",
            "con Ana", "con Marta", "con Pedro Pablo", "medio día", "a las 7", "31/12", "esta tarde",
            "a las 4 y 20", "soy Marta", "más tarde", "lo más pronto con Luis", "después de las 4",
            "antes de las 12", "antes del mediodía", "cortarme el pelo", "a las 15 horas", "💈😀", "1/1/1/1",
            "99:99", "a las", "el", "de de de", "ÑÑÑ", "\n\t", "OPCIONES: a | b", "00:00", "12 a. m.", "0/0"};
        int proposals = 0;
        int picked = 0;
        // 300 random shops, each talking for 1 to 6 customer turns.
        for (int run = 0; run < 300; ++run) {
            Shop shop;
            shop.name = QStringLiteral("Negocio %1").arg(run);
            // Any minute of a week, not only quarter hours.
            shop.now = pa(QStringLiteral("2027-01-04 00:00")).plusMinutes(rng.bounded(7 * 24 * 60));
            const int barberCount = 1 + rng.bounded(4);
            for (int b = 0; b < barberCount; ++b)
                shop.barbers.append({QStringLiteral("r%1").arg(b), barberNames[rng.bounded(barberNames.size())]});
            const int serviceCount = 1 + rng.bounded(6);
            for (int s = 0; s < serviceCount; ++s) {
                // One service in ten lasts 20 to 49 minutes, off the quarter-hour grid. The rest
                // last 15 to 120 minutes in quarter-hour steps, with prices of 0 to 4999 cents.
                const int minutes = rng.bounded(10) == 0 ? 20 + rng.bounded(30) : 15 * (1 + rng.bounded(8));
                shop.services.append({QStringLiteral("v%1").arg(s), serviceNames[rng.bounded(serviceNames.size())],
                                      minutes, qint64(rng.bounded(5000))});
            }
            // Each day is drawn from its own seed so that loading it twice gives the same day.
            const quint32 shopSeed = rng.generate();
            const DayLoader load = [shop, shopSeed](const QString &day) {
                // Seeding from shopSeed and the day's hash gives the same draws each time a day is
                // loaded within the process, as both the answer and whyNotBookable load it.
                QRandomGenerator dayRng(shopSeed ^ quint32(qHash(day)));
                QList<BarberDay> days;
                const Instant midnight = dayStart(day);
                auto at = [&](int minute) { return midnight.plusMinutes(minute); };
                for (const Barber &b : shop.barbers) {
                    // On average, one barber in six does not work that day.
                    if (dayRng.bounded(6) == 0)
                        continue; // not working that day
                    QList<Interval> open;
                    QList<Interval> busy;
                    // One or two open intervals, the first starting between 7:00 and 9:59, each 1
                    // to 8 hours long, with a gap of under 2 hours before the next.
                    int minute = 7 * 60 + dayRng.bounded(180);
                    for (int k = 0, n = 1 + dayRng.bounded(2); k < n && minute < 22 * 60; ++k) {
                        const int end = minute + 60 + dayRng.bounded(420);
                        open.append({at(minute), at(end)});
                        minute = end + dayRng.bounded(120);
                    }
                    // Up to six busy intervals of 5 to 124 minutes, starting anywhere from 6:00
                    // and free to overlap the open intervals and each other.
                    for (int k = 0, n = dayRng.bounded(7); k < n; ++k) {
                        const int start = 6 * 60 + dayRng.bounded(16 * 60);
                        busy.append({at(start), at(start + 5 + dayRng.bounded(120))});
                    }
                    days.append({b.id, BookableDay::fromIntervals(open, busy)});
                    // Now and then the same barber comes twice, the second time only busy.
                    if (dayRng.bounded(12) == 0) {
                        const int start = 8 * 60 + dayRng.bounded(10 * 60);
                        days.append({b.id, BookableDay::fromIntervals({}, {{at(start), at(start + 60)}})});
                    }
                }
                // Sometimes an id that is not one of the shop's barbers is open all day; a
                // proposal with it fails the barber check.
                if (dayRng.bounded(10) == 0)
                    days.append({QStringLiteral("someone else"), BookableDay::fromIntervals({{at(0), at(24 * 60)}}, {})});
                return days;
            };

            QList<Turn> turns;
            for (int step = 0, steps = 1 + rng.bounded(6); step < steps; ++step) {
                QString said;
                QString pickedTime;
                // Quick replies come from the assistant's last turn.
                const QStringList offered = turns.isEmpty() ? QStringList() : optionsOf(turns.last().text);
                // Half the time a quick reply is tapped. A label ending ". m." is a time such as
                // "3:45 p. m.", and the proposal must then start at that time.
                if (!offered.isEmpty() && rng.bounded(2) == 0) {
                    said = offered[rng.bounded(offered.size())];
                    if (said.endsWith(QStringLiteral(". m.")))
                        pickedTime = said;
                } else {
                    // Otherwise the customer says one to three phrases from the bank, each
                    // followed by a space.
                    for (int k = 0, n = 1 + rng.bounded(3); k < n; ++k)
                        said += bank[rng.bounded(bank.size())] + u' ';
                }
                turns.append({user, said});
                QHash<QString, int> loads;
                // Loads are counted per answer, through the shop's own loader.
                const Answer a = answer(shop, turns, [&](const QString &day) {
                    ++loads[day];
                    return load(day);
                });
                const QString context = QStringLiteral("seed %1, run %2, step %3, said \"%4\": %5")
                                            .arg(seed).arg(run).arg(step).arg(said, a.text);
                QVERIFY2(!a.text.trimmed().isEmpty(), qPrintable(context));
                // An answer has at most one quick-reply line and at most five replies.
                QVERIFY2(a.text.count(QStringLiteral("OPCIONES:")) <= 1, qPrintable(context));
                QVERIFY2(optionsOf(a.text).size() <= 5, qPrintable(context));
                QVERIFY2(loads.size() <= bookingHorizonDays + 1, qPrintable(context));
                // Day keys are compared as text against todayKey, so any earlier day fails.
                for (auto it = loads.begin(); it != loads.end(); ++it)
                    QVERIFY2(it.value() == 1 && it.key() >= todayKey(shop.now), qPrintable(it.key() + u' ' + context));
                if (a.proposal) {
                    ++proposals;
                    const QString why = whyNotBookable(*a.proposal, shop, load);
                    QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral(" | ") + context));
                    if (!pickedTime.isEmpty()) {
                        ++picked;
                        // The proposal's timeLabel must read exactly as the tapped label.
                        QVERIFY2(timeLabel(a.proposal->startsAt) == pickedTime, qPrintable(context));
                    }
                }
                // The answer becomes the assistant's turn, so the next step continues the same
                // conversation and can tap its quick replies.
                turns.append({model, a.text});
            }
        }
        // The bank must actually lead to proposals and to times picked from quick replies, or the
        // check above would pass on nothing.
        qInfo("seed %u: %d proposals, %d from a picked time", seed, proposals, picked);
        QVERIFY(proposals > 100);
        QVERIFY(picked > 10);
    }
};

VORNA_TEST_GUILESS_MAIN(ConversationsTest)
#include "tst_conversations.moc"
