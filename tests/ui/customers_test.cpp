// The customer list in the real window against the emulators: the search by each of its keys,
// the empty texts, the 50-row cap, and the CSV export read back field by field; the export's
// figures and its file writing alone.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "domain/lifecycle.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"
#include "testsupport/seed.h"
#include "ui/elements/async.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/expander.h"
#include "ui/elements/form.h"
#include "ui/elements/routes.h"
#include "ui/elements/searchform.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/statusline.h"
#include "store/customerops.h"
#include "ui/elements/pill.h"
#include "ui/workspace/customers/customeractions.h"
#include "ui/workspace/customers/customercard.h"
#include "ui/workspace/customers/customercsv.h"
#include "ui/workspace/customers/customerlist.h"
#include "ui/workspace/customers/customerrows.h"
#include "ui/workspace/workspacescreens.h"
#include "workspacetest.h"

#include <QDateTime>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::findByText;
using test::kWait;
using test::nowInstant;
using test::tomorrow;

namespace {

const QString kNoMatch = QStringLiteral("No encontramos clientes con esa búsqueda.");
const QString kNoCustomers =
    QStringLiteral("Todavía no tienes clientes. Aparecen aquí cuando agendas su primera cita.");
const QString kCapLine = QStringLiteral("Mostramos los primeros 50. Escribe más para encontrar a quien buscas.");

// Each call makes a separate signed-in owner through the shared test helper. Most tests take their
// own so their customers do not mix; search and the statics in the card tests reuse one across
// data rows.
testsupport::Owner newCustomersOwner()
{
    return test::signedInOwner(QStringLiteral("clientes"));
}

// The window is owned by the returned pointer and is destroyed when the caller's variable goes out
// of scope. The default 1280×820 size is used by every caller here.
std::unique_ptr<MainWindow> openList(const QString &route, QSize size = {1280, 820})
{
    return test::openWorkspace(route, size);
}

// A window can hold more than one CustomerListScreen, so only the one visible to the window
// counts. Returns nullptr when none is shown, which is why search() guards its call with a
// fallback.
CustomerListScreen *screen(QWidget *window)
{
    for (auto *s : window->findChildren<CustomerListScreen *>()) {
        if (s->isVisibleTo(window))
            return s;
    }
    return nullptr;
}

// Whether the whole list has loaded and its rows are on show.
bool loaded(QWidget *window)
{
    // Both parts are needed: hasWholeList alone does not prove the rows widget is on show, and a
    // visible rows widget alone may still hold only the first rows.
    CustomerListScreen *s = screen(window);
    if (!s || !s->hasWholeList())
        return false;
    // The rows widget is found by its object name, so renaming "customerRows" in the screen breaks
    // every wait in this file.
    for (QWidget *rows : s->findChildren<QWidget *>(QStringLiteral("customerRows"))) {
        if (rows->isVisibleTo(window))
            return true;
    }
    return false;
}

// Takes each visible row's accessible name up to the first comma, e.g. "Rosa Díaz, 6333-4444 ·
// PE-12-345" gives "Rosa Díaz". It dereferences screen() unchecked, so callers wait for loaded()
// first. The order is findChildren order, which the tests compare against the expected display
// order.
QStringList rowNames(QWidget *window)
{
    QStringList out;
    for (LinkCard *row : screen(window)->findChildren<LinkCard *>()) {
        if (row->isVisibleTo(window))
            out << row->accessibleName().section(QLatin1Char(','), 0, 0);
    }
    return out;
}

// Like rowNames, but it returns the row widgets themselves, so tests can read their targets and
// accessible names. It also needs a visible screen.
QList<LinkCard *> rows(QWidget *window)
{
    QList<LinkCard *> out;
    for (LinkCard *row : screen(window)->findChildren<LinkCard *>()) {
        if (row->isVisibleTo(window))
            out << row;
    }
    return out;
}

// A small reader of what a spreadsheet reads: ";" between fields, fields in quotes with doubled
// inner quotes, CRLF between records (line breaks inside quotes belong to the field).
QList<QStringList> parseCsv(const QString &text)
{
    // Trace for "\"a\"\"b\";c\r\n": the quote opens a field, the doubled quote adds one quote, the
    // next quote closes it, ";" ends field a"b, "c" builds the next field, and CRLF closes the
    // record as [a"b, c]. Empty text gives no records. A trailing CRLF adds no empty record. A
    // lone \r or \n outside quotes stays in the field.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The check i + 1 < size keeps a closing quote at the very end of the text from
            // reading past it.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << field;
            field.clear();
            records << record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text that does not end in CRLF still yields its last record. The trailing field is appended
    // even when empty, so "a;" gives [a, ""].
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

} // namespace

// QTest runs the private slots in the order they are declared, each _data slot feeding the slot of
// the same name once per row. Data rows of one slot share state only through m_shop or
// function-local statics.
class CustomersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void search_data();
    void search();
    void emptyBusiness();
    void longSearchIsCut();
    void firstRowsWhileTheListLoads();
    void firstRowsAreKeptForTheNextOpening();
    void capAtFifty_data();
    void capAtFifty();
    void rowLeadsToCard();
    void exportReadsBack();
    void exportFigures();
    void csvField_data();
    void csvField();
    void failedWriteKeepsFile();
    void cardOpens_data();
    void cardOpens();
    void cardShowsEverything();
    void recordAddedKeepsTheFocusOnTheCard();
    void dataFormRules_data();
    void dataFormRules();
    void recordFormRules_data();
    void recordFormRules();
    void shortDescriptionCut_data();
    void shortDescriptionCut();

private:
    // Seeded lazily by the first search row and reused by all later rows, so every query runs over
    // the same four customers. It is optional because the owner can only be made after
    // initTestCase has selected the emulators.
    std::optional<testsupport::Owner> m_shop;
};

