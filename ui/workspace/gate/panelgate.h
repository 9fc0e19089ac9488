#pragma once
// The session gate in front of every workspace screen: it waits for the sign-in to be restored,
// sends a signed-out visitor to sign-in and an owner without a business to the new-business
// screen, reads the owner's business and hands it to the screen inside as the PanelContext.

#include "store/cloud/firestore.h"
#include "store/cloud/listen.h"
#include "ui/elements/clock.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vorna {

class PanelGate : public QWidget {
    Q_OBJECT

public:
    // Reads the business through the program's store handle (getCloud().db) and follows the
    // program's live changes (getCloud().live); the screens' "now" is the system clock.
    explicit PanelGate(QWidget *parent = nullptr);
    // Reads it through `db` instead (a second client, or one whose network is down), following
    // no live changes.
    explicit PanelGate(std::shared_ptr<cloud::Firestore> db, QWidget *parent = nullptr);
    // And hands the screens `clock` as "now" (tests and the screenshot tour pin it), and `live`
    // (may be null) as the changes to follow.
    PanelGate(std::shared_ptr<cloud::Firestore> db, Clock clock, std::shared_ptr<cloud::ListenStream> live = nullptr,
              QWidget *parent = nullptr);
    ~PanelGate() override;

    // The screen shown once the owner is signed in and the business is read, built with the
    // context of that ready state. It is built again, with a new context, when the gate leaves
    // and re-enters the ready state; a business re-read only updates the context (which emits
    // businessChanged) and emits contextChanged.
    void setContent(std::function<QWidget *(const PanelContext &context)> create);

    // The context while ready; nullptr otherwise.
    const PanelContext *context() const;

signals:
    // The business record in the context was replaced (after a re-read).
    void contextChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorna
