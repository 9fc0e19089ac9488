// The interface-thread services: form text, the change broadcast and navigation. No network.

#include "ui/elements/services.h"
#include "tests/testmain.h"

#include <QTest>

using namespace vorna;

class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    // formText returns text only for QString entries; a QByteArray entry and a missing key both
    // give an empty string.
    void formTextReadsOnlyText()
    {
        const FormData form{{"nombre", QString("Ana")}, {"archivo", QByteArray("binary")}};
        QCOMPARE(formText(form, "nombre"), QString("Ana"));
        QCOMPARE(formText(form, "archivo"), QString());
        QCOMPARE(formText(form, "missing"), QString());
    }

    void broadcastCallsListenersInOrderUntilUnsubscribed()
    {
        QStringList calls;
        // Listeners run in subscription order and each returned function removes only its own
        // listener, so three broadcasts give a, b, then b.
        auto offA = onChanged([&] { calls << "a"; });
        auto offB = onChanged([&] { calls << "b"; });
        notifyChanged();
        offA();
        notifyChanged();
        offB();
        notifyChanged();
        QCOMPARE(calls, (QStringList{"a", "b", "b"}));
    }

    void listenerMayUnsubscribeAnotherDuringBroadcast()
    {
        QStringList calls;
        std::function<void()> offB;
        // offB is set before the broadcast, so calling it from a is valid; removing b while a runs
        // keeps b out of that same broadcast.
        auto offA = onChanged([&] { calls << "a"; offB(); });
        offB = onChanged([&] { calls << "b"; });
        notifyChanged();
        offA();
        QCOMPARE(calls, QStringList{"a"});
    }

    // With a navigator set the route goes to it; with none, the page loader gets a URL, checked
    // only for ending in the route.
    void navigationGoesToTheNavigatorElseLoadsThePage()
    {
        QStringList pushed, loaded;
        setPageLoader([&](const QString &url) { loaded << url; });
        setNavigator([&](const QString &route) { pushed << route; });
        navigateTo("/app/");
        setNavigator(nullptr);
        navigateTo("/app/agenda/?dia=2025-03-10");
        setPageLoader(nullptr);
        QCOMPARE(pushed, QStringList{"/app/"});
        QCOMPARE(loaded.size(), 1);
        QVERIFY(loaded[0].endsWith("/app/agenda/?dia=2025-03-10"));
    }

};

VORNA_TEST_GUILESS_MAIN(ServicesTest)
#include "services_test.moc"
