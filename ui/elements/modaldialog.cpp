#include "ui/elements/modaldialog.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/icons.h"
#include "ui/elements/scrollcontent.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

namespace {
constexpr int kMaxCardWidth = 520;
constexpr int kMargin = 16;
constexpr int kBackdropAlpha = 45; // percent of the foreground colour over the window
} // namespace

ModalDialog::ModalDialog(const QString &title, QWidget *window)
    : QWidget(window->window())
    , m_card(new QFrame(this))
    , m_title(new WrapLabel(title, m_card))
    , m_subtitle(new WrapLabel(QString(), m_card))
    , m_close(new QPushButton(m_card))
    , m_body(new QVBoxLayout)
{
    a11y::setRole(this, QAccessible::Dialog);
    setAccessibleName(title);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    m_card->setProperty("card", true);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    auto *layout = new QVBoxLayout(m_card);
    // The content sits 4 px inside the scrolling area, so that the focus ring of a control at its
    // edge is not cut off; the card's own margins are that much smaller.
    layout->setContentsMargins(20, 20, 16, 20);
    layout->setSpacing(16);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->setContentsMargins(4, 0, 4, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title->setProperty(theme::kTextStyle, QStringLiteral("cardTitle"));
    a11y::setRole(m_title, QAccessible::Heading);
    m_subtitle->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_subtitle->setProperty(theme::kTone, QStringLiteral("muted"));
    m_subtitle->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);

    m_close->setObjectName(QStringLiteral("iconButton"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedSize(40, 40);
    m_close->setIcon(buttonIcon(icons::close(), theme::color(theme::ColorRole::Foreground), 20));
    m_close->setIconSize(QSize(20, 20));
    m_close->setProperty("focusRadius", 10);
    head->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(head);

    // The content scrolls inside the card when the window is too short for all of it (a long
    // list of services on a phone); the heading and the close button stay in view.
    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("dialogBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new ScrollContent(m_scroll);
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setLayout(m_body);
    m_body->setContentsMargins(4, 4, 4, 4);
    m_body->setSpacing(12);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
    // Content that grows or shrinks while the dialog is open (a form that appears once a choice
    // is made) resizes the card with it.
    content->installEventFilter(this);

    connect(m_close, &QPushButton::clicked, this, &ModalDialog::close);
    parentWidget()->installEventFilter(this);
    hide();
}

void ModalDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString ModalDialog::title() const
{
    return m_title->text();
}

void ModalDialog::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ModalDialog::setDialogName(const QString &name)
{
    setAccessibleName(name);
}

void ModalDialog::open()
{
    if (!isVisible())
        m_opener = QApplication::focusWidget();
    place();
    show();
    raise();
    const QList<QWidget *> controls = focusables();
    QWidget *first = controls.size() > 1 ? controls.at(1) : m_close;
    first->setFocus(Qt::TabFocusReason);
}

void ModalDialog::close()
{
    if (!isVisible())
        return;
    hide();
    if (m_opener && m_opener->isVisible())
        m_opener->setFocus(Qt::OtherFocusReason);
    emit closed();
}

QList<QWidget *> ModalDialog::focusables() const
{
    // The card's controls in Tab order, starting from the close button.
    QList<QWidget *> list;
    QWidget *w = m_close;
    do {
        if (m_card->isAncestorOf(w) && w->isVisibleTo(m_card) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            list.append(w);
        w = w->nextInFocusChain();
    } while (w && w != m_close);
    return list;
}

bool ModalDialog::focusNextPrevChild(bool next)
{
    const QList<QWidget *> controls = focusables();
    if (controls.isEmpty())
        return true;
    qsizetype at = controls.indexOf(QApplication::focusWidget());
    if (at < 0)
        at = next ? controls.size() - 1 : 0;
    const qsizetype to = (at + (next ? 1 : -1) + controls.size()) % controls.size();
    controls.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void ModalDialog::place()
{
    setGeometry(parentWidget()->rect());
    const int available = width() - 2 * kMargin;
    const int cardWidth = qMin(kMaxCardWidth, available);
    // The card is as tall as its heading plus all of its content, or the window less its
    // margins when that is shorter (the content then scrolls).
    // The layout's margins inside the card's border (the frame's own contents margins).
    const QMargins margins = m_card->layout()->contentsMargins() + m_card->contentsMargins();
    const int innerWidth = cardWidth - margins.left() - margins.right();
    QWidget *content = m_scroll->widget();
    int contentHeight = content->layout()->hasHeightForWidth() ? content->layout()->totalHeightForWidth(innerWidth)
                                                                : content->layout()->totalSizeHint().height();
    const int headHeight = m_card->layout()->itemAt(0)->layout()->hasHeightForWidth()
                               ? m_card->layout()->itemAt(0)->layout()->totalHeightForWidth(innerWidth)
                               : m_card->layout()->itemAt(0)->sizeHint().height();
    int cardHeight = margins.top() + headHeight + m_card->layout()->spacing() + contentHeight + margins.bottom();
    cardHeight = qMin(cardHeight, height() - 2 * kMargin);
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

void ModalDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor shade = theme::color(theme::ColorRole::Foreground);
    shade.setAlphaF(kBackdropAlpha / 100.0);
    p.fillRect(rect(), shade);
}

} // namespace vorna
