#pragma once
// The public booking page that customers open on their phones at /reservar/?n=<slug>: the page
// itself, with the business's name and address written into its head so a shared link shows the
// shop, and its static files (script, style, icon, the Manrope faces), all compiled into the
// service. The HTTP server only copies a WebReply onto the wire.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vorna::web {

struct Header {
    QByteArray name;
    QByteArray value;
};

struct WebReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<Header> headers; // security and caching headers to send with the body
};

// The business as the page's head names it.
struct ShopHead {
    QString name;
    std::optional<QString> address;
};

// The text with & < > " ' written as character references: safe as element text and inside
// quoted attribute values.
QString escapeHtml(QStringView text);

// Headers every reply of the page carries: a content policy that allows only the service's own
// origin, no framing by any site, no content sniffing, no referrer leaving the page.
QList<Header> securityHeaders();

// The page's HTML. With a shop, the title and link-preview tags name it and its address; without
// one (unknown or switched-off slug) they are generic and the page itself shows the not-found text.
QByteArray renderBookingPage(const std::optional<ShopHead> &shop);

// renderBookingPage as a reply, with the security headers and no caching.
WebReply bookingPageReply(const std::optional<ShopHead> &shop);

// A static file of the page by its request path ("/reservar/app.js", "/reservar/bookableday.js",
// "/reservar/style.css", "/reservar/icon.svg", "/reservar/manrope-500.ttf" ...), or nullopt for
// any other path.
std::optional<WebReply> publicPageAsset(QStringView path);

// The request paths publicPageAsset serves, for routing.
QStringList publicPageAssetPaths();

} // namespace vorna::web
