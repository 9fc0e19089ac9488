// The WhatsApp reminder of an appointment: the Spanish text and the link that carries it, with
// accents, line breaks and reserved characters percent-encoded as UTF-8.

#include "ui/workspace/appointment/appointmentactions.h"
#include "tests/testmain.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace vorna;

// Data-driven tests: each _data slot adds rows whose columns the matching slot fetches by name, so
// column names and types must agree with the QFETCH lines.
class AppointmentReminderTest : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void link_data();
    void link();
};

void AppointmentReminderTest::text_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("barber");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // Only the customer's first word is greeted, and a non-empty barber adds " con Iñaki" to the
    // appointment sentence.
    QTest::newRow("accents, a barber and a description")
        << "José Ángel Núñez" << "Iñaki" << "Corte y barba con diseño"
        << "¡Hola, José!\nTe recordamos tu cita en Barbería Ñandú el martes 11 de marzo a las 9:00 a. m. con Iñaki.\n"
           "Servicio: Corte y barba con diseño\nSi no puedes venir, avísanos por aquí. ¡Te esperamos!";
    // An empty barber drops the "con" clause, and line breaks and runs of spaces in the
    // description collapse to single spaces.
    QTest::newRow("no barber, a description over several lines")
        << "María" << "" << "Corte\n  y barba"
        << "¡Hola, María!\nTe recordamos tu cita en Barbería Ñandú el martes 11 de marzo a las 9:00 a. m.\n"
           "Servicio: Corte y barba\nSi no puedes venir, avísanos por aquí. ¡Te esperamos!";
    // A blank name gives a bare "¡Hola!", and an empty description leaves out the Servicio line
    // entirely.
    QTest::newRow("no name, no description")
        << "  " << "" << ""
        << "¡Hola!\nTe recordamos tu cita en Barbería Ñandú el martes 11 de marzo a las 9:00 a. m.\n"
           "Si no puedes venir, avísanos por aquí. ¡Te esperamos!";
}

void AppointmentReminderTest::text()
{
    QFETCH(QString, customer);
    QFETCH(QString, barber);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    // Shop name, day and time are fixed, so only the row's columns vary the text; the braced
    // values are positional, so their order must match what reminderText takes.
    const QString built = reminderText({customer, QStringLiteral("Barbería Ñandú"), QStringLiteral("martes 11 de marzo"),
                                        QStringLiteral("9:00 a. m."), barber, description});
    QCOMPARE(built, expected);
}

void AppointmentReminderTest::link_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The leading plus is dropped and each reserved or non-ASCII character is percent-encoded from
    // its UTF-8 bytes, e.g. "é" becomes %C3%A9 and the line break %0A.
    QTest::newRow("accents and a line break")
        << "+50761234567" << "¡Hola, José!\nÑandú & Co. #1?"
        << "https://wa.me/50761234567?text=%C2%A1Hola%2C%20Jos%C3%A9%21%0A%C3%91and%C3%BA%20%26%20Co.%20%231%3F";
    // The dash is removed and 507 is put before the eight digits; "+" in the text becomes %2B so
    // it is not read as a space.
    QTest::newRow("eight digits without the country code") << "6123-4567" << "a+b"
                                                            << "https://wa.me/50761234567?text=a%2Bb";
    // A number that is not accepted as a mobile, or no number at all, yields an empty link rather
    // than a bare wa.me address.
    QTest::newRow("not a mobile") << "+1 555 0100" << "Hola" << "";
    QTest::newRow("no number") << "" << "Hola" << "";
}

void AppointmentReminderTest::link()
{
    QFETCH(QString, mobile);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString link = whatsAppLink(mobile, text);
    QCOMPARE(link, expected);
    // An empty link has no query to read back, so the round trip runs only for built links.
    if (!link.isEmpty()) {
        // What the browser reads back is the text as written.
        const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    }
}

VORNA_TEST_MAIN(AppointmentReminderTest)
#include "appointmentreminder_test.moc"
