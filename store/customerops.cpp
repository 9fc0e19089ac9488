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
    return db.runTransaction([&](cloud::Transaction &tx) -> CreateCustomerResult {
        const auto docs = tx.getAll({customerPath, phonePath});
        if (docs[0])
            return {false, Reason::NationalIdTaken, {}};
        if (docs[1])
            return {false, Reason::PhoneTaken, {}};
        tx.set(customerPath, Fields{
            {QStringLiteral("name"), Value::fromString(name)},
            {QStringLiteral("phone"), Value::fromString(*phone)},
            {QStringLiteral("notes"), Value::null()},
            {QStringLiteral("createdAt"), Value::fromInstant(now)},
        });
        tx.set(phonePath, Fields{{QStringLiteral("nationalId"), Value::fromString(*id)}});
        return {true, Reason::None, *id};
    });
}

bool updateCustomer(cloud::Firestore &db, const QString &uid, const QString &nationalId, const QString &name,
                    const std::optional<QString> &notes)
{
    if (!isValidCustomerId(nationalId))
        return false;
    const QString path = paths::document(uid, kCustomers, nationalId);
    if (!db.get(path))
        return false;
    const Fields fields{
        {QStringLiteral("name"), Value::fromString(name)},
        {QStringLiteral("notes"), toValue(notes)},
    };
    db.commit({cloud::Write::update(path, fields, fields.keys())});
    return true;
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
    cloud::Write write = cloud::Write::set(paths::document(uid, kRecords, cloud::Firestore::newId()), fields);
    write.precondition = cloud::Precondition{false, QString()};
    db.commit({write});
}

} // namespace vorna
