#pragma once
// The public booking page, /reservar/?n=<slug>: no sign-in, everything through the booking
// service. It loads the business's day, then shows its header, the success banner after a
// booking, the chat and the schedule (tabs on narrow windows, side by side on wide ones) and
// the footer. Only the answer to the day asked last is drawn: answers to days asked before it,
// however late they come, are dropped.

#include "booking/bookingclient.h"

#include <QWidget>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QStackedLayout;

namespace vorna {
class TabBar;
class WrapLabel;
} // namespace vorna

namespace vorna::booking {

class ChatPanel;
class SchedulePanel;

class BookingPage : public QWidget {
    Q_OBJECT

public:
    BookingPage(const QString &slug, const BookingClient &client, QWidget *parent = nullptr);

    // "Cargando…" until the first reply, the page's failure texts, or the page itself.
    enum class State { Loading, NotFound, Failed, Ready };
    State state() const { return m_state; }
    const std::optional<ShopDay> &shown() const { return m_day; }
    // The day requests sent and not answered yet.
    int pendingDays() const { return m_pendingDays; }

    // Present once data are shown.
    ChatPanel *chat() const { return m_chat; }
    SchedulePanel *schedule() const { return m_schedule; }
    TabBar *tabs() const { return m_tabs; }
    QFrame *banner() const { return m_banner; }
    QLabel *bannerText() const { return m_bannerText; }

    static QString notFoundText();
    static QString loadFailedText();

    // Asks for a day (empty: the service chooses it); the shown data stay until its reply.
    void requestDay(const QString &day);
    // Shows the banner of a booking and moves the schedule to its day.
    void showBooked(const BookingResult &result);

private:
    void dayAnswered(quint64 ticket, const BookingAnswer &answer);
    void showMessage(State state, const QString &text);
    void buildReady(const ShopDay &day);
    void applyWidth(bool wide);
    void chooseTab(int index);

    QString m_slug;
    BookingClient m_client;
    State m_state = State::Loading;
    std::optional<ShopDay> m_day;
    int m_pendingDays = 0;
    quint64 m_dayTicket = 0;           // of the day asked last
    bool m_wide = true;
    std::optional<Instant> m_booked;   // the start of the booking just made, until its day is shown

    QStackedLayout *m_stack;
    QLabel *m_message;
    QWidget *m_ready = nullptr;
    QLabel *m_title = nullptr;
    WrapLabel *m_address = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    TabBar *m_tabs = nullptr;
    QHBoxLayout *m_panels = nullptr;
    ChatPanel *m_chat = nullptr;
    SchedulePanel *m_schedule = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace vorna::booking
