#include "domain/lifecycle.h"
#include "tests/testmain.h"

#include <QSet>
#include <QTest>

using namespace vorna;

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void allowedTransitions_data();
    void allowedTransitions();
    void everyOtherPairIsRefused();
    void refusalCarriesStatusAndEvent_data();
    void refusalCarriesStatusAndEvent();

    void appointmentStatusLabel_data();
    void appointmentStatusLabel();
    void depositStatusLabel_data();
    void depositStatusLabel();
    void cancelReasonLabel_data();
    void cancelReasonLabel();
};

namespace {

const QStringList statuses = {"pending_deposit", "confirmed", "completed", "no_show", "cancelled"};
const QStringList events = {"deposit_paid", "deposit_expired", "cancel", "complete", "mark_no_show", "reopen",
                            "late_payment_reactivate"};

struct Allowed {
    const char *row;
    const char *from;
    const char *event;
    const char *to;
};

// Written out in the stored texts rather than the library's constants, so a misspelt constant
// shows up here.
const Allowed allowed[] = {
    {"deposit paid confirms", "pending_deposit", "deposit_paid", "confirmed"},
    {"deposit expired cancels", "pending_deposit", "deposit_expired", "cancelled"},
    {"pending booking cancelled", "pending_deposit", "cancel", "cancelled"},
    {"confirmed cancelled", "confirmed", "cancel", "cancelled"},
    {"confirmed attended", "confirmed", "complete", "completed"},
    {"confirmed missed", "confirmed", "mark_no_show", "no_show"},
    {"attended reopened", "completed", "reopen", "confirmed"},
    {"missed reopened", "no_show", "reopen", "confirmed"},
    {"cancelled revived by a late payment", "cancelled", "late_payment_reactivate", "confirmed"},
};

} // namespace

void LifecycleTest::allowedTransitions_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("to");
    for (const Allowed &a : allowed)
        QTest::newRow(a.row) << a.from << a.event << a.to;
}

void LifecycleTest::allowedTransitions()
{
    QFETCH(QString, from);
    QFETCH(QString, event);
    QFETCH(QString, to);
    QCOMPARE(transition(from, event), to);
}

void LifecycleTest::everyOtherPairIsRefused()
{
    QSet<QString> allowedPairs;
    for (const Allowed &a : allowed)
        allowedPairs.insert(QString::fromLatin1(a.from) + u'+' + QString::fromLatin1(a.event));
    for (const QString &from : statuses) {
        for (const QString &event : events) {
            if (allowedPairs.contains(from + u'+' + event))
                continue;
            QVERIFY_THROWS_EXCEPTION(InvalidTransitionError, transition(from, event));
        }
    }
}

void LifecycleTest::refusalCarriesStatusAndEvent_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("event");

    QTest::newRow("confirmed cannot be reopened") << "confirmed" << "reopen";
    QTest::newRow("attended cannot be cancelled") << "completed" << "cancel";
    QTest::newRow("pending deposit cannot be attended") << "pending_deposit" << "complete";
    QTest::newRow("cancelled cannot be reopened by the workspace") << "cancelled" << "reopen";
    QTest::newRow("unknown status") << "archived" << "cancel";
    QTest::newRow("unknown event") << "confirmed" << "delete";
    QTest::newRow("empty texts") << "" << "";
    QTest::newRow("status in another case") << "Confirmed" << "cancel";
}

void LifecycleTest::refusalCarriesStatusAndEvent()
{
    QFETCH(QString, from);
    QFETCH(QString, event);
    try {
        transition(from, event);
        QFAIL("the transition was allowed");
    } catch (const InvalidTransitionError &error) {
        QCOMPARE(error.from, from);
        QCOMPARE(error.event, event);
        const QString message = QStringLiteral("Transición inválida: ") + from + QStringLiteral(" + ") + event;
        QCOMPARE(error.message(), message);
        QCOMPARE(QString::fromUtf8(error.what()), message);
        QCOMPARE(InvalidTransitionError::name(), QStringLiteral("InvalidTransitionError"));
    }
}

void LifecycleTest::appointmentStatusLabel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("pending deposit") << "pending_deposit" << "Por pagar abono";
    QTest::newRow("confirmed") << "confirmed" << "Confirmada";
    QTest::newRow("completed") << "completed" << "Atendida";
    QTest::newRow("no show") << "no_show" << "No vino";
    QTest::newRow("cancelled") << "cancelled" << "Cancelada";
    QTest::newRow("unknown") << "archived" << "";
}

void LifecycleTest::appointmentStatusLabel()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(vorna::appointmentStatusLabel(status), label);
}

void LifecycleTest::depositStatusLabel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("paid") << "paid" << "Pagado";
    QTest::newRow("refund due") << "refund_due" << "Por devolver";
    QTest::newRow("refunded") << "refunded" << "Devuelto";
    QTest::newRow("unknown") << "lost" << "";
}

void LifecycleTest::depositStatusLabel()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(vorna::depositStatusLabel(status), label);
}

void LifecycleTest::cancelReasonLabel_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    QTest::newRow("business") << "business" << "La canceló el negocio";
    QTest::newRow("customer") << "customer" << "La canceló el cliente";
    QTest::newRow("null") << QString() << "";
    QTest::newRow("anything else") << "weather" << "";
}

void LifecycleTest::cancelReasonLabel()
{
    QFETCH(QString, reason);
    QFETCH(QString, label);
    QCOMPARE(vorna::cancelReasonLabel(reason), label);
}

VORNA_TEST_APPLESS_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
