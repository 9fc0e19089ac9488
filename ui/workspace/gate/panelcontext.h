#pragma once
// What every workspace screen works with, handed to it when it is built: the signed-in owner,
// the store handle, the owner's business as the session gate last read it and the way to read
// it again, and the clock that says "now". A screen reaches the store through this alone, for its
// loads and its actions alike.

#include "store/runtime.h"
#include "store/schema.h"
#include "ui/elements/clock.h"
#include "ui/elements/screenregistry.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

namespace vorna {

// The session gate makes one each time it becomes ready and ends it together with the screens
// built with it, so a screen keeps a reference for its whole life. What a screen learns about
// its session after it was built comes as signals of this object (today the business read
// again), so that whatever else a screen should follow while it stands, such as changes the
// store reports from elsewhere, has its one place here.
class PanelContext : public QObject, public ScreenContext {
    Q_OBJECT

public:
    // Reads the business again; `done` runs on the interface thread with nullptr once the context
    // holds the new record, or with the failure (the record is then left as it was), unless
    // `caller` is gone by then.
    using ReloadBusiness = std::function<void(QObject *caller, std::function<void(std::exception_ptr)> done)>;

    PanelContext(QString uid, std::shared_ptr<cloud::Firestore> db, std::shared_ptr<cloud::ListenStream> live,
                 Business business, Clock clock, ReloadBusiness reload, QObject *parent = nullptr);
    ~PanelContext() override;

    // The owner, also the id of the business document.
    const QString &uid() const { return m_uid; }
    const std::shared_ptr<cloud::Firestore> &db() const { return m_db; }
    // The store's live changes, which a screen follows while it stands; null when this client
    // does not follow them.
    cloud::ListenStream *live() const { return m_live.get(); }
    // The owner and the store handle together, as the screens' actions take them.
    Session session() const { return {m_uid, m_db}; }
    // The business as last read; businessChanged tells when it is replaced.
    const Business &business() const { return m_business; }
    // The present instant (the system clock; tests and the screenshot tour pin it).
    Instant now() const { return m_clock(); }
    const Clock &clock() const { return m_clock; }

    void reloadBusiness(QObject *caller, std::function<void(std::exception_ptr)> done) const;

    // The gate's: the record of a re-read, followed by businessChanged.
    void setBusiness(Business business);

signals:
    void businessChanged();

private:
    QString m_uid;
    std::shared_ptr<cloud::Firestore> m_db;
    std::shared_ptr<cloud::ListenStream> m_live;
    Business m_business;
    Clock m_clock;
    ReloadBusiness m_reload;
};

} // namespace vorna
