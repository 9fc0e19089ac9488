#pragma once
// "Chat": the conversation with the business's assistant. The greeting, the turns (the
// customer's on the right, the assistant's on the left with its quick replies cut off), a
// typing bubble while an answer is awaited, and the proposal card with the details form; under
// it the quick replies of the assistant's last turn and the message input. One message at a
// time; the conversation lives only as long as the page.

#include "booking/bookingclient.h"

#include <QFrame>

#include <optional>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vorna::booking {

class DetailsForm;
class FlowRow;

inline constexpr int kMaxMessageLength = 1000;
inline constexpr int kMaxTurnsSent = 30;

class ChatPanel : public QFrame {
    Q_OBJECT

public:
    ChatPanel(const BookingClient &client, const QString &slug, const QString &businessName, QWidget *parent = nullptr);

    // Sends a message as the customer (typed or a quick reply): trimmed and cut to 1000
    // characters; nothing happens when it is empty or an answer is still awaited.
    void sendMessage(const QString &text);

    QList<ChatTurn> turns() const { return m_turns; }
    bool isAwaiting() const { return m_awaiting; }
    const std::optional<Proposal> &proposal() const { return m_proposal; }

    QLineEdit *input() const { return m_input; }
    QPushButton *sendButton() const { return m_send; }
    QList<QPushButton *> quickReplies() const { return m_quick; }
    DetailsForm *proposalForm() const { return m_proposalForm; }
    QScrollArea *conversation() const { return m_scroll; }

signals:
    void booked(const vorna::booking::BookingResult &result);

private:
    void answered(const QList<ChatTurn> &sent, const BookingAnswer &answer);
    void renderTurns();
    void renderProposal();
    void renderQuickReplies();
    void refreshSend();
    void scrollToEnd();

    BookingClient m_client;
    QString m_slug;
    QList<ChatTurn> m_turns;
    std::optional<Proposal> m_proposal;
    bool m_awaiting = false;

    QScrollArea *m_scroll;
    QVBoxLayout *m_turnsLayout;
    QWidget *m_typing;
    QVBoxLayout *m_proposalLayout;
    DetailsForm *m_proposalForm = nullptr;
    QWidget *m_quickBox;
    FlowRow *m_quickRow;
    QList<QPushButton *> m_quick;
    QLineEdit *m_input;
    QPushButton *m_send;
    QGraphicsOpacityEffect *m_sendFade;
};

} // namespace vorna::booking
