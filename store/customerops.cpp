#include "customerops.h"

#include "domain/identity.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace vorna {

using cloud::Fields;
using cloud::Value;

namespace {

const QString kCustomers = QStringLiteral("customers");
const QString kPhones = QStringLiteral("phones");
const QString kRecords = QStringLiteral("records");

bool shows(const cloud::Document &doc, const Fields &fields)
{
    return std::all_of(fields.keyValueBegin(), fields.keyValueEnd(),
                       [&doc](const auto &field) { return doc.fields.value(field.first) == field.second; });
}

} // namespace

QList<Customer> listCustomers(cloud::Firestore &db, const QString &uid)
{
    QList<Customer> customers;
    for (const auto &doc : db.runQuery(businessQuery(uid, kCustomers)))
        customers.append(customerFrom(doc));
    QCollator collator{QLocale(QLocale::Spanish)};
    std::stable_sort(customers.begin(), customers.end(), [&collator](const Customer &a, const Customer &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return customers;
}

std::optional<Customer> getCustomer(cloud::Firestore &db, const QString &uid, const QString &nationalIdAsTyped)
{
    const auto id = normalizeNationalId(nationalIdAsTyped);
    if (!id)
        return std::nullopt;
    const auto doc = db.get(paths::document(uid, kCustomers, *id));
    if (!doc)
        return std::nullopt;
    return customerFrom(*doc);
}

CreateCustomerResult createCustomer(cloud::Firestore &db, const QString &uid, const QString &name,
                                    const QString &phoneAsTyped, const QString &nationalIdAsTyped, Instant now)
{
    const auto phone = normalizeMobile(phoneAsTyped);
    if (!phone)
        return {false, Reason::InvalidPhone, {}};
    const auto id = normalizeNationalId(nationalIdAsTyped);
    if (!id)
        return {false, Reason::InvalidNationalId, {}};

    const QString customerPath = paths::document(uid, kCustomers, *id);
    const QString phonePath = paths::document(uid, kPhones, *phone);
    const Fields customer{
        {QStringLiteral("name"), Value::fromString(name)},
        {QStringLiteral("phone"), Value::fromString(*phone)},
        {QStringLiteral("notes"), Value::null()},
        {QStringLiteral("createdAt"), Value::fromInstant(now)},
    };
    const Fields phoneEntry{{QStringLiteral("nationalId"), Value::fromString(*id)}};
    return db.runTransaction([&](cloud::Transaction &tx) -> CreateCustomerResult {
        const auto docs = tx.getAll({customerPath, phonePath});
        // After a lost commit reply, the customer and the phone entry exactly as this call meant
        // to write them are its own result, not someone else's.
        if (tx.followsUnknownOutcome() && docs[0] && docs[1] && shows(*docs[0], customer) && shows(*docs[1], phoneEntry))
            return {true, Reason::None, *id};
        if (docs[0])
            return {false, Reason::NationalIdTaken, {}};
        if (docs[1])
            return {false, Reason::PhoneTaken, {}};
        tx.set(customerPath, customer);
        tx.set(phonePath, phoneEntry);
        return {true, Reason::None, *id};
    });
}

bool updateCustomer(cloud::Firestore &db, const QString &uid, const QString &nationalId, const QString &name,
                    const std::optional<QString> &notes)
{
    if (!isValidCustomerId(nationalId))
        return false;
    const QString path = paths::document(uid, kCustomers, nationalId);
    const Fields fields{
        {QStringLiteral("name"), Value::fromString(name)},
        {QStringLiteral("notes"), toValue(notes)},
    };
    // Writing the same fields again is harmless, so an attempt after a lost reply simply
    // repeats the update.
    return db.runTransaction([&](cloud::Transaction &tx) -> bool {
        if (!tx.get(path))
            return false;
        tx.update(path, fields, fields.keys());
        return true;
    });
}

QList<Customer> filterCustomers(const QList<Customer> &customers, const QString &search)
{
    const QString text = search.trimmed().left(80);
    if (text.isEmpty())
        return customers;
    const QLocale spanish(QLocale::Spanish);
    const QString lower = spanish.toLower(text);
    const auto id = normalizeNationalId(text);
    QString digits;
    bool phoneShaped = true;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (!(c.isSpace() || c == u'(' || c == u')' || c == u'+' || c == u'-'))
            phoneShaped = false;
        if (c.isDigit() && c.unicode() >= 128)
            phoneShaped = false;
    }
    if (digits.size() > 8 && digits.startsWith(QLatin1String("507")))
        digits.remove(0, 3);
    const bool phoneSearch = phoneShaped && !digits.isEmpty();

    QList<Customer> kept;
    for (const Customer &c : customers) {
        if (spanish.toLower(c.name).contains(lower) || (id && c.nationalId == *id)
            || (phoneSearch && c.phone.mid(4).contains(digits)))
            kept.append(c);
    }
    return kept;
}

QList<CustomerRecord> listCustomerRecords(cloud::Firestore &db, const QString &uid, const QString &customerId)
{
    if (!isValidCustomerId(customerId))
        return {};
    QList<CustomerRecord> records;
    for (const auto &doc : db.runQuery(businessQuery(uid, kRecords, QStringLiteral("customerId"),
                                                     Value::fromString(customerId))))
        records.append(customerRecordFrom(doc));
    std::stable_sort(records.begin(), records.end(),
                     [](const CustomerRecord &a, const CustomerRecord &b) { return b.createdAt < a.createdAt; });
    return records;
}

void addCustomerRecord(cloud::Firestore &db, const QString &uid, const QString &customerId,
                       const std::optional<QString> &appointmentId, const QString &title,
                       const std::optional<QString> &body, Instant now)
{
    requireValidId(isValidCustomerId(customerId), "customer", customerId);
    if (appointmentId)
        requireValidId(isValidDocumentId(*appointmentId), "appointment", *appointmentId);
    const Fields fields{
        {QStringLiteral("customerId"), Value::fromString(customerId)},
        {QStringLiteral("appointmentId"), toValue(appointmentId)},
        {QStringLiteral("title"), Value::fromString(title)},
        {QStringLiteral("body"), toValue(body)},
        {QStringLiteral("createdAt"), Value::fromInstant(now)},
    };
    // The id is chosen once, so an attempt after a lost reply finds the record it already wrote
    // instead of adding a second one.
    const QString path = paths::document(uid, kRecords, cloud::Firestore::newId());
    db.runTransaction([&](cloud::Transaction &tx) {
        if (tx.followsUnknownOutcome() && tx.get(path))
            return;
        tx.create(path, fields);
    });
}

} // namespace vorna
