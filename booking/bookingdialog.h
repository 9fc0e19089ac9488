#pragma once
// "Apartar cita": the modal dialog a free cell of the schedule opens, for one barber and one row
// start. The customer ticks the services wanted (kept in ticking order), may write details, and
// sees either that the choice does not fit at that time or its total and the details form.

#include "booking/bookingclient.h"
#include "booking/schedule.h"

#include <QWidget>

class QLabel;

namespace vorna {
class CheckBox;
class ModalDialog;
class TextArea;
} // namespace vorna

namespace vorna::booking {

class DetailsForm;

class BookingDialogContent : public QWidget {
    Q_OBJECT

public:
    BookingDialogContent(const BookingClient &client, const QString &slug, const ShopDay &day,
                         const BarberDay &barber, Instant start, QWidget *parent = nullptr);

    QStringList selection() const { return m_selection; }
    QList<CheckBox *> serviceBoxes() const { return m_boxes; }
    TextArea *detailsBox() const { return m_details; }
    // Present only while the ticked services fit.
    DetailsForm *detailsForm() const { return m_form; }

    // The height comes from heightForWidth at the real width: a minimum measured with every
    // wrapping text at its narrowest would stretch the dialog's scrolling content with gaps.
    QSize minimumSizeHint() const override;

signals:
    void booked(const vorna::booking::BookingResult &result);

private:
    void toggled(const QString &id, bool on);
    void refresh();

    BookingClient m_client;
    QString m_slug;
    ShopDay m_day;
    BarberDay m_barber;
    Instant m_start;
    QStringList m_selection;
    QList<CheckBox *> m_boxes;
    TextArea *m_details;
    QLabel *m_noFit;
    QLabel *m_total;
    DetailsForm *m_form = nullptr;
};

// Opens the dialog over `window` (any widget of it); it deletes itself when closed. A booking
// closes it and is passed to `onBooked`.
ModalDialog *openBookingDialog(QWidget *window, const BookingClient &client, const QString &slug, const ShopDay &day,
                               const BarberDay &barber, Instant start,
                               std::function<void(const BookingResult &)> onBooked);

} // namespace vorna::booking
