// The assistant behind the real booking service: a conversation over /api/chat against a shop on
// the emulator ends in a proposal that /api/reservar books, after which the same wish is offered
// the nearest free times instead.

#include "../service/servicefixture.h"
#include "tests/testmain.h"

#include <QTest>

#include <memory>

using namespace vorna;
using namespace vorna::servicetest;

namespace {

// Builds the JSON turns that /api/chat takes. A line starting "m:" is the assistant's, with the
// prefix cut and the rest trimmed; anything else is the customer's, word for word. {"hola", "m:
// ¡Hola!"} gives a user turn "hola" and a model turn "¡Hola!".
QJsonArray turnsOf(const QStringList &lines)
{
    QJsonArray turns;
    for (const QString &line : lines) {
        const bool model = line.startsWith(u"m:");
        turns.append(QJsonObject{{"role", model ? "model" : "user"}, {"text", model ? line.mid(2).trimmed() : line}});
    }
    return turns;
}

// Reads the quick replies from the answer's last line. mid(10) skips "OPCIONES: ", so
// "…\nOPCIONES: Corte | Barba" gives {"Corte", "Barba"}; any other last line gives none.
QStringList optionsOf(const QString &text)
{
    const QString last = text.section(u'\n', -1);
    if (!last.startsWith(QStringLiteral("OPCIONES: ")))
        return {};
    QStringList options;
    for (const QString &option : last.mid(10).split(u'|'))
        options << option.trimmed();
    return options;
}

} // namespace

// Starts one booking service for the whole class, so every test talks to the same running process
// and store.
class ChatServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::BookingService> m_service;

private slots:
    void initTestCase()
    {
        REQUIRE_EMULATOR();
        // Every chat reads the store as it is, so the second question sees the booking.
        m_service = std::make_unique<testsupport::BookingService>(QMap<QString, QString>{
            {QStringLiteral("VORNA_TRUST_PROXY"), QStringLiteral("1")}, {QStringLiteral("VORNA_DAY_CACHE_MS"), QStringLiteral("0")}});
    }

    void cleanupTestCase()
    {
        // The service may not exist if initTestCase left before creating it; stop() returning
        // false fails the run.
        if (m_service)
            QVERIFY(m_service->stop());
    }

    void proposalIsBookedThenOffersTheNearest()
    {
        // Luis works 08:00 to 18:00 every day, so 15:00 two days ahead is free until this test
        // books it.
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        // Two days ahead is the day that "pasado mañana" names below.
        const QString day = dayAfter(2);
        Client client(*m_service);

        // A bare greeting gets the services as quick replies and no proposal.
        Reply r = client.post("/api/chat", QJsonObject{{"n", shop.slug}, {"turns", turnsOf({"hola"})}});
        QCOMPARE(r.status, 200);
        QCOMPARE(optionsOf(r.body.value(QLatin1String("text")).toString()), (QStringList{"Corte", "Barba"}));
        QVERIFY(!r.body.contains(QLatin1String("proposal")));

        // The first answer goes back as the assistant's turn, so the second request carries the
        // whole conversation.
        const QString first = r.body.value(QLatin1String("text")).toString();
        r = client.post("/api/chat", QJsonObject{{"n", shop.slug},
                                                 {"turns", turnsOf({"hola", "m: " + first, "corte y barba pasado mañana a las 3"})}});
        QCOMPARE(r.status, 200);
        const QJsonObject proposal = r.body.value(QLatin1String("proposal")).toObject();
        QVERIFY2(!proposal.isEmpty(), qPrintable(r.body.value(QLatin1String("text")).toString()));
        // "a las 3" must read as 15:00 business time on that day.
        QCOMPARE(proposal.value(QLatin1String("startsAt")).toString(), localTime(day, QStringLiteral("15:00")).toIsoString());
        QCOMPARE(proposal.value(QLatin1String("resourceId")).toString(), shop.barber(QStringLiteral("Luis")));
        QCOMPARE(proposal.value(QLatin1String("resourceName")).toString(), QStringLiteral("Luis"));
        QCOMPARE(proposal.value(QLatin1String("serviceIds")).toArray(), (QJsonArray{"corte", "barba"}));
        // 45 minutes and 1300 cents are corte and barba together in the published shop.
        QCOMPARE(proposal.value(QLatin1String("minutes")).toInt(), 45);
        QCOMPARE(proposal.value(QLatin1String("totalCents")).toInt(), 1300);

        // The booking is built from the proposal's own fields, so what the chat offered is exactly
        // what gets booked; the cédula is in its canonical form.
        const Reply booked = client.post("/api/reservar",
                                         QJsonObject{{"n", shop.slug},
                                                     {"resourceId", proposal.value(QLatin1String("resourceId"))},
                                                     {"startsAt", proposal.value(QLatin1String("startsAt"))},
                                                     {"serviceIds", proposal.value(QLatin1String("serviceIds"))},
                                                     {"details", proposal.value(QLatin1String("details"))},
                                                     {"name", QStringLiteral("Ana Pérez")},
                                                     {"cedula", QStringLiteral("8-123-4567")},
                                                     {"phone", QStringLiteral("6123-4567")}});
        // On failure, the raw reply body is shown.
        QVERIFY2(booked.body.value(QLatin1String("ok")).toBool(), booked.raw.constData());

        // 15:00 to 15:45 is now taken: the nearest 45-minute starts around it are offered.
        r = client.post("/api/chat", QJsonObject{{"n", shop.slug}, {"turns", turnsOf({"corte y barba pasado mañana a las 3"})}});
        QCOMPARE(r.status, 200);
        QVERIFY(!r.body.contains(QLatin1String("proposal")));
        // 2:15 p. m. ends right at 15:00 and 3:45 p. m. starts right at 15:45, the edges of the
        // booked span, followed by 4:00 p. m.
        QCOMPARE(optionsOf(r.body.value(QLatin1String("text")).toString()),
                 (QStringList{"2:15 p. m.", "3:45 p. m.", "4:00 p. m.", "Otro día"}));
    }
};

VORNA_TEST_GUILESS_MAIN(ChatServiceTest)
#include "tst_chatservice.moc"
