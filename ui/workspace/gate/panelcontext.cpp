/*
 * Holds what a workspace screen is built with. The constructor swaps an empty clock for the system
 * clock, reloadBusiness passes the request on to the gate's reload function, and setBusiness
 * stores a re-read record and then signals it.
 */
#include "ui/workspace/gate/panelcontext.h"

#include <utility>

namespace vorna {

PanelContext::PanelContext(QString uid, std::shared_ptr<cloud::Firestore> db, std::shared_ptr<cloud::ListenStream> live,
                           Business business, Clock clock, ReloadBusiness reload, QObject *parent)
    : QObject(parent)
    , m_uid(std::move(uid))
    , m_db(std::move(db))
    , m_live(std::move(live))
    , m_business(std::move(business))
    , m_clock(clock ? std::move(clock) : Clock(systemNow))
    , m_reload(std::move(reload))
{
}

PanelContext::~PanelContext() = default;

void PanelContext::reloadBusiness(QObject *caller, std::function<void(std::exception_ptr)> done) const
{
    // Without a reload function nothing runs, and `done` is never called.
    if (m_reload)
        m_reload(caller, std::move(done));
}

void PanelContext::setBusiness(Business business)
{
    m_business = std::move(business);
    // Emitted only after the record is stored, so a listener that calls business() reads the new
    // one.
    emit businessChanged();
}

} // namespace vorna
