/*
 * Shows one business's booking page as a stack of two pages: a centred message page and a ready
 * page built the first time a day loads. requestDay asks the service for a day and numbers each
 * request, so dayAnswered applies only the latest one and either shows a failure text or fills the
 * header and the schedule. Bookings from the chat or the booking dialog end in showBooked, which
 * shows the banner and reloads the booked day so the schedule can bring the new appointment into
 * view. Breakpoints decide whether the chat and schedule sit side by side or behind tabs.
 */
#include "booking/bookingpage.h"

#include "booking/bookingdialog.h"
#include "booking/bookingtexts.h"
#include "booking/chatpanel.h"
#include "booking/schedulepanel.h"
#include "domain/businesstime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/icons.h"
#include "ui/elements/logomark.h"
#include "ui/elements/tabbar.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vorna::booking {

BookingPage::BookingPage(const QString &slug, const BookingClient &client, QWidget *parent)
    : QWidget(parent)
    , m_slug(slug)
    , m_client(client)
    , m_stack(new QStackedLayout(this))
    , m_message(new WrapLabel(QStringLiteral("Cargando…"), this))
{
    setObjectName(QStringLiteral("bookingPage"));
    // "Cargando…" and the failure texts stand alone in the middle of the page.
    auto *messagePage = new QWidget(this);
    auto *messageLayout = new QVBoxLayout(messagePage);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    messageLayout->addStretch(1);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setProperty(theme::kTextStyle, QStringLiteral("cardTitle"));
    a11y::setRole(m_message, QAccessible::StatusBar);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(1);
    m_stack->addWidget(messagePage);
    // An empty day leaves "&dia" out of the request.
    requestDay(QString());
}

QString BookingPage::notFoundText()
{
    return QStringLiteral("Esta página de reservas no existe o está apagada.");
}

QString BookingPage::loadFailedText()
{
    return QStringLiteral("No pudimos cargar la agenda. Revisa tu conexión y recarga.");
}

void BookingPage::requestDay(const QString &day)
{
    // m_pendingDays counts requests still out, stale ones included, since every answer decrements
    // it.
    ++m_pendingDays;
    // Each request takes a fresh ticket: if day 1 and then day 2 are asked and the first answer
    // comes last, its ticket 1 no longer matches 2 and it is ignored.
    const quint64 ticket = ++m_dayTicket;
    // Before the ready page is built there is no schedule to tell.
    if (m_schedule && !day.isEmpty())
        m_schedule->setAskedDay(day);
    m_client.send(this, dayPath(m_slug, day), std::nullopt, [this, ticket](const BookingAnswer &answer) {
        --m_pendingDays;
        dayAnswered(ticket, answer);
    });
}

void BookingPage::dayAnswered(quint64 ticket, const BookingAnswer &answer)
{
    // A stale answer is dropped without touching the state or the message.
    if (ticket != m_dayTicket)
        return;
    if (!answer.ok) {
        // Only the "not_found" code gives the not-found text; other codes and requests with no
        // reply give the load failure.
        if (answer.error == QStringLiteral("not_found"))
            showMessage(State::NotFound, notFoundText());
        else
            showMessage(State::Failed, loadFailedText());
        return;
    }
    std::optional<ShopDay> day = readShopDay(answer.result);
    if (!day) {
        showMessage(State::Failed, loadFailedText());
        return;
    }
    m_day = std::move(day);
    // The ready page is built only once; later days reuse its widgets.
    if (!m_ready)
        buildReady(*m_day);
    m_title->setText(m_day->name);
    m_address->setText(m_day->address);
    m_address->setVisible(!m_day->address.isEmpty());
    m_schedule->showDay(*m_day);
    // A pending booking is brought into view only when the loaded day is its own day, and is then
    // forgotten; otherwise it waits for a later load.
    if (m_booked && dayKeyOf(*m_booked) == m_day->day) {
        m_schedule->bringIntoView(*m_booked);
        m_booked.reset();
    }
    m_state = State::Ready;
    // A failure after the page was ready leaves m_ready in the stack, and this switches back to
    // it.
    m_stack->setCurrentWidget(m_ready);
}

void BookingPage::showMessage(State state, const QString &text)
{
    m_state = state;
    m_message->setText(text);
    // The message label sits on the message page, so its parent is the page to show.
    m_stack->setCurrentWidget(m_message->parentWidget());
}

