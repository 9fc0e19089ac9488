// The booking page as the service compiles it in: what the shop's values become in the page's
// head, the static files and their headers, and the page's weight.
#include "services/bookingapi/web/webpage.h"
#include "tests/testmain.h"

#include <QRegularExpression>
#include <QTest>

using namespace vorna::web;

// Each private slot is a Qt Test function; a slot with a matching _data slot runs once per row
// that slot adds, reading the row's columns by name with QFETCH.
class WebPageTest : public QObject {
    Q_OBJECT

private slots:
    void escapesHtml_data();
    void escapesHtml();
    void headNamesTheShop_data();
    void headNamesTheShop();
    void hostileShopValuesStayText();
    void servesTheStaticFiles_data();
    void servesTheStaticFiles();
    void refusesOtherPaths_data();
    void refusesOtherPaths();
    void everyLinkedFileIsServed();
    void pageStaysLight();
};

// The rows cover each character the escaper rewrites (<, >, &, double and single quote) and text
// it must leave as is; an existing entity is not recognised, so "&amp;" is escaped again to
// "&amp;amp;".
void WebPageTest::escapesHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain Spanish") << QStringLiteral("Barbería Ñandú") << QStringLiteral("Barbería Ñandú");
    QTest::newRow("script tag") << QStringLiteral("<script>alert(1)</script>")
                                << QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;");
    QTest::newRow("attribute break-out") << QStringLiteral("\" onload=\"x") << QStringLiteral("&quot; onload=&quot;x");
    QTest::newRow("single quotes") << QStringLiteral("Don 'Pepe'") << QStringLiteral("Don &#39;Pepe&#39;");
    QTest::newRow("existing reference escaped again") << QStringLiteral("A &amp; B") << QStringLiteral("A &amp;amp; B");
    // QCOMPARE treats a null and an empty QString as equal, so this row only checks that nothing
    // is added to empty input.
    QTest::newRow("empty") << QString() << QString();
}

void WebPageTest::escapesHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(escapeHtml(text), html);
}

// The title adds " · Reservar cita" to the name, the preview title is the bare name, and the
// description puts the address and " · " first only when there is an address.
void WebPageTest::headNamesTheShop_data()
{
    QTest::addColumn<std::optional<ShopHead>>("shop");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("previewTitle");
    QTest::addColumn<QString>("description");
    QTest::newRow("name and address")
        << std::optional<ShopHead>(ShopHead{QStringLiteral("Barbería Central"), QStringLiteral("Calle 50, Obarrio")})
        << QStringLiteral("Barbería Central · Reservar cita") << QStringLiteral("Barbería Central")
        << QStringLiteral("Calle 50, Obarrio · Aparta tu cita en línea.");
    QTest::newRow("no address")
        << std::optional<ShopHead>(ShopHead{QStringLiteral("Los Primos"), std::nullopt})
        << QStringLiteral("Los Primos · Reservar cita") << QStringLiteral("Los Primos")
        << QStringLiteral("Aparta tu cita en línea.");
    // The name is trimmed and its inner newline becomes one space ("  Los\nPrimos " gives "Los
    // Primos"), and an address of only spaces counts as none, so the description loses its prefix.
    QTest::newRow("blank address, name over two lines")
        << std::optional<ShopHead>(ShopHead{QStringLiteral("  Los\nPrimos "), QStringLiteral("   ")})
        << QStringLiteral("Los Primos · Reservar cita") << QStringLiteral("Los Primos")
        << QStringLiteral("Aparta tu cita en línea.");
    // With no shop at all, the title and the preview title both fall back to the generic "Reservar
    // cita".
    QTest::newRow("unknown slug") << std::optional<ShopHead>() << QStringLiteral("Reservar cita")
                                  << QStringLiteral("Reservar cita") << QStringLiteral("Aparta tu cita en línea.");
}

