#pragma once
// "¿Quién está libre?", /app/agenda/libres/: today, for each barber (or the shop's own agenda when
// nobody works on it), the free stretch from now or the next one, and "Atender ahora" for the
// walk-in lengths that fit, each opening the one-step walk-in booking.

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"
#include "ui/workspace/agenda/freenow.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class ModalDialog;
class PanelContext;
class WrapLabel;

class FreeNowScreen : public QWidget {
    Q_OBJECT

public:
    explicit FreeNowScreen(const PanelContext &context, QWidget *parent = nullptr);
    ~FreeNowScreen() override;

    // The walk-in booking for `minutes` on the offer's resource.
    ModalDialog *openWalkIn(const FreeNowOffer &offer, int minutes);
    ModalDialog *walkInDialog() const;

private:
    LoadView::Page render(const FreeNow &data);
    QWidget *buildOffer(const FreeNowOffer &offer, QWidget *parent);

    const PanelContext &m_context;
    AsyncLoader<FreeNow> *m_loader;
    LoadView *m_view;
    WrapLabel *m_now;
    QVBoxLayout *m_slot;
    QWidget *m_list = nullptr;
    QPointer<ModalDialog> m_dialog;
};

} // namespace vorna
