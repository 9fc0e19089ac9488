#pragma once
// The business settings, /app/ajustes/: deposits to give back, days off of the default station,
// the entrances to the booking page and staff settings, the business's own details and signing
// out.

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"

#include <QUrlQuery>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class LinkCard;
class PanelContext;
class WrapLabel;

class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    SettingsScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~SettingsScreen() override;

private:
    LoadView::Page render(const SettingsData &data);
    void buildFixedSections();
    QWidget *buildRefunds(const SettingsData &data);
    QWidget *buildBlocks(const SettingsData &data);
    QWidget *buildHolidays(const SettingsData &data);
    QWidget *buildCloseHours();
    QWidget *buildBookingLinks();
    QWidget *buildBusinessForm();
    QWidget *buildSignOut();
    void refreshBookingState();

    const PanelContext &m_context;
    AsyncLoader<SettingsData> *m_loader;
    LoadView *m_view;
    QVBoxLayout *m_column;
    QWidget *m_title = nullptr;
    QWidget *m_refunds = nullptr;
    QVBoxLayout *m_blocksSlot = nullptr;
    QWidget *m_blocks = nullptr;
    QVBoxLayout *m_holidaysSlot = nullptr;
    QWidget *m_holidays = nullptr;
    QWidget *m_stationField = nullptr;   // the close-hours form's hidden station id
    LinkCard *m_bookingLink = nullptr;
    WrapLabel *m_bookingState = nullptr;
};

} // namespace vorna