void WebPageTest::headNamesTheShop()
{
    QFETCH(std::optional<ShopHead>, shop);
    QFETCH(QString, title);
    QFETCH(QString, previewTitle);
    QFETCH(QString, description);
    const QString page = QString::fromUtf8(renderBookingPage(shop));
    // Exactly one title element, so the shop's head never leaves the page with a second title.
    QCOMPARE(page.count(QStringLiteral("<title>")), 1);
    // On failure, the first 800 characters of the page are printed so the rendered head can be
    // read.
    QVERIFY2(page.contains(QStringLiteral("<title>%1</title>").arg(title)), qPrintable(page.left(800)));
    QVERIFY(page.contains(QStringLiteral("<meta property=\"og:title\" content=\"%1\">").arg(previewTitle)));
    QVERIFY(page.contains(QStringLiteral("<meta property=\"og:description\" content=\"%1\">").arg(description)));
    QVERIFY(page.contains(QStringLiteral("<meta name=\"description\" content=\"%1\">").arg(description)));
    // The vorna:head placeholder must not survive rendering.
    QVERIFY(!page.contains(QStringLiteral("vorna:head")));
    // The head goes inside <head>, before the script and style it precedes in the template.
    QVERIFY(page.indexOf(QStringLiteral("<title>")) < page.indexOf(QStringLiteral("/reservar/app.js")));
    QVERIFY(page.indexOf(QStringLiteral("<title>")) > page.indexOf(QStringLiteral("<head>")));
}

// The name tries to close the title and add a script, and also carries the placeholder; the
// address tries to close an attribute and add an image. All of it must come out as escaped text.
void WebPageTest::hostileShopValuesStayText()
{
    const ShopHead shop{QStringLiteral("</title><script>alert('x')</script><!--vorna:head-->"),
                        QStringLiteral("\"><img src=x onerror=alert(1)>")};
    const QString page = QString::fromUtf8(renderBookingPage(shop));
    QVERIFY(!page.contains(QStringLiteral("<script>alert")));
    QVERIFY(!page.contains(QStringLiteral("<img")));
    QVERIFY(!page.contains(QStringLiteral("<!--vorna:head-->")));
    QVERIFY(page.contains(QStringLiteral("<title>&lt;/title&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")));
    // The escaped address sits inside a content attribute followed by " · Aparta", which shows it
    // became the description's prefix.
    QVERIFY(page.contains(QStringLiteral("content=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt; · Aparta")));
    // Only the page's own two script files.
    QCOMPARE(page.count(QStringLiteral("<script")), 2);
    QCOMPARE(page.count(QStringLiteral("<script src=\"/reservar/")), 2);
    QCOMPARE(page.count(QStringLiteral("<title>")), 1);
}

// Each row gives a path, its exact Content-Type, and the bytes the body must begin with; the text
// files are recognised by their opening comment.
void WebPageTest::servesTheStaticFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("script") << QStringLiteral("/reservar/app.js") << QByteArray("text/javascript; charset=utf-8")
                            << QByteArray("// The public booking page");
    QTest::newRow("bookable day") << QStringLiteral("/reservar/bookableday.js")
                                  << QByteArray("text/javascript; charset=utf-8") << QByteArray("// One barber's bookable day");
    QTest::newRow("style") << QStringLiteral("/reservar/style.css") << QByteArray("text/css; charset=utf-8")
                           << QByteArray("/* The public booking page");
    QTest::newRow("icon") << QStringLiteral("/reservar/icon.svg") << QByteArray("image/svg+xml") << QByteArray("<svg");
    // A TrueType file starts with the version 1.0 tag.
    for (const char *weight : {"500", "600", "700", "800"})
        QTest::addRow("Manrope %s", weight) << QStringLiteral("/reservar/manrope-%1.ttf").arg(QLatin1String(weight))
                                            << QByteArray("font/ttf") << QByteArray("\x00\x01\x00\x00", 4);
}