void BookingPage::buildReady(const ShopDay &day)
{
    m_ready = new QWidget(this);
    m_ready->setObjectName(QStringLiteral("bookingReady"));
    auto *layout = new QVBoxLayout(m_ready);
    layout->setSpacing(16);

    // The header: the product's mark, the business's name and its address.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new LogoMark(36, QString(), m_ready), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new WrapLabel(QString(), m_ready);
    m_title->setProperty(theme::kTextStyle, QStringLiteral("heading"));
    a11y::setRole(m_title, QAccessible::Heading);
    m_address = new WrapLabel(QString(), m_ready);
    m_address->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_address->setProperty(theme::kTone, QStringLiteral("muted"));
    titles->addWidget(m_title);
    titles->addWidget(m_address);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    // The banner after a booking, closed with its "✕".
    m_banner = new QFrame(m_ready);
    m_banner->setObjectName(QStringLiteral("statusLine"));
    m_banner->setProperty(theme::kTone, QStringLiteral("primary"));
    a11y::setRole(m_banner, QAccessible::StatusBar);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(14, 10, 8, 10);
    bannerRow->setSpacing(10);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setTextFormat(Qt::RichText);
    m_bannerText->setWordWrap(true);
    m_bannerText->setProperty(theme::kTone, QStringLiteral("primary"));
    bannerRow->addWidget(m_bannerText, 1, Qt::AlignVCenter);
    auto *close = new QPushButton(m_banner);
    close->setObjectName(QStringLiteral("iconButton"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setFixedSize(36, 36);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(buttonIcon(icons::close(), theme::color(theme::ColorRole::Foreground), 18));
    close->setIconSize(QSize(18, 18));
    bannerRow->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QPushButton::clicked, m_banner, &QWidget::hide);
    m_banner->hide();
    layout->addWidget(m_banner);

    // The two panels: tabs on narrow windows, side by side on wide ones.
    m_tabs = new TabBar(QStringLiteral("Vistas"), m_ready);
    m_tabs->addTab(QStringLiteral("Chat"));
    m_tabs->addTab(QStringLiteral("Horario"));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);
    m_body = new QWidget(m_ready);
    m_panels = new QHBoxLayout(m_body);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->setSpacing(16);
    m_chat = new ChatPanel(m_client, m_slug, day.name, m_body);
    m_schedule = new SchedulePanel(m_body);
    // Stretch 2 against 3 gives the chat two fifths of a wide row.
    m_panels->addWidget(m_chat, 2);
    m_panels->addWidget(m_schedule, 3);
    layout->addWidget(m_body, 1);

    auto *footer = theme::makeLabel(QStringLiteral("Reservas con Vorna · Zorbatek"), "caption", m_ready, "muted");
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    m_stack->addWidget(m_ready);

    connect(m_tabs, &TabBar::currentChanged, this, &BookingPage::chooseTab);
    connect(m_chat, &ChatPanel::booked, this, &BookingPage::showBooked);
    connect(m_schedule, &SchedulePanel::dayRequested, this, &BookingPage::requestDay);
    connect(m_schedule, &SchedulePanel::cellChosen, this, [this](int barber, Instant start) {
        // The index comes from the panel; one outside the current day's barbers, or a choice
        // before any day has loaded, is ignored.
        if (!m_day || barber < 0 || barber >= m_day->barbers.size())
            return;
        openBookingDialog(this, m_client, m_slug, *m_day, m_day->barbers[barber], start,
                          [page = QPointer<BookingPage>(this)](const BookingResult &result) {
                              if (page)
                                  page->showBooked(result);
                          });
    });
    Breakpoints::follow(this, [this](WidthClass c) { applyWidth(isWide(c)); });
}

void BookingPage::applyWidth(bool wide)
{
    m_wide = wide;
    // Wide windows take the Medium padding and narrow ones the Phone padding; the bottom stays 12
    // either way.
    const int pad = screenPadding(wide ? WidthClass::Medium : WidthClass::Phone);
    m_ready->layout()->setContentsMargins(pad, pad, pad, 12);
    m_tabs->setVisible(!wide);
    // Reapplying the current tab shows both panels when going wide and only the chosen one when
    // going narrow.
    chooseTab(m_tabs->currentIndex());
}

void BookingPage::chooseTab(int index)
{
    // Index 0 is the chat and 1 the schedule; when wide, both show whatever the tab.
    m_chat->setVisible(m_wide || index == 0);
    m_schedule->setVisible(m_wide || index == 1);
}

void BookingPage::showBooked(const BookingResult &result)
{
    const QString line = bookedLine(result.startsAt, result.resourceName, result.description, result.totalCents);
    // The line is HTML-escaped because the label shows rich text, so a name with "<" or "&" shows
    // as typed.
    m_bannerText->setText(QStringLiteral("<b>¡Cita apartada!</b> ") + line.toHtmlEscaped());
    m_banner->setAccessibleName(QStringLiteral("¡Cita apartada! ") + line);
    m_banner->show();
    // The accessible name changed, and this event lets assistive tools announce the banner.
    QAccessibleEvent event(m_banner, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    // Remembered so that dayAnswered can bring it into view once the booked day arrives.
    m_booked = result.startsAt;
    requestDay(dayKeyOf(result.startsAt));
}

} // namespace vorna::booking
