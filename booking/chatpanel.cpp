/*
 * Runs the customer's side of the assistant chat. sendMessage appends the customer's turn, keeps
 * the last 30 turns, sets the awaiting flag and posts that window. answered rebuilds the turns
 * from the same copy plus one assistant turn. The views are redrawn from state: renderTurns draws
 * the bubbles, renderProposal the card with its DetailsForm, and renderQuickReplies the chips of
 * the last assistant turn. The awaiting flag blocks sending, so one request is open at a time.
 */
#include "booking/chatpanel.h"

#include "booking/assistantreply.h"
#include "booking/bookingtexts.h"
#include "booking/detailsform.h"
#include "booking/flowrow.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vorna::booking {

namespace {

enum class Side { Customer, Assistant };

// The conversation's content takes the height its bubbles need at its real width. A layout's
// own minimum would measure every wrapping text at its narrowest and leave the scroll area
// far taller than what it shows.
class ConversationContent : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// One speech bubble: the customer's at the right in the primary colour, the assistant's at the
// left; line breaks are kept.
QWidget *bubble(const QString &text, Side side, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *frame = new QFrame(row);
    // The bubble property, user or model, lets the style sheet tell customer and assistant bubbles
    // apart.
    frame->setProperty("bubble", side == Side::Customer ? QStringLiteral("user") : QStringLiteral("model"));
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(14, 10, 14, 10);
    auto *label = new WrapLabel(text, frame);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(label);
    // A bubble takes at most about four fifths of the conversation's width.
    if (side == Side::Customer) {
        layout->addStretch(1);
        layout->addWidget(frame, 4);
    } else {
        layout->addWidget(frame, 4);
        layout->addStretch(1);
    }
    // Maximum lets a short message shrink to its text instead of filling its four-fifths share;
    // the stretch takes the rest.
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return row;
}

} // namespace