// Every later slot opens windows or reads the store, so the emulators and theme must be in place
// before any of them runs.
void CustomersTest::initTestCase()
{
    WORKSPACE_REQUIRE_EMULATORS();
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

// Waits for work still queued on ioPool, such as the writes the list makes after loading, so none
// of it outlives the run.
void CustomersTest::cleanupTestCase()
{
    ioPool().waitForDone();
}

// Expected names are in display order, sorted by name. The rows show that matching ignores case
// and accents and works only at word starts: "rez" misses "Pérez" while "mari" finds both María
// and Mario. A cédula matches with spaces and leading zeros removed, e.g. " 08 - 0123 - 004567 "
// matches 8-123-4567, and a mobile matches on any run of its digits, e.g. "2333" matches
// 6222-3333.
void CustomersTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    const QStringList all{QStringLiteral("Ana Gómez"), QStringLiteral("José Ávila"), QStringLiteral("María Ñúñez"),
                          QStringLiteral("Mario Pérez")};
    QTest::newRow("empty") << QString() << all;
    QTest::newRow("spaces only") << QStringLiteral("   ") << all;
    QTest::newRow("name with accent") << QStringLiteral("maría") << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("name start shared") << QStringLiteral("mar")
                                       << QStringList{QStringLiteral("María Ñúñez"), QStringLiteral("Mario Pérez")};
    QTest::newRow("accents aside") << QStringLiteral("mari")
                                   << QStringList{QStringLiteral("María Ñúñez"), QStringLiteral("Mario Pérez")};
    QTest::newRow("name without accents") << QStringLiteral("ana g") << QStringList{QStringLiteral("Ana Gómez")};
    QTest::newRow("surname first") << QStringLiteral("perez mario") << QStringList{QStringLiteral("Mario Pérez")};
    QTest::newRow("inside a word is no match") << QStringLiteral("rez") << QStringList{};
    QTest::newRow("upper case ñ") << QStringLiteral("ÑÚÑEZ") << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("n for ñ") << QStringLiteral("nunez") << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("surname without its accent") << QStringLiteral("avila") << QStringList{QStringLiteral("José Ávila")};
    QTest::newRow("cédula as stored") << QStringLiteral("8-123-4567") << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("cédula with spaces and zeros") << QStringLiteral(" 08 - 0123 - 004567 ")
                                                  << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("cédula lower case") << QStringLiteral("pe-1-22") << QStringList{QStringLiteral("José Ávila")};
    QTest::newRow("cédula start") << QStringLiteral("8-12") << QStringList{QStringLiteral("María Ñúñez")};
    QTest::newRow("cédula start without hyphens") << QStringLiteral("8200") << QStringList{QStringLiteral("Mario Pérez")};
    QTest::newRow("mobile digits") << QStringLiteral("6999") << QStringList{QStringLiteral("Ana Gómez")};
    QTest::newRow("mobile digits from the middle") << QStringLiteral("2333")
                                                   << QStringList{QStringLiteral("Mario Pérez")};
    QTest::newRow("mobile as written") << QStringLiteral("+507 6222-3333") << QStringList{QStringLiteral("Mario Pérez")};
    QTest::newRow("nobody") << QStringLiteral("zzz") << QStringList{};
}

