/*
 * Collects the name, cédula and phone for one booking and posts them with the target read at send
 * time. On submit, empty fields are marked and the first one gets focus. Otherwise the button goes
 * pending and the booking path is called. The reply either emits booked with the parsed result or
 * puts a failure or refusal message in the alert line.
 */
#include "booking/detailsform.h"

#include "booking/bookingtexts.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vorna::booking {

namespace {

// Length caps set on the inputs: 60 characters for the name, 20 for the cédula and the phone.
constexpr int kNameLength = 60;
constexpr int kIdLength = 20;

QString requiredMessage()
{
    return QStringLiteral("Completa este campo.");
}

} // namespace

DetailsForm::DetailsForm(const BookingClient &client, const QString &slug, std::function<BookingTarget()> target,
                         QWidget *parent)
    : Form(parent)
    , m_client(client)
    , m_slug(slug)
    , m_target(std::move(target))
    , m_alert(new FormError(QString(), this))
    , m_name(new Field(QStringLiteral("name"), QStringLiteral("Nombre"), this))
    , m_cedula(new Field(QStringLiteral("cedula"), QStringLiteral("Cédula"), this))
    , m_phone(new Field(QStringLiteral("phone"), QStringLiteral("Celular"), this))
    , m_submit(new SubmitButton(QStringLiteral("Apartar cita"), QStringLiteral("Apartando…"), ButtonVariant::Primary, this))
{
    setObjectName(QStringLiteral("customerDetails"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_name->setPlaceholder(QStringLiteral("Nombre"));
    m_name->input()->setMaxLength(kNameLength);
    m_cedula->setPlaceholder(QStringLiteral("Cédula (8-123-4567)"));
    m_cedula->input()->setMaxLength(kIdLength);
    m_cedula->input()->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    m_phone->setType(FieldType::Phone);
    m_phone->setPlaceholder(QStringLiteral("Celular (6123-4567)"));
    m_phone->input()->setMaxLength(kIdLength);

    layout->addWidget(m_alert);
    for (Field *field : {m_name, m_cedula, m_phone}) {
        layout->addWidget(field);
        // Editing a field clears its own error, so the required message goes away as soon as the
        // customer types.
        connect(field->input(), &QLineEdit::textEdited, field, [field] { field->setError(QString()); });
    }
    auto *note = new WrapLabel(QStringLiteral("Tus datos solo los ve el negocio para tu cita."), this);
    note->setProperty(theme::kTextStyle, QStringLiteral("small"));
    note->setProperty(theme::kTone, QStringLiteral("muted"));
    layout->addWidget(note);
    layout->addWidget(m_submit);
    m_submit->setPending(false);

    connect(this, &Form::submitted, this, [this] { send(); });
}

void DetailsForm::send()
{
    if (m_sending)
        return;
    // All three are required: an empty one keeps the form from going out.
    Field *firstEmpty = nullptr;
    // Every empty field is marked, not only the first, so all gaps show at once. Focus goes to the
    // first one in name, cédula, phone order.
    for (Field *field : {m_name, m_cedula, m_phone}) {
        if (field->text().isEmpty()) {
            field->setError(requiredMessage());
            if (!firstEmpty)
                firstEmpty = field;
        }
    }
    if (firstEmpty) {
        firstEmpty->input()->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_sending = true;
    m_submit->setPending(true);
    const CustomerDetails customer{m_name->text(), m_cedula->text(), m_phone->text()};
    // m_target is called here, so the booking uses whatever the target reports at this moment.
    m_client.send(this, kBookingPath, bookingBody(m_slug, m_target(), customer),
                  [this](const BookingAnswer &answer) { answered(answer); });
}

void DetailsForm::answered(const BookingAnswer &answer)
{
    // The pending state ends on every reply, so the form can be sent again after any outcome.
    m_sending = false;
    m_submit->setPending(false);
    if (!answer.ok) {
        m_alert->setMessage(failureMessage(answer.error));
        return;
    }
    // An ok answer that readBookingResult cannot read is a refusal. If its reason field is absent
    // or unknown, it still yields the invalid message.
    if (std::optional<BookingResult> result = readBookingResult(answer.result)) {
        m_alert->setMessage(QString());
        emit booked(*result);
        return;
    }
    m_alert->setMessage(refusalMessage(answer.result.value(QLatin1String("reason")).toString()));
}

} // namespace vorna::booking