ChatPanel::ChatPanel(const BookingClient &client, const QString &slug, const QString &businessName, QWidget *parent)
    : QFrame(parent)
    , m_client(client)
    , m_slug(slug)
    , m_scroll(new QScrollArea(this))
    , m_turnsLayout(new QVBoxLayout)
    , m_proposalLayout(new QVBoxLayout)
    , m_quickBox(new QWidget(this))
    , m_input(new QLineEdit(this))
    , m_send(new QPushButton(QStringLiteral("Enviar"), this))
{
    setObjectName(QStringLiteral("chatPanel"));
    setProperty("card", true);
    a11y::setRole(this, QAccessible::Section);
    setAccessibleName(QStringLiteral("Chat"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 16);
    outer->setSpacing(12);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setObjectName(QStringLiteral("chatConversation"));
    auto *content = new ConversationContent;
    content->setObjectName(QStringLiteral("chatContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(10);
    column->addWidget(bubble(greeting(businessName), Side::Assistant, content));
    m_turnsLayout->setSpacing(10);
    column->addLayout(m_turnsLayout);
    // The typing bubble sits between the turns and the proposal card. renderTurns shows it only
    // while m_awaiting is set.
    m_typing = bubble(QStringLiteral("Escribiendo…"), Side::Assistant, content);
    m_typing->hide();
    column->addWidget(m_typing);
    column->addLayout(m_proposalLayout);
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    // Whatever grows the conversation keeps its end in view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { m_scroll->verticalScrollBar()->setValue(max); });

    m_quickRow = new FlowRow(8, m_quickBox);
    m_quickBox->setContentsMargins(16, 0, 16, 0);
    m_quickBox->hide();
    outer->addWidget(m_quickBox);

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(16, 0, 16, 0);
    inputRow->setSpacing(8);
    m_input->setAccessibleName(QStringLiteral("Mensaje"));
    m_input->setPlaceholderText(QStringLiteral("Quiero un corte el sábado en la mañana"));
    m_input->setMaxLength(kMaxMessageLength);
    m_input->setMinimumHeight(48);
    m_send->setProperty(theme::kVariant, QStringLiteral("primary"));
    m_send->setMinimumHeight(48);
    m_send->setCursor(Qt::PointingHandCursor);
    m_sendFade = new QGraphicsOpacityEffect(m_send);
    m_send->setGraphicsEffect(m_sendFade);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_send);
    outer->addLayout(inputRow);

    connect(m_input, &QLineEdit::textChanged, this, &ChatPanel::refreshSend);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { sendMessage(m_input->text()); });
    connect(m_send, &QPushButton::clicked, this, [this] { sendMessage(m_input->text()); });
    refreshSend();
}

void ChatPanel::sendMessage(const QString &text)
{
    // The text is trimmed first, then cut, so a text longer than 1000 characters keeps only its
    // first 1000.
    const QString message = text.trimmed().left(kMaxMessageLength);
    // While an answer is awaited, Enter and the quick-reply chips do nothing here, even though the
    // button is the only control that gets disabled.
    if (message.isEmpty() || m_awaiting)
        return;
    // Works on a copy so the turns handed to the callback are exactly the window that was posted.
    QList<ChatTurn> sent = m_turns;
    sent.append({QStringLiteral("user"), message});
    // Example: with 30 turns kept, a new message makes 31, and mid(1) drops the oldest, so the
    // service and the panel both hold the last 30.
    if (sent.size() > kMaxTurnsSent)
        sent = sent.mid(sent.size() - kMaxTurnsSent);
    m_turns = sent;
    m_input->clear();
    m_awaiting = true;
    renderTurns();
    // The sent copy is captured by value. answered builds on it, not on m_turns, so the reply
    // always extends the history the service saw.
    m_client.send(this, kChatPath, chatBody(m_slug, sent),
                  [this, sent](const BookingAnswer &answer) { answered(sent, answer); });
}

void ChatPanel::answered(const QList<ChatTurn> &sent, const BookingAnswer &answer)
{
    QList<ChatTurn> turns = sent;
    bool newProposal = false;
    // A missing key gives an undefined value that isString rejects, so an ok reply without text
    // goes to the refusal branch.
    const QJsonValue text = answer.result.value(QLatin1String("text"));
    if (answer.ok && text.isString()) {
        turns.append({QStringLiteral("model"), text.toString()});
        // A reply without a readable proposal keeps any earlier card; only a new proposal replaces
        // and redraws it.
        if (std::optional<Proposal> proposal = readProposal(answer.result.value(QLatin1String("proposal")))) {
            m_proposal = std::move(proposal);
            newProposal = true;
        }
    } else if (answer.ok) {
        // An answer without text is a refusal; its reason says why.
        const QJsonValue reason = answer.result.value(QLatin1String("reason"));
        turns.append({QStringLiteral("model"),
                      failureMessage(reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt)});
    } else {
        // A failed request also shows as an assistant turn. An unknown or absent error code
        // becomes the lost-connection sentence.
        turns.append({QStringLiteral("model"), failureMessage(answer.error)});
    }
    m_turns = turns;
    m_awaiting = false;
    // The card is drawn first. renderTurns then redraws the bubbles and chips, and while a
    // proposal is present it offers no chips.
    if (newProposal)
        renderProposal();
    renderTurns();
}

void ChatPanel::renderTurns()
{
    // Old rows are hidden at once so they leave the view now, and deleted through the event loop
    // rather than mid-handling. The layout items are freed directly.
    while (QLayoutItem *item = m_turnsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *content = m_scroll->widget();
    for (const ChatTurn &turn : m_turns) {
        const bool customer = turn.role == QLatin1String("user");
        // Assistant text goes through parseAssistantReply so only its body is shown; its options
        // become chips instead.
        const QString shown = customer ? turn.text : parseAssistantReply(turn.text).body;
        QWidget *row = bubble(shown, customer ? Side::Customer : Side::Assistant, content);
        m_turnsLayout->addWidget(row);
        // Shown at once rather than on the layout's next pass, so the conversation never lags
        // behind the turns it holds.
        row->show();
    }
    m_typing->setVisible(m_awaiting);
    renderQuickReplies();
    refreshSend();
    scrollToEnd();
}

void ChatPanel::renderProposal()
{
    while (QLayoutItem *item = m_proposalLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The form pointer is cleared together with the card, so proposalForm() is null whenever no
    // proposal is shown.
    m_proposalForm = nullptr;
    if (!m_proposal) {
        scrollToEnd();
        return;
    }
    const Proposal &p = *m_proposal;
    auto *card = new QFrame(m_scroll->widget());
    card->setObjectName(QStringLiteral("proposalCard"));
    card->setProperty("card", true);
    card->setProperty(theme::kTone, QStringLiteral("accent"));
    a11y::setRole(card, QAccessible::Grouping);
    card->setAccessibleName(p.description);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *description = new WrapLabel(p.description, card);
    description->setProperty(theme::kTextStyle, QStringLiteral("strong"));
    layout->addWidget(description);
    auto *line = new WrapLabel(proposalLine(p.startsAt, p.resourceName, p.minutes, p.totalCents), card);
    line->setProperty(theme::kTextStyle, QStringLiteral("small"));
    layout->addWidget(line);
    layout->addSpacing(8);
    // The target is copied into the lambda when the card is drawn, so the form books exactly the
    // proposal on its card.
    m_proposalForm = new DetailsForm(m_client, m_slug, [target = p.target()] { return target; }, card);
    layout->addWidget(m_proposalForm);
    // The card is deleted with deleteLater, so the form whose signal runs this handler outlives
    // it. A closing assistant turn is appended and the result is passed up.
    connect(m_proposalForm, &DetailsForm::booked, this, [this](const BookingResult &result) {
        m_proposal.reset();
        renderProposal();
        m_turns.append({QStringLiteral("model"), bookedTurnText()});
        renderTurns();
        emit booked(result);
    });
    m_proposalLayout->addWidget(card);
    card->show();
    renderQuickReplies();
    scrollToEnd();
}

void ChatPanel::renderQuickReplies()
{
    // The chip widgets are tracked in m_quick and removed from there. FlowRow's layout items are
    // freed separately, since taking them out does not delete the widgets.
    for (QPushButton *button : m_quick) {
        button->hide();
        button->deleteLater();
    }
    m_quick.clear();
    while (QLayoutItem *item = m_quickRow->takeAt(0))
        delete item;
    QStringList options;
    // Chips appear only when no proposal is pending and the last turn is the assistant's. While
    // the customer's turn awaits its answer, none show.
    if (!m_proposal && !m_turns.isEmpty() && m_turns.last().role == QLatin1String("model"))
        options = parseAssistantReply(m_turns.last().text).options;
    for (const QString &option : options) {
        auto *button = new QPushButton(option, m_quickBox);
        button->setProperty(theme::kVariant, QStringLiteral("chip"));
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, option] { sendMessage(option); });
        m_quickRow->addWidget(button);
        button->show();
        m_quick.append(button);
    }
    m_quickBox->setVisible(!options.isEmpty());
}

void ChatPanel::refreshSend()
{
    // The button is disabled while awaiting or while the trimmed input is empty, so spaces alone
    // cannot be sent.
    const bool enabled = !m_awaiting && !m_input->text().trimmed().isEmpty();
    m_send->setEnabled(enabled);
    // A filled button looks the same disabled; it fades instead, as pending buttons do.
    m_sendFade->setOpacity(enabled ? 1.0 : 0.55);
}

void ChatPanel::scrollToEnd()
{
    // The scroll is deferred with a zero timer so it runs after the layout has grown the scroll
    // range for the new content.
    QTimer::singleShot(0, this, [this] { m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum()); });
}

} // namespace vorna::booking