void CustomersTest::search()
{
    // QFETCH reads the current data row's values into locals of the same names.
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    if (!m_shop) {
        m_shop = newCustomersOwner();
        testsupport::Seed(*m_shop, nowInstant())
            .business(QStringLiteral("Barbería Ñandú"))
            .customer(QStringLiteral("Mario Pérez"), QStringLiteral("6222-3333"), QStringLiteral("8-200-300"))
            .customer(QStringLiteral("María Ñúñez"), QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"))
            .customer(QStringLiteral("José Ávila"), QStringLiteral("6555-1212"), QStringLiteral("PE-1-22"))
            .customer(QStringLiteral("Ana Gómez"), QStringLiteral("6999-8888"), QStringLiteral("4-55-666"))
            .apply();
    }
    // Typed into the search box and submitted, as the owner does.
    auto window = openList(QStringLiteral("/app/clientes/"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    // Kept so that, after the search, the same screen object can be proved to have done the
    // filtering.
    CustomerListScreen *before = screen(window.get());
    auto *form = before->findChild<SearchForm *>();
    QVERIFY(form);
    // The search box must have focus for the Return key click below to submit it.
    form->input()->setFocus();
    // Text beyond Latin-1 cannot be sent as key clicks; it goes in as typed input.
    form->input()->insert(query);
    QTest::keyClick(form->input(), Qt::Key_Return);
    // The "-" fallback lets the comparison keep retrying while no screen is visible instead of
    // dereferencing null. Every query here is shorter than 80, so left(80) equals the query; the
    // cut itself is checked in longSearchIsCut.
    QTRY_COMPARE_WITH_TIMEOUT(screen(window.get()) ? screen(window.get())->search() : QStringLiteral("-"),
                              query.left(80), kWait);
    // Filtering may hide and reshow the rows, so the rows are waited for again before they are
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    // The same screen filtered the list it held: no new read.
    QCOMPARE(screen(window.get()), before);
    QCOMPARE(form->text(), query.left(80));
    QCOMPARE(rowNames(window.get()), names);
    // The no-match text must appear exactly when the expected list is empty, as for "rez" and
    // "zzz".
    QCOMPARE(bool(findByText(window.get(), kNoMatch)), names.isEmpty());
    // With four customers the list is neither empty nor at the 50-row cap, so neither line may
    // show during a search.
    QVERIFY(!findByText(window.get(), kNoCustomers));
    QVERIFY(!findByText(window.get(), kCapLine));
}

// A business with no customers must show the empty-business text, and no rows, before any search.
void CustomersTest::emptyBusiness()
{
    const testsupport::Owner owner = newCustomersOwner();
    testsupport::Seed(owner, nowInstant()).business(QStringLiteral("Barbería Vacía")).apply();
    auto window = openList(QStringLiteral("/app/clientes/"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    QVERIFY(findByText(window.get(), kNoCustomers));
    QVERIFY(rows(window.get()).isEmpty());
    // A search in an empty business is still a search that matched nobody.
    window->router().reset(QStringLiteral("/app/clientes/?q=ana"));
    // Both conditions are waited for together, because loaded() alone can already be true for the
    // list from before the route change.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()) && findByText(window.get(), kNoMatch), kWait);
    QVERIFY(!findByText(window.get(), kNoCustomers));
}

// The query goes in through the address: 80 'a' plus "zzz" makes 83 characters. After the cut to
// 80 the box holds exactly the one customer's name.
void CustomersTest::longSearchIsCut()
{
    const testsupport::Owner owner = newCustomersOwner();
    testsupport::Seed(owner, nowInstant())
        .business(QStringLiteral("Barbería Larga"))
        .customer(QString(80, QLatin1Char('a')), QStringLiteral("6111-2222"), QStringLiteral("8-1-1"))
        .apply();
    const QString typed = QString(80, QLatin1Char('a')) + QStringLiteral("zzz");
    auto window = openList(QStringLiteral("/app/clientes/?q=") + typed);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    QCOMPARE(screen(window.get())->findChild<SearchForm *>()->text(), QString(80, QLatin1Char('a')));
    // The cut text still matches the one customer whose name it is.
    QCOMPARE(rows(window.get()).size(), 1);
}

// Drives CustomerRows on its own, without a window or store. Names are "Cliente 00", "Cliente 01"
// and so on. For i = 3 the row is "Cliente 03" with mobile +50760000003, so kFirstRows must be at
// least 4 for the single match expected below.
void CustomersTest::firstRowsWhileTheListLoads()
{
    // The first screenful, read before the rest of the list, as the rows show it.
    QList<Customer> first;
    for (int i = 0; i < CustomerListScreen::kFirstRows; ++i)
        first << Customer{QStringLiteral("8-1-%1").arg(i + 1), QStringLiteral("Cliente %1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("+5076000%1").arg(i, 4, 10, QLatin1Char('0')), std::nullopt};
    CustomerRows rows;
    // The widget is sized and shown so that its rows count as visible to the text lookups.
    rows.resize(720, 800);
    rows.show();
    const CustomerDirectory firstRows(first);
    // Without a search they show at once, without saying the list ends there.
    rows.showFirstRows(firstRows, QString());
    // All first rows are shown. The still-loading text is absent because, without a search,
    // nothing depends on the rest of the list.
    QCOMPARE(rows.shownRows(), CustomerListScreen::kFirstRows);
    QVERIFY(!findByText(&rows, CustomerRows::kStillLoading));
    QVERIFY(!findByText(&rows, kNoCustomers));
    // A search typed meanwhile says the customers are still loading, rather than finding nobody.
    rows.showFirstRows(firstRows, QStringLiteral("cliente 03"));
    // No row is shown, even though "Cliente 03" is among the first rows: a search over a partial
    // list shows the still-loading text instead of a partial answer.
    QCOMPARE(rows.shownRows(), 0);
    QVERIFY(findByText(&rows, CustomerRows::kStillLoading));
    QVERIFY(!findByText(&rows, kNoMatch));
    // The whole list arrived: the search runs over it.
    rows.showMatches(firstRows, QStringLiteral("cliente 03"));
    // showMatches over the same directory now finds the one row, and the loading text is gone.
    QCOMPARE(rows.shownRows(), 1);
    QVERIFY(!findByText(&rows, CustomerRows::kStillLoading));
}

// The list keeps its first rows in the store for its next opening, once the whole list is in:
// rewritten when they changed, left alone when they did not.
void CustomersTest::firstRowsAreKeptForTheNextOpening()
{
    const testsupport::Owner owner = newCustomersOwner();
    testsupport::Seed(owner, nowInstant())
        .business(QStringLiteral("Barbería Guardada"))
        .customer(QStringLiteral("Mario Pérez"), QStringLiteral("6222-3333"), QStringLiteral("8-200-300"))
        .customer(QStringLiteral("Ana Gómez"), QStringLiteral("6999-8888"), QStringLiteral("4-55-666"))
        .apply();
    // Reads the kept names in stored order. When nothing is kept, the read yields nothing and the
    // list stays empty.
    const auto keptNames = [&] {
        QStringList names;
        if (const auto kept = readKeptFirstCustomers(*owner.db, owner.uid))
            for (qsizetype i = 0; i < kept->size(); ++i)
                names << kept->at(i).name;
        return names;
    };
    // Opens the list, waits for the whole of it and for what it writes afterwards.
    const auto openAndLoad = [] {
        auto window = openList(QStringLiteral("/app/clientes/"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
        ioPool().waitForDone();
    };
    // A new owner has nothing kept until the list has been opened once.
    QVERIFY(keptNames().isEmpty());
    openAndLoad();
    // The kept names are in the list's name order, not the seed order, which put Mario first.
    QCOMPARE(keptNames(), (QStringList{QStringLiteral("Ana Gómez"), QStringLiteral("Mario Pérez")}));

    // Kept rows that match the list are read and not written again: a mark beside them stays.
    const QString path = keptFirstCustomersPath(owner.uid);
    // The mark is written beside the kept rows. If the next opening rewrote the kept document, the
    // mark would be lost and the check below would fail.
    const cloud::Fields mark{{QStringLiteral("mark"), cloud::Value::fromBool(true)}};
    owner.db->commit({cloud::Write::update(path, mark, mark.keys())});
    openAndLoad();
    QVERIFY(owner.db->get(path)->fields.contains(QStringLiteral("mark")));

    // A customer added since: the next opening keeps the new first rows.
    testsupport::Seed(owner, nowInstant())
        .customer(QStringLiteral("Beto Ríos"), QStringLiteral("6111-2222"), QStringLiteral("8-1-1"))
        .apply();
    openAndLoad();
    // Beto sorts between Ana and Mario, so the kept list changes and is written again.
    QCOMPARE(keptNames(), (QStringList{QStringLiteral("Ana Gómez"), QStringLiteral("Beto Ríos"),
                                       QStringLiteral("Mario Pérez")}));
}

// The boundary rows: 49 shows no cap line, and exactly 50 already shows it even though no customer
// is hidden. 120 is cut to 50.
void CustomersTest::capAtFifty_data()
{
    QTest::addColumn<int>("customers");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("capLine");
    QTest::newRow("49") << 49 << 49 << false;
    QTest::newRow("exactly 50") << 50 << 50 << true;
    QTest::newRow("120") << 120 << 50 << true;
}

void CustomersTest::capAtFifty()
{
    QFETCH(int, customers);
    QFETCH(int, shown);
    QFETCH(bool, capLine);
    const testsupport::Owner owner = newCustomersOwner();
    testsupport::Seed seed(owner, nowInstant());
    seed.business(QStringLiteral("Barbería Grande"));
    // Written in reverse, so the list shows its own ordering by name.
    for (int i = customers - 1; i >= 0; --i) {
        // Every field is unique per customer: for i = 5 the name is "Cliente 005", the mobile
        // 61000005 and the cédula 8-105-205. Zero-padding to three digits makes name order match
        // numeric order.
        seed.customer(QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("6%1").arg(1000000 + i, 7, 10, QLatin1Char('0')),
                      QStringLiteral("8-%1-%2").arg(100 + i).arg(200 + i));
    }
    seed.apply();
    auto window = openList(QStringLiteral("/app/clientes/"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    const QStringList names = rowNames(window.get());
    QCOMPARE(names.size(), shown);
    // The first and last names prove the sort and the cut: with 120 customers the last shown is
    // "Cliente 049".
    QCOMPARE(names.first(), QStringLiteral("Cliente 000"));
    QCOMPARE(names.last(), QStringLiteral("Cliente %1").arg(shown - 1, 3, 10, QLatin1Char('0')));
    // The cap line must show exactly when the data row expects it.
    QCOMPARE(bool(findByText(window.get(), kCapLine)), capLine);
}

void CustomersTest::rowLeadsToCard()
{
    const testsupport::Owner owner = newCustomersOwner();
    testsupport::Seed(owner, nowInstant())
        .business(QStringLiteral("Barbería Uno"))
        .customer(QStringLiteral("Rosa Díaz"), QStringLiteral("6333-4444"), QStringLiteral("PE-12-345"))
        .apply();
    auto window = openList(QStringLiteral("/app/clientes/"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    const QList<LinkCard *> shown = rows(window.get());
    QCOMPARE(shown.size(), 1);
    // A row links to the customer card route, with the cédula as stored as its id.
    QCOMPARE(shown.first()->target(), QStringLiteral("/app/clientes/ficha/?id=PE-12-345"));
    // The accessible name is "name, mobile · cédula"; rowNames relies on the comma after the name.
    QCOMPARE(shown.first()->accessibleName(), QStringLiteral("Rosa Díaz, 6333-4444 · PE-12-345"));
}

void CustomersTest::exportReadsBack()
{
    const testsupport::Owner owner = newCustomersOwner();
    // The first name starts with "=", so a spreadsheet would take it for a formula. The second
    // mixes quotes, the ";" separator and "Ñ". The third, with a line break, is used only on the
    // rows below.
    const QStringList names{QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("Ñoño \"el Toro\"; Peña"),
                            QStringLiteral("José\nÁlvarez")};
    testsupport::Seed(owner, nowInstant())
        .business(QStringLiteral("Barbería Exporta"))
        .customer(names[0], QStringLiteral("6100-0001"), QStringLiteral("8-10-1"))
        .customer(names[1], QStringLiteral("6100-0002"), QStringLiteral("8-10-2"))
        .apply();
    const QString notes = QStringLiteral("Prefiere tijera;\nsin navaja, \"bajo\"");
    // Sets notes on the second customer while keeping its name, so the export has one multi-line,
    // quoted note to carry.
    QVERIFY(updateCustomer(*owner.db, owner.uid, QStringLiteral("8-10-2"), names[1], notes));
    // A name with a line break cannot be stored through the forms; the export must still cope
    // with one, so it is checked on the rows alone below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    // Replaces the save dialog with a lambda that returns the temporary path, so the click below
    // writes there without waiting on any user.
    CustomerListScreen::setSavePathPrompt([path](QWidget *, const QString &) { return path; });
    auto window = openList(QStringLiteral("/app/clientes/"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), kWait);
    auto *button = qobject_cast<QPushButton *>(findByText(window.get(), QStringLiteral("Exportar")));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // The status text counts the exported customers, and it is the sign that the file has been
    // written.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Exportamos 2 clientes.")), kWait);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte order mark. It is stripped with mid(3) before parsing so
    // that it does not end up in the first header field.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    // One header record plus one per customer.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], (QStringList{QStringLiteral("Nombre"), QStringLiteral("Cédula"), QStringLiteral("Celular"),
                                      QStringLiteral("Visitas"), QStringLiteral("Ausencias"),
                                      QStringLiteral("Última visita"), QStringLiteral("Notas")}));
    // The formula-like name comes back with a leading apostrophe. A customer without appointments
    // exports 0 visits, 0 absences and an empty last visit.
    QCOMPARE(records[1], (QStringList{QStringLiteral("'") + names[0], QStringLiteral("8-10-1"),
                                      QStringLiteral("6100-0001"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                                      QString()}));
    // The notes come last, whole: line break, separator and quotes included.
    QCOMPARE(records[2], (QStringList{names[1], QStringLiteral("8-10-2"), QStringLiteral("6100-0002"),
                                      QStringLiteral("0"), QStringLiteral("0"), QString(), notes}));

    // customersCsv is called directly with one row whose name holds a line break. Two records back
    // (header and row) show that the break stayed inside the quoted field.
    const QList<QStringList> broken = parseCsv(QString::fromUtf8(
        customersCsv({{names[2], QStringLiteral("8-1-1"), QStringLiteral("6000-0000"), 1, 0, QString(), QString()}}).mid(3)));
    QCOMPARE(broken.size(), 2);
    QCOMPARE(broken[1].first(), names[2]);
}

// Works on plain lists, with no window or store, so every figure can be traced by hand.
void CustomersTest::exportFigures()
{
    // Turns day and time strings into an Instant through localTime, keeping the appointment list
    // below readable.
    const auto at = [](const char *day, const char *time) {
        return localTime(QString::fromLatin1(day), QString::fromLatin1(time));
    };
    const auto visit = [](const char *customer, Instant start, QLatin1String status) {
        Appointment a;
        a.customerId = QString::fromLatin1(customer);
        a.startsAt = start;
        a.status = status;
        return a;
    };
    const QList<Customer> customers{
        {QStringLiteral("8-1-1"), QStringLiteral("Ana"), QStringLiteral("+50761111111"), QStringLiteral("Alérgica al talco")},
        {QStringLiteral("8-2-2"), QStringLiteral("Beto"), QStringLiteral("+50762222222"), {}}};
    // The appointments are not in date order, so the last visit must come from comparing dates.
    // The Confirmed one on 2026-07-01 is the latest, but it is not attended and must not count.
    const QList<Appointment> appointments{
        visit("8-1-1", at("2026-03-02", "09:00"), AppointmentStatus::Completed),
        visit("8-1-1", at("2026-05-10", "10:00"), AppointmentStatus::Completed),
        visit("8-1-1", at("2026-04-01", "10:00"), AppointmentStatus::NoShow),
        visit("8-1-1", at("2026-06-01", "10:00"), AppointmentStatus::Cancelled),
        visit("8-1-1", at("2026-07-01", "10:00"), AppointmentStatus::Confirmed),
        visit("8-2-2", at("2026-04-01", "10:00"), AppointmentStatus::NoShow),
    };
    const QList<CustomerExportRow> rows = customerExportRows(customers, appointments);
    QCOMPARE(rows.size(), 2);
    // Only attended appointments are visits: not the missed, cancelled or still booked ones. The
    // last visit is the newest attended one.
    QCOMPARE(rows[0].visits, 2);
    // Absences count only NoShow appointments: one for each customer here.
    QCOMPARE(rows[0].absences, 1);
    QCOMPARE(rows[0].lastVisit, QStringLiteral("2026-05-10"));
    // The stored "+50761111111" is exported without the country code and with a hyphen after four
    // digits.
    QCOMPARE(rows[0].mobile, QStringLiteral("6111-1111"));
    QCOMPARE(rows[0].notes, QStringLiteral("Alérgica al talco"));
    QCOMPARE(rows[1].visits, 0);
    QCOMPARE(rows[1].absences, 1);
    // A customer with only a missed appointment has an empty last visit, not a date, and empty
    // notes.
    QCOMPARE(rows[1].lastVisit, QString());
    QCOMPARE(rows[1].notes, QString());
}

// Every field is written in quotes and inner quotes are doubled. A value starting with =, +, - or
// @ gets an apostrophe inside the quotes. Only the first character decides, so "a=b" is left as it
// is.
void CustomersTest::csvField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << QStringLiteral("Ana") << QStringLiteral("\"Ana\"");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("quotes doubled") << QStringLiteral("el \"Toro\"") << QStringLiteral("\"el \"\"Toro\"\"\"");
    QTest::newRow("semicolon kept inside") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
    QTest::newRow("equals") << QStringLiteral("=1+1") << QStringLiteral("\"'=1+1\"");
    QTest::newRow("plus") << QStringLiteral("+507") << QStringLiteral("\"'+507\"");
    QTest::newRow("minus") << QStringLiteral("-2") << QStringLiteral("\"'-2\"");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("\"'@SUM(A1)\"");
    QTest::newRow("inner equals left alone") << QStringLiteral("a=b") << QStringLiteral("\"a=b\"");
}

void CustomersTest::csvField()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    // Qualified with vorna:: because, inside this slot, the unqualified name csvField refers to
    // the slot itself.
    QCOMPARE(vorna::csvField(value), written);
}

void CustomersTest::failedWriteKeepsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("antes");
    existing.close();
    // An unreadable or missing file gives an empty array, so a comparison with "antes" fails
    // instead of throwing.
    const auto content = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // A folder that does not take the temporary file the write goes through. An administrator
    // account writes there anyway, so the case only counts where the folder really refuses.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QFile probe(dir.filePath(QStringLiteral("probe")));
    // The probe tells whether the permission change really blocks writing. On accounts that bypass
    // it, the refusal case is skipped instead of failing.
    const bool folderRefuses = !probe.open(QIODevice::WriteOnly);
    probe.close();
    probe.remove();
    if (folderRefuses) {
        // The write fails with a message, and the existing file keeps "antes": the old content is
        // not touched before the new one is safely written.
        QVERIFY(writeExportFile(path, QByteArrayLiteral("nuevo")).startsWith(QStringLiteral("No pudimos guardar")));
        QCOMPARE(content(path), QByteArrayLiteral("antes"));
    }
    // Write permission is restored so the later writes, and the removal of the temporary folder,
    // are not blocked.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // A folder that does not exist, and a name taken by a folder whose content stays as it was.
    QCOMPARE(writeExportFile(dir.filePath(QStringLiteral("no/hay/clientes.csv")), "x"),
             QStringLiteral("No pudimos guardar el archivo. Revisa que la carpeta exista y que puedas escribir en "
                            "ella, y vuelve a intentarlo."));
    // A folder named carpeta.csv holds a file; writing to the folder's own path must fail and
    // leave that file with "antes".
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("carpeta.csv")));
    const QString inside = dir.filePath(QStringLiteral("carpeta.csv/dentro.txt"));
    QVERIFY(writeExportFile(inside, QByteArrayLiteral("antes")).isEmpty());
    QVERIFY(!writeExportFile(dir.filePath(QStringLiteral("carpeta.csv")), QByteArrayLiteral("nuevo")).isEmpty());
    QCOMPARE(content(inside), QByteArrayLiteral("antes"));
    // A good path replaces the old content whole.
    QCOMPARE(writeExportFile(path, QByteArrayLiteral("nuevo")), QString());
    QCOMPARE(content(path), QByteArrayLiteral("nuevo"));
}

namespace {

// A customer with a missed appointment and an attended one tomorrow, a cancelled one and one
// still open, plus one without any visit.
testsupport::Seeded cardShop()
{
    // Seed order matters: shop.appointments follows it, so index 0 is the 09:00 no-show and index
    // 3 is the 12:00 appointment left without an event. Two no-shows give the card "Ausencias: 2".
    return testsupport::Seed(newCustomersOwner(), nowInstant())
        .business(QStringLiteral("Barbería Ficha"))
        .customer(QStringLiteral("Luis Peña"), QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"))
        .customer(QStringLiteral("Sin Citas"), QStringLiteral("6222-0000"), QStringLiteral("8-9-9"))
        .appointment({.day = tomorrow(), .time = "09:00", .customer = "Luis Peña",
                      .description = "Corte clásico", .event = QString(AppointmentEvent::MarkNoShow)})
        .appointment({.day = tomorrow(), .time = "10:00", .customer = "Luis Peña",
                      .description = "Barba", .event = QString(AppointmentEvent::MarkNoShow)})
        .appointment({.day = tomorrow(), .time = "11:00", .customer = "Luis Peña",
                      .description = "Cejas", .event = QString(AppointmentEvent::Cancel)})
        .appointment({.day = tomorrow(), .time = "12:00", .customer = "Luis Peña",
                      .description = "Corte degradado con diseño en la nuca y barba"})
        .apply();
}

bool cardReady(QWidget *window)
{
    // The card counts as ready once its facts widget exists, looked up by the object name
    // "customerFacts".
    return window->findChild<QWidget *>(QStringLiteral("customerFacts")) != nullptr;
}

QString facts(QWidget *window)
{
    // Empty when the card has not built its facts label, so comparisons fail instead of crashing.
    auto *label = window->findChild<QLabel *>(QStringLiteral("customerFacts"));
    return label ? label->text() : QString();
}

} // namespace

// Card addresses accept the same spellings of a cédula as the search: spaces around hyphens and
// leading zeros. Text that is not a cédula, or no id at all, gives the not-found page.
void CustomersTest::cardOpens_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::newRow("as stored") << QStringLiteral("8-123-4567") << true;
    QTest::newRow("spaces around hyphens") << QStringLiteral("8 - 123 - 4567") << true;
    QTest::newRow("leading zeros") << QStringLiteral("08-0123-004567") << true;
    QTest::newRow("no such customer") << QStringLiteral("8-123-4568") << false;
    QTest::newRow("not a national id") << QStringLiteral("hola") << false;
    QTest::newRow("missing") << QString() << false;
}

void CustomersTest::cardOpens()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    // A function-local static, so the shop is seeded once and shared by every data row of this
    // slot.
    static std::optional<testsupport::Seeded> shop;
    if (!shop)
        shop = testsupport::Seed(newCustomersOwner(), nowInstant())
                   .business(QStringLiteral("Barbería Abre"))
                   .customer(QStringLiteral("Luis Peña"), QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"))
                   .apply();
    auto window = openList(routes::customerCard(id));
    if (found) {
        QTRY_VERIFY_WITH_TIMEOUT(cardReady(window.get()), kWait);
        QVERIFY(findByText(window.get(), QStringLiteral("Luis Peña")));
        // The forms carry the canonical id whatever was typed in the address.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            const QString name = w->property(Form::kFieldName).toString();
            if (name == QStringLiteral("id") || name == QStringLiteral("customerId"))
                QCOMPARE(w->property("fieldValue").toString(), QStringLiteral("8-123-4567"));
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("No encontramos esta página")), kWait);
    }
}

void CustomersTest::cardShowsEverything()
{
    const testsupport::Seeded shop = cardShop();
    auto window = openList(routes::customerCard(QStringLiteral("8-123-4567")));
    QTRY_VERIFY_WITH_TIMEOUT(cardReady(window.get()), kWait);
    // Only the cédula and the absence count appear here; the two no-shows make 2.
    QCOMPARE(facts(window.get()), QStringLiteral(" · Cédula 8-123-4567 · Ausencias: 2"));
    QVERIFY(findByText(window.get(), QStringLiteral("Todavía no hay registros.")));
    QStringList pills;
    // Collected in findChildren order. The expected list runs from the 12:00 appointment back to
    // 09:00, newest first.
    for (Pill *p : window->findChildren<Pill *>())
        pills << p->text();
    QCOMPARE(pills, (QStringList{QStringLiteral("Confirmada"), QStringLiteral("Cancelada"), QStringLiteral("No vino"),
                                 QStringLiteral("No vino")}));
    // The cancelled visit is not offered for a record.
    auto *visit = window->findChild<SelectField *>();
    QVERIFY(visit);
    QCOMPARE(visit->count(), 4);

    // A record tied to the open visit shows at the top of the history with that visit.
    const QString open = shop.appointments.at(3);
    const Session session{shop.owner.uid, shop.owner.db};
    // The title is sent with spaces around it; the history below shows it trimmed, as "Corte
    // degradado".
    const CustomerRecordResult added = submitCustomerRecord(
        {{QStringLiteral("customerId"), QStringLiteral("8-123-4567")},
         {QStringLiteral("title"), QStringLiteral("  Corte degradado ")},
         {QStringLiteral("body"), QStringLiteral("Máquina 1\nTijera arriba")},
         {QStringLiteral("appointmentId"), open}},
        session, nowInstant());
    QVERIFY(added.ok);
    // The record was written straight to the store, so the open card is told about the change to
    // reload.
    notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Corte degradado")), kWait);
    const QList<CustomerRecord> records = listCustomerRecords(*shop.owner.db, shop.owner.uid, QStringLiteral("8-123-4567"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().appointmentId.value_or(QString()), open);
    QCOMPARE(records.first().body.value_or(QString()), QStringLiteral("Máquina 1\nTijera arriba"));
    bool linked = false;
    // The linked visit shows its description cut by shortDescription: the 45-character text
    // becomes its first 39 characters, "Corte degradado con diseño en la nuca y", plus "…".
    for (QLabel *l : window->findChildren<QLabel *>())
        linked = linked || (l->text().contains(QStringLiteral(" · Visita: ")) &&
                            l->text().endsWith(QStringLiteral(" · Corte degradado con diseño en la nuca y…")));
    QVERIFY(linked);

    // A customer without visits: no absences, no drop-down.
    auto other = openList(routes::customerCard(QStringLiteral("8-9-9")));
    QTRY_VERIFY_WITH_TIMEOUT(cardReady(other.get()), kWait);
    QCOMPARE(facts(other.get()), QStringLiteral(" · Cédula 8-9-9 · Ausencias: 0"));
    QVERIFY(findByText(other.get(), QStringLiteral("Todavía no tiene citas.")));
    QVERIFY(!other->findChild<SelectField *>());
}

void CustomersTest::recordAddedKeepsTheFocusOnTheCard()
{
    const testsupport::Seeded shop = cardShop();
    auto window = openList(routes::customerCard(QStringLiteral("8-9-9")));
    QTRY_VERIFY_WITH_TIMEOUT(cardReady(window.get()), kWait);
    Expander *adder = nullptr;
    // Picks the Expander whose summary reads "Nuevo registro"; when several match, the last one
    // found wins.
    for (Expander *e : window->findChildren<Expander *>())
        adder = e->summary()->text() == QStringLiteral("Nuevo registro") ? e : adder;
    QVERIFY(adder);
    adder->setExpanded(true);
    // The title field is found through its accessible name, as assistive technology would find it.
    auto *title = qobject_cast<QLineEdit *>(test::findByAccessibleName(window.get(), QStringLiteral("Qué se hizo"), QAccessible::EditableText));
    QVERIFY(title);
    title->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(title, QStringLiteral("Corte clasico"));
    // Added from the keyboard: Tab to the button, then Space.
    SubmitButton *add = test::submitButton(window.get(), QStringLiteral("Agregar registro"));
    QVERIFY(add);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    // The new record's title on the card shows that the Space key submitted the form.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Corte clasico")), kWait);
    // The form the button was in is renewed; the focus goes on to it, not to the side panel.
    QTRY_COMPARE_WITH_TIMEOUT(a11y::name(QApplication::focusWidget()), QStringLiteral("Nuevo registro"), kWait);
    // The focus widget must sit inside the current screen, not in the side panel.
    QVERIFY(window->router().currentScreen()->isAncestorOf(QApplication::focusWidget()));
}

// Columns are the whole-form error and one error per field; an empty string means no error.
// Lengths count characters, so 61 'ñ' go over the 60 limit. Unlike the card address, the form
// wants the canonical id: "08-123-4567" is not found. Only the last row saves.
void CustomersTest::dataFormRules_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("notesError");
    const QString ok = QStringLiteral("8-123-4567");
    QTest::newRow("blank name") << ok << QStringLiteral("   ") << QString() << QString()
                                << QStringLiteral("Escribe el nombre") << QString();
    QTest::newRow("61 characters") << ok << QString(61, u'ñ') << QString() << QString()
                                   << QStringLiteral("El nombre puede tener como máximo 60 caracteres") << QString();
    QTest::newRow("line break in name") << ok << QStringLiteral("Luis\nPeña") << QString() << QString()
                                        << QStringLiteral("Tiene caracteres no válidos") << QString();
    QTest::newRow("1001 in notes") << ok << QStringLiteral("Luis") << QString(1001, u'a') << QString() << QString()
                                   << QStringLiteral("Las notas pueden tener como máximo 1000 caracteres");
    QTest::newRow("control in notes") << ok << QStringLiteral("Luis") << QStringLiteral("a\u0007b") << QString()
                                      << QString() << QStringLiteral("Tiene caracteres no válidos");
    QTest::newRow("id not canonical") << QStringLiteral("08-123-4567") << QStringLiteral("Luis") << QString()
                                      << QStringLiteral("No encontramos ese cliente") << QString() << QString();
    QTest::newRow("no such customer") << QStringLiteral("8-123-4568") << QStringLiteral("Luis") << QString()
                                      << QStringLiteral("No encontramos ese cliente") << QString() << QString();
    QTest::newRow("saved, spaces-only notes stored as none") << ok << QStringLiteral("  Luis Peña R. ")
                                                             << QStringLiteral("   ") << QString() << QString()
                                                             << QString();
}

void CustomersTest::dataFormRules()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, notes);
    QFETCH(QString, error);
    QFETCH(QString, nameError);
    QFETCH(QString, notesError);
    // Shared by all rows. Only the last row saves a new name, so each failing row can still expect
    // the stored name to differ from what it typed.
    static std::optional<testsupport::Seeded> shop;
    if (!shop)
        shop = cardShop();
    const Session session{shop->owner.uid, shop->owner.db};
    const CustomerDataResult result = submitCustomerData(
        {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("notes"), notes}}, session);
    QCOMPARE(result.error.value_or(QString()), error);
    QCOMPARE(result.fieldErrors.name.value_or(QString()), nameError);
    QCOMPARE(result.fieldErrors.notes.value_or(QString()), notesError);
    const bool saved = error.isEmpty() && nameError.isEmpty() && notesError.isEmpty();
    QCOMPARE(result.ok, saved);
    // Always reads the canonical customer, whichever id the row sent, and dereferences the result
    // because that customer is seeded.
    const Customer stored = *getCustomer(*shop->owner.db, shop->owner.uid, QStringLiteral("8-123-4567"));
    if (saved) {
        // On success the name comes back and is stored trimmed; spaces-only notes are stored as no
        // notes at all.
        QCOMPARE(result.values.name, name.trimmed());
        QCOMPARE(stored.name, name.trimmed());
        QVERIFY(!stored.notes);
    } else {
        QCOMPARE(result.values.name, name);   // kept as typed
        QVERIFY(stored.name != name);
    }
    // Without a session the same submission fails with the session-ended message, checked once per
    // row.
    QCOMPARE(submitCustomerData({{QStringLiteral("id"), id}}, std::nullopt).error.value_or(QString()),
             sessionEndedMessage());
}

// "abc-def" is malformed. The 20-character id is well formed but belongs to no visit. "other"
// stands for a real visit of the other customer.
void CustomersTest::recordFormRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("appointment");   // "other" for another customer's visit
    QTest::addColumn<QString>("titleError");
    QTest::addColumn<QString>("bodyError");
    QTest::addColumn<QString>("visitError");
    QTest::newRow("blank title") << QStringLiteral(" ") << QString() << QString()
                                 << QStringLiteral("Escribe qué se hizo") << QString() << QString();
    QTest::newRow("81 characters") << QString(81, u'a') << QString() << QString()
                                   << QStringLiteral("El título puede tener como máximo 80 caracteres") << QString()
                                   << QString();
    QTest::newRow("tab in title") << QStringLiteral("a\tb") << QString() << QString()
                                  << QStringLiteral("Tiene caracteres no válidos") << QString() << QString();
    QTest::newRow("2001 in body") << QStringLiteral("Corte") << QString(2001, u'a') << QString() << QString()
                                  << QStringLiteral("El detalle puede tener como máximo 2000 caracteres") << QString();
    QTest::newRow("malformed visit") << QStringLiteral("Corte") << QString() << QStringLiteral("abc-def") << QString()
                                     << QString() << QStringLiteral("Elige una de sus visitas");
    QTest::newRow("unknown visit") << QStringLiteral("Corte") << QString() << QStringLiteral("abcdefghij0123456789")
                                   << QString() << QString() << QStringLiteral("Elige una de sus visitas");
    QTest::newRow("another customer's visit") << QStringLiteral("Corte") << QString() << QStringLiteral("other")
                                              << QString() << QString() << QStringLiteral("Elige una de sus visitas");
}

