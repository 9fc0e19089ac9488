/*
 * Builds the content of the booking dialog and opens it. The constructor makes one checkbox per
 * service of the day, whose toggles feed m_selection through toggled; refresh then sums the ticked
 * services and decides whether the no-fit message or the total and the DetailsForm show.
 * DetailsForm builds its BookingTarget through a callback that reads the selection and details at
 * the moment it is called, and its booked signal is forwarded up to openBookingDialog, which
 * closes the dialog before calling back.
 */
#include "booking/bookingdialog.h"

#include "booking/bookingtexts.h"
#include "booking/detailsform.h"
#include "domain/businesstime.h"
#include "domain/identity.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/textarea.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vorna::booking {

namespace {

constexpr int kDetailsLength = 300;

} // namespace

BookingDialogContent::BookingDialogContent(const BookingClient &client, const QString &slug, const ShopDay &day,
                                           const BarberDay &barber, Instant start, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
    , m_slug(slug)
    , m_day(day)
    , m_barber(barber)
    , m_start(start)
    , m_details(new TextArea(QStringLiteral("details"), QStringLiteral("Detalles"), kDetailsLength, 3, this))
    , m_noFit(new WrapLabel(QString(), this))
    , m_total(new WrapLabel(QString(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(theme::makeLabel(QStringLiteral("¿Qué te vas a hacer?"), "label", this));
    auto *services = new QVBoxLayout;
    services->setSpacing(0);
    for (const ServiceItem &service : day.services) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *box = new CheckBox(service.name, this);
        auto *price = theme::makeLabel(
            QStringLiteral("%1 · %2").arg(durationLabel(int(service.minutes)), formatMoney(service.priceCents)), "small",
            this, "muted");
        price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(box, 1);
        row->addWidget(price, 0);
        services->addLayout(row);
        m_boxes.append(box);
        // Each box reports its own service's id, copied into the lambda.
        connect(box, &QAbstractButton::toggled, this, [this, id = service.id](bool on) { toggled(id, on); });
    }
    layout->addLayout(services);

    m_details->setPlaceholder(QStringLiteral("Detalles (opcional): solo tijera, bajito a los lados…"));
    layout->addWidget(m_details);

    m_noFit->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
    m_noFit->setProperty(theme::kTone, QStringLiteral("danger"));
    m_total->setProperty(theme::kTextStyle, QStringLiteral("strong"));
    layout->addWidget(m_noFit);
    layout->addWidget(m_total);

    m_form = new DetailsForm(
        m_client, m_slug,
        [this] { return BookingTarget{m_barber.id, m_start.toIsoString(), m_selection, m_details->text()}; }, this);
    layout->addWidget(m_form);
    connect(m_form, &DetailsForm::booked, this, &BookingDialogContent::booked);
    // Run last because refresh touches m_form; with nothing ticked it hides the message, the total
    // and the form.
    refresh();
}

QSize BookingDialogContent::minimumSizeHint() const
{
    return {layout()->totalMinimumSize().width(), 0};
}

void BookingDialogContent::toggled(const QString &id, bool on)
{
    // Removing before appending keeps each id once and puts a re-ticked service last: ticking A,
    // then B, unticking A and ticking A again gives [B, A].
    m_selection.removeAll(id);
    if (on)
        m_selection.append(id);
    refresh();
}

void BookingDialogContent::refresh()
{
    qint64 minutes = 0;
    qint64 cents = 0;
    // The sums walk the day's service list, not the selection, so ids not in the day add nothing;
    // ticking a 30 and a 45 minute service checks 75 minutes against the barber from m_start.
    for (const ServiceItem &service : m_day.services) {
        if (m_selection.contains(service.id)) {
            minutes += service.minutes;
            cents += service.priceCents;
        }
    }
    const bool chosen = !m_selection.isEmpty();
    // With nothing ticked neither line shows, since fits is false and the no-fit text also needs a
    // choice.
    const bool fits = chosen && fitsAt(m_barber, m_start, minutes, m_day.now);
    m_noFit->setText(chosen && !fits ? doesNotFitMessage(int(minutes)) : QString());
    m_noFit->setVisible(chosen && !fits);
    m_total->setText(fits ? totalLine(int(minutes), cents) : QString());
    m_total->setVisible(fits);
    // The form stays in place while hidden, so what was typed in it survives a change of mind.
    m_form->setVisible(fits);
}

ModalDialog *openBookingDialog(QWidget *window, const BookingClient &client, const QString &slug, const ShopDay &day,
                               const BarberDay &barber, Instant start,
                               std::function<void(const BookingResult &)> onBooked)
{
    auto *dialog = new ModalDialog(QStringLiteral("%1 con %2").arg(timeLabel(start), barber.name), window);
    dialog->setDialogName(QStringLiteral("Apartar cita"));
    dialog->setSubtitle(capitalized(dayLabel(day.day)));
    auto *content = new BookingDialogContent(client, slug, day, barber, start);
    dialog->body()->addWidget(content);
    // The dialog deletes itself once it reports being closed.
    QObject::connect(dialog, &ModalDialog::closed, dialog, &QObject::deleteLater);
    QObject::connect(content, &BookingDialogContent::booked, dialog,
                     [dialog, onBooked = std::move(onBooked)](const BookingResult &result) {
                         // The dialog is closed before onBooked sees the result.
                         dialog->close();
                         onBooked(result);
                     });
    // Measured with the stylesheet's fonts, so the card opens at the height its content needs.
    dialog->ensurePolished();
    dialog->open();
    return dialog;
}

} // namespace vorna::booking
