#pragma once
// What the owner does on a customer's card: correct the name and notes, and add a note to the
// customer's history about the work done, optionally tied to one of their visits. Each action is
// a blocking function from the submitted fields to a form result; the forms run them on the I/O
// pool.

#include "domain/instant.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QString>

#include <optional>

namespace vorna {

namespace customerfields {
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
inline const QString kNotes = QStringLiteral("notes");
inline const QString kCustomerId = QStringLiteral("customerId");
inline const QString kTitle = QStringLiteral("title");
inline const QString kBody = QStringLiteral("body");
inline const QString kAppointmentId = QStringLiteral("appointmentId");
} // namespace customerfields

struct CustomerDataErrors {
    std::optional<QString> name;
    std::optional<QString> notes;
};
struct CustomerDataValues {
    QString name;
    QString notes;

    static CustomerDataValues fromForm(const FormData &form);
};
struct CustomerDataResult : FormResult<CustomerDataErrors, CustomerDataValues> {
    bool ok = false;
    bool hasValues = false;   // the fields show these values rather than the loaded ones
};

struct CustomerRecordErrors {
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> appointmentId;
};
struct CustomerRecordValues {
    QString title;
    QString body;
    QString appointmentId;

    static CustomerRecordValues fromForm(const FormData &form);
};
struct CustomerRecordResult : FormResult<CustomerRecordErrors, CustomerRecordValues> {
    bool ok = false;
    bool hasValues = false;
};

// Sets the name and notes of customer `id` (a canonical national id). Logged as "updateCustomer".
CustomerDataResult submitCustomerData(const FormData &form, const std::optional<Session> &session);

// Adds a history record to customer `customerId`, tied to `appointmentId` when one is given.
// Logged as "addCustomerRecord".
CustomerRecordResult submitCustomerRecord(const FormData &form, const std::optional<Session> &session, Instant now);

// The first line of a description, cut to 39 characters and "…" when it is longer than 40.
QString shortDescription(const QString &description);

} // namespace vorna
