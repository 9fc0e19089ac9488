#include "services/bookingapi/web/pageroutes.h"

#include "services/bookingapi/shopdays.h"
#include "store/businessops.h"
#include "store/cloud/storeerror.h"
#include "store/runtime.h"

namespace vorna::web {

namespace {

void send(httplib::Response &res, const WebReply &reply)
{
    res.status = reply.status;
    for (const Header &h : reply.headers)
        res.set_header(h.name.toStdString(), h.value.toStdString());
    res.set_content(reply.body.constData(), size_t(reply.body.size()), reply.contentType.toStdString());
}

} // namespace

ShopLookup storeShopLookup(std::shared_ptr<cloud::Firestore> db)
{
    return [db](const QString &slug) -> std::optional<ShopHead> {
        if (!bookingapi::isPlausibleSlug(slug))
            return std::nullopt;
        try {
            const std::optional<QString> owner = slugOwner(*db, slug);
            if (!owner)
                return std::nullopt;
            const auto business = getBusiness(*db, *owner);
            // A switched-off page, or a slug its owner has moved away from, names nobody.
            if (!business || !publishesUnder(*business, slug))
                return std::nullopt;
            return ShopHead{business->name, business->address};
        } catch (const cloud::StoreError &error) {
            // The page still opens, with a generic head; its day request reports the failure.
            logError(error, QStringLiteral("store"));
            return std::nullopt;
        }
    };
}

QStringList addPageRoutes(httplib::Server &http, ShopLookup lookup)
{
    http.Get("/reservar/", [lookup](const httplib::Request &req, httplib::Response &res) {
        send(res, bookingPageReply(lookup(QString::fromStdString(req.get_param_value("n")))));
    });
    // The link without its last slash still opens the page, whose files are addressed from /reservar/.
    http.Get("/reservar", [](const httplib::Request &req, httplib::Response &res) {
        const std::string::size_type query = req.target.find('?');
        const std::string location = "/reservar/" + (query == std::string::npos ? std::string() : req.target.substr(query));
        res.set_redirect(location, 301);
        for (const Header &h : securityHeaders())
            res.set_header(h.name.toStdString(), h.value.toStdString());
    });
    for (const QString &path : publicPageAssetPaths()) {
        const std::optional<WebReply> asset = publicPageAsset(path);
        QString pattern = path;
        pattern.replace(u'.', QStringLiteral("\\."));   // routes are regular expressions
        http.Get(pattern.toStdString(), [asset](const httplib::Request &, httplib::Response &res) { send(res, *asset); });
    }
    return QStringList{QStringLiteral("/reservar/"), QStringLiteral("/reservar")} + publicPageAssetPaths();
}

} // namespace vorna::web