void WebPageTest::servesTheStaticFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, start);
    // An empty optional means the path is not served.
    const std::optional<WebReply> reply = publicPageAsset(path);
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->contentType, contentType);
    QVERIFY(reply->body.startsWith(start));
    // The lookup and the list of served paths must agree on every file.
    QVERIFY(publicPageAssetPaths().contains(path));
    // Folding the list of name-value pairs into a hash keeps only the last value of a repeated
    // name.
    QHash<QByteArray, QByteArray> headers;
    for (const Header &h : reply->headers)
        headers.insert(h.name, h.value);
    QCOMPARE(headers.value("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(headers.value("X-Frame-Options"), QByteArray("DENY"));
    // The policy must start from same-origin only and forbid framing, matching X-Frame-Options.
    QVERIFY(headers.value("Content-Security-Policy").startsWith("default-src 'self';"));
    QVERIFY(headers.value("Content-Security-Policy").contains("frame-ancestors 'none'"));
    // Only the header's presence is checked, not its value.
    QVERIFY(headers.contains("Cache-Control"));
}

// Paths close to the served ones that must get no reply: exact names only, case-sensitive, with no
// ".." resolution, no bare folder and no extra suffix.
void WebPageTest::refusesOtherPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("the template itself") << QStringLiteral("/reservar/index.html");
    QTest::newRow("climbing out") << QStringLiteral("/reservar/../app.js");
    QTest::newRow("without the folder") << QStringLiteral("/app.js");
    QTest::newRow("folder only") << QStringLiteral("/reservar/");
    QTest::newRow("other case") << QStringLiteral("/reservar/APP.JS");
    QTest::newRow("suffix") << QStringLiteral("/reservar/app.js.map");
}

void WebPageTest::refusesOtherPaths()
{
    QFETCH(QString, path);
    QVERIFY(!publicPageAsset(path));
}

void WebPageTest::everyLinkedFileIsServed()
{
    // A renamed file would leave the page without its script, style or font on a customer's phone.
    const QByteArray html = renderBookingPage(std::nullopt);
    // The stylesheet is scanned as well as the page, since fonts can be linked from it.
    const QByteArray css = publicPageAsset(u"/reservar/style.css")->body;
    // Captures /reservar/ and the name characters after it, stopping at a quote, parenthesis or
    // space: url(/reservar/manrope-800.ttf) yields /reservar/manrope-800.ttf.
    const QRegularExpression linked(QStringLiteral("(/reservar/[A-Za-z0-9._-]+)"));
    QStringList found;
    for (const QByteArray &text : {html, css}) {
        auto it = linked.globalMatch(QString::fromUtf8(text));
        while (it.hasNext())
            found.append(it.next().captured(1));
    }
    // These three checks keep the loop below from passing with nothing found.
    QVERIFY(found.contains(QStringLiteral("/reservar/app.js")));
    QVERIFY(found.contains(QStringLiteral("/reservar/bookableday.js")));
    QVERIFY(found.contains(QStringLiteral("/reservar/manrope-800.ttf")));
    // std::as_const keeps the range-for from detaching the QStringList.
    for (const QString &path : std::as_const(found))
        QVERIFY2(publicPageAsset(path), qPrintable(path));
}

void WebPageTest::pageStaysLight()
{
    // What a phone downloads before the first paint, fonts aside.
    qsizetype bytes = renderBookingPage(ShopHead{QStringLiteral("Barbería Central"), QStringLiteral("Calle 50")}).size();
    for (const char *path : {"/reservar/bookableday.js", "/reservar/app.js", "/reservar/style.css", "/reservar/icon.svg"})
        bytes += publicPageAsset(QString::fromLatin1(path))->body.size();
    // Printed every run so a change in size shows in the log before it crosses the bound.
    qInfo("booking page without fonts: %lld bytes", static_cast<long long>(bytes));
    // The bound is 60 × 1024 = 61440 bytes.
    QVERIFY(bytes < 60 * 1024);
}

VORNA_TEST_GUILESS_MAIN(WebPageTest)
#include "tst_webpage.moc"
