/*
 * Builds the public booking page and its static files from the program's Qt resources.
 * renderBookingPage reads index.html once and, at a marker, splices in a head of escaped title and
 * preview tags for the shop. publicPageAsset serves the files listed in kAssets under /reservar/
 * with their content type and cache time. Every reply carries the same security headers.
 */
#include "services/bookingapi/web/webpage.h"

#include <QFile>

namespace vorna::web {

namespace {

constexpr char kHeadMarker[] = "<!--vorna:head-->";
constexpr char kPathPrefix[] = "/reservar/";
const QString kResourceRoot = QStringLiteral(":/vorna/web/");

// One static file: its name under the resource root, its Content-Type and its Cache-Control value.
struct Asset {
    const char *file;
    const char *contentType;
    const char *cacheControl;
};

// The script and style change with each release under the same name, so browsers check them
// again after an hour; the font files never change.
constexpr Asset kAssets[] = {
    {"bookableday.js", "text/javascript; charset=utf-8", "public, max-age=3600"},
    {"app.js", "text/javascript; charset=utf-8", "public, max-age=3600"},
    {"style.css", "text/css; charset=utf-8", "public, max-age=3600"},
    {"icon.svg", "image/svg+xml", "public, max-age=86400"},
    {"manrope-500.ttf", "font/ttf", "public, max-age=604800"},
    {"manrope-600.ttf", "font/ttf", "public, max-age=604800"},
    {"manrope-700.ttf", "font/ttf", "public, max-age=604800"},
    {"manrope-800.ttf", "font/ttf", "public, max-age=604800"},
};

QByteArray resource(const QString &file)
{
    QFile f(kResourceRoot + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("booking page resource %s is missing from the build", qPrintable(file));
    return f.readAll();
}

const QString kGenericTitle = QStringLiteral("Reservar cita");
const QString kInvitation = QStringLiteral("Aparta tu cita en línea.");

QString metaTag(const char *attribute, const char *key, const QString &content)
{
    // attribute and key are literals from this file; only content comes from the shop, and it is
    // escaped.
    return QStringLiteral("<meta %1=\"%2\" content=\"%3\">\n")
        .arg(QLatin1String(attribute), QLatin1String(key), escapeHtml(content));
}

QString headTags(const std::optional<ShopHead> &shop)
{
    // Names typed with line breaks or runs of spaces read as one line in a chat's link preview.
    const QString name = shop ? shop->name.simplified() : QString();
    // The address is optional, so a shop without one gets the plain invitation as its description.
    const QString address = shop && shop->address ? shop->address->simplified() : QString();
    // A name of "Sol" gives the title "Sol · Reservar cita" and the preview title "Sol"; no shop,
    // or a blank name, gives "Reservar cita" for both.
    const QString title = name.isEmpty() ? kGenericTitle : name + QStringLiteral(" · ") + kGenericTitle;
    const QString previewTitle = name.isEmpty() ? kGenericTitle : name;
    const QString description = address.isEmpty() ? kInvitation : address + QStringLiteral(" · ") + kInvitation;

    return QStringLiteral("<title>%1</title>\n").arg(escapeHtml(title))
           + metaTag("name", "description", description)
           + metaTag("property", "og:type", QStringLiteral("website"))
           + metaTag("property", "og:locale", QStringLiteral("es_PA"))
           + metaTag("property", "og:title", previewTitle)
           + metaTag("property", "og:description", description)
           + metaTag("name", "twitter:card", QStringLiteral("summary"));
}

} // namespace

QString escapeHtml(QStringView text)
{
    QString out;
    // Reserves an eighth extra for the longer entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        // Both quote kinds are escaped, so the text can stand inside single- or double-quoted
        // attribute values as well as in element text.
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QList<Header> securityHeaders()
{
    // The policy lets the page load scripts, styles, images, fonts and requests only from its own
    // origin, and refuses framing, plugins, form posts and a changed base URL.
    return {
        {"Content-Security-Policy",
         "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
         "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Permissions-Policy", "camera=(), microphone=(), geolocation=(), payment=()"},
    };
}

QByteArray renderBookingPage(const std::optional<ShopHead> &shop)
{
    // Both statics are set up on the first call; later calls reuse the loaded page and the
    // marker's position.
    static const QByteArray page = resource(QStringLiteral("index.html"));
    static const qsizetype marker = page.indexOf(kHeadMarker);
    Q_ASSERT(marker >= 0);
    // One splice at one place: nothing in the shop's values is ever searched for markers again.
    QByteArray out = page.left(marker);
    out += headTags(shop).toUtf8();
    // sizeof counts the terminating NUL, hence the -1, which skips exactly the marker's text.
    out += page.mid(marker + qsizetype(sizeof kHeadMarker - 1));
    return out;
}

WebReply bookingPageReply(const std::optional<ShopHead> &shop)
{
    WebReply reply{200, "text/html; charset=utf-8", renderBookingPage(shop), securityHeaders()};
    // The head changes with the shop, so browsers must revalidate the page every time.
    reply.headers.append(Header{"Cache-Control", "no-cache"});
    return reply;
}

std::optional<WebReply> publicPageAsset(QStringView path)
{
    if (!path.startsWith(QLatin1String(kPathPrefix)))
        return std::nullopt;
    // "/reservar/app.js" leaves "app.js"; only an exact name from kAssets matches, so "/reservar/"
    // alone or any other file gives nullopt.
    const QStringView file = path.mid(qsizetype(sizeof kPathPrefix - 1));
    for (const Asset &asset : kAssets) {
        if (file != QLatin1String(asset.file))
            continue;
        // The file is read from the resources on each call.
        WebReply reply{200, asset.contentType, resource(QString::fromLatin1(asset.file)), securityHeaders()};
        reply.headers.append(Header{"Cache-Control", asset.cacheControl});
        return reply;
    }
    return std::nullopt;
}

QStringList publicPageAssetPaths()
{
    QStringList paths;
    // Paths come in kAssets order, each as "/reservar/" followed by the file name.
    for (const Asset &asset : kAssets)
        paths.append(QLatin1String(kPathPrefix) + QLatin1String(asset.file));
    return paths;
}

} // namespace vorna::web