// Every row must fail. Because the shop is shared, a row that saved would leave a record and break
// the empty check for all later rows.
void CustomersTest::recordFormRules()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, appointment);
    QFETCH(QString, titleError);
    QFETCH(QString, bodyError);
    QFETCH(QString, visitError);
    static std::optional<testsupport::Seeded> shop;
    if (!shop)
        shop = cardShop();
    const Session session{shop->owner.uid, shop->owner.db};
    // The other customer's visit is a visit of Luis; the form is the one of the customer without visits.
    const QString visit = appointment == QStringLiteral("other") ? shop->appointments.first() : appointment;
    const CustomerRecordResult result = submitCustomerRecord(
        {{QStringLiteral("customerId"), QStringLiteral("8-9-9")}, {QStringLiteral("title"), title},
         {QStringLiteral("body"), body}, {QStringLiteral("appointmentId"), visit}},
        session, nowInstant());
    QVERIFY(!result.ok);
    QCOMPARE(result.fieldErrors.title.value_or(QString()), titleError);
    QCOMPARE(result.fieldErrors.body.value_or(QString()), bodyError);
    QCOMPARE(result.fieldErrors.appointmentId.value_or(QString()), visitError);
    // The title is returned exactly as typed, including spaces or tabs, so the form can be shown
    // again unchanged.
    QCOMPARE(result.values.title, title);
    QVERIFY(listCustomerRecords(*shop->owner.db, shop->owner.uid, QStringLiteral("8-9-9")).isEmpty());
}

// At most 40 characters are shown: 41 'é' become 39 plus "…", which is 40 in all. Only the first
// line is used.
void CustomersTest::shortDescriptionCut_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");
    QTest::newRow("40 whole") << QString(40, u'é') << QString(40, u'é');
    QTest::newRow("41 cut") << QString(41, u'é') << QString(39, u'é') + QStringLiteral("…");
    QTest::newRow("first line only") << QStringLiteral("Corte\nY barba") << QStringLiteral("Corte");
}

void CustomersTest::shortDescriptionCut()
{
    QFETCH(QString, description);
    QFETCH(QString, shown);
    QCOMPARE(shortDescription(description), shown);
}

VORNA_TEST_MAIN(CustomersTest)
#include "customers_test.moc"
