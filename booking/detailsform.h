#pragma once
// The customer's details that close every booking, from the schedule or from the chat: name,
// cédula and celular, all required, and "Apartar cita". The texts go to the service as typed
// (it checks them); a refusal or failure shows in the alert line above the inputs, a booking
// is passed up.

#include "booking/bookingclient.h"
#include "ui/elements/form.h"

#include <functional>

namespace vorna {
class Field;
class FormError;
class SubmitButton;
} // namespace vorna

namespace vorna::booking {

class DetailsForm : public Form {
    Q_OBJECT

public:
    // `target` is read when the form is sent: the slot, services and details of that moment.
    DetailsForm(const BookingClient &client, const QString &slug, std::function<BookingTarget()> target,
                QWidget *parent = nullptr);

    Field *nameField() const { return m_name; }
    Field *cedulaField() const { return m_cedula; }
    Field *phoneField() const { return m_phone; }
    SubmitButton *submitButton() const { return m_submit; }
    FormError *alert() const { return m_alert; }
    bool isSending() const { return m_sending; }

signals:
    void booked(const vorna::booking::BookingResult &result);

private:
    void send();
    void answered(const BookingAnswer &answer);

    BookingClient m_client;
    QString m_slug;
    std::function<BookingTarget()> m_target;
    FormError *m_alert;
    Field *m_name;
    Field *m_cedula;
    Field *m_phone;
    SubmitButton *m_submit;
    bool m_sending = false;
};

} // namespace vorna::booking
