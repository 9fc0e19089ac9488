#pragma once
// One test executable per test folder: each test class registers a runner under its class name,
// and the executable's main() runs the one named on its command line (QtTest options follow);
// CTest passes the class name of each test (see cmake/vorna.cmake). The runner's names carry the
// class name, so several test sources can share one unity batch.
// A test source ends with VORNA_TEST_MAIN(Class) (a QApplication when the folder links Qt Widgets),
// VORNA_TEST_GUILESS_MAIN(Class) (a QCoreApplication) or VORNA_TEST_APPLESS_MAIN(Class).

#include <QCoreApplication>
#include <QTest>
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define VORNA_TEST_GUI_APP QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define VORNA_TEST_GUI_APP QGuiApplication
#else
#define VORNA_TEST_GUI_APP QCoreApplication
#endif

namespace vorna::testing {
using TestRunner = int (*)(int argc, char **argv);
// Records a runner under its name; answers true so that it can initialise a static.
bool registerTestRunner(const char *name, TestRunner runner);
} // namespace vorna::testing

#define VORNA_TEST_APP_SETUP_(AppClass)                                                           \
    AppClass app(argc, argv);                                                                      \
    app.setAttribute(Qt::AA_Use96Dpi, true);

#define VORNA_TEST_RUNNER_(TestObject, ...)                                                        \
    namespace {                                                                                    \
    int vornaRunTest_##TestObject(int argc, char **argv)                                           \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool vornaTestRegistered_##TestObject =                                 \
        vorna::testing::registerTestRunner(#TestObject, &vornaRunTest_##TestObject);               \
    }

#define VORNA_TEST_MAIN(TestObject) VORNA_TEST_RUNNER_(TestObject, VORNA_TEST_APP_SETUP_(VORNA_TEST_GUI_APP))
#define VORNA_TEST_GUILESS_MAIN(TestObject) VORNA_TEST_RUNNER_(TestObject, VORNA_TEST_APP_SETUP_(QCoreApplication))
#define VORNA_TEST_APPLESS_MAIN(TestObject) VORNA_TEST_RUNNER_(TestObject)
