#pragma once
// The booking page's routes on the service's HTTP server: GET /reservar/?n=<slug> (the page, its
// head naming the shop), /reservar (sent on to /reservar/ with the same query) and the page's
// static files under /reservar/.

#include "services/bookingapi/web/webpage.h"

#include "store/cloud/firestore.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>

namespace vorna::web {

// The shop a slug opens, or nullopt when there is none or its page is switched off.
using ShopLookup = std::function<std::optional<ShopHead>(const QString &slug)>;

// Reads the slug's claim and the owner's business with the store handle given (administrator
// rights). A store failure reads as no shop: the page then shows the error its own day request
// gets.
ShopLookup storeShopLookup(std::shared_ptr<cloud::Firestore> db);

// Registers the page's routes; answers their fixed paths (without any query), for the log.
QStringList addPageRoutes(httplib::Server &http, ShopLookup lookup);

} // namespace vorna::web
