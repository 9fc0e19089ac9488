#include "customerops.h"

#include "domain/identity.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorna {

using cloud::Fields;
using cloud::Value;

namespace {

const QString kRecords = QStringLiteral("records");

bool shows(const cloud::Document &doc, const Fields &fields)
{
    return std::all_of(fields.keyValueBegin(), fields.keyValueEnd(),
                       [&doc](const auto &field) { return doc.fields.value(field.first) == field.second; });
}

// Orders customers by name with the Spanish collation; equal names keep their order. Each name's
// collation key is made once: with thousands of customers, collating the two names anew in every
// comparison was most of the time the list took to appear.
void sortByName(QList<Customer> &customers)
{
    const QCollator collator{QLocale(QLocale::Spanish)};
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(customers.size()));
    for (const Customer &c : std::as_const(customers))
        keys.push_back(collator.sortKey(c.name));
    std::vector<qsizetype> order(size_t(customers.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    QList<Customer> sorted;
    sorted.reserve(customers.size());
    for (const qsizetype i : order)
        sorted.append(std::move(customers[i]));
    customers = std::move(sorted);
}

// A search text read once: what a customer's name, national id and mobile are compared with.
struct SearchTerms {
    bool everything = false;   // a blank search
    QStringList words;         // the text's words, folded as names are
    QString nationalIdStart;   // upper case, blanks out; empty when the text holds no digit
    bool nationalIdHyphens = false; // whether it is compared with the hyphens of the id
    std::optional<QString> nationalId;
    QString digits;            // the text's digits, a leading 507 dropped from more than 8
    bool phoneSearch = false;
};

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

SearchTerms searchTerms(const QString &search)
{
    SearchTerms terms;
    const QString text = search.trimmed().left(80);
    if (text.isEmpty()) {
        terms.everything = true;
        return terms;
    }
    const QString folded = foldForSearch(text);
    for (qsizetype i = 0; i < folded.size();) {
        while (i < folded.size() && folded[i].isSpace())
            ++i;
        const qsizetype from = i;
        while (i < folded.size() && !folded[i].isSpace())
            ++i;
        if (i > from)
            terms.words.append(folded.mid(from, i - from));
    }
    terms.nationalId = normalizeNationalId(text);
    bool phoneShaped = true;
    bool anyDigit = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            terms.digits.append(c);
            anyDigit = true;
        } else if (!(c.isSpace() || c == u'(' || c == u')' || c == u'+' || c == u'-')) {
            phoneShaped = false;
        }
        if (!c.isSpace())
            terms.nationalIdStart.append(c.toUpper());
    }
    if (!anyDigit)
        terms.nationalIdStart.clear();
    terms.nationalIdHyphens = terms.nationalIdStart.contains(u'-');
    if (terms.digits.size() > 8 && terms.digits.startsWith(QLatin1String("507")))
        terms.digits.remove(0, 3);
    terms.phoneSearch = phoneShaped && terms.digits.size() >= 4;
    return terms;
}

// Whether `word` starts a word of the folded name.
bool startsAWord(QStringView foldedName, QStringView word)
{
    for (qsizetype at = foldedName.indexOf(word); at >= 0; at = foldedName.indexOf(word, at + 1)) {
        if (at == 0 || !isWordCharacter(foldedName[at - 1]))
            return true;
    }
    return false;
}

// A customer is found by the start of any word of the name for every word typed (in any order,
// accents and case aside), by the start of the cédula typed with or without its hyphens, or by
// a run of at least four digits of the mobile.
bool matches(const SearchTerms &terms, QStringView foldedName, const QString &nationalId, QStringView bareNationalId,
             QStringView phone)
{
    if (terms.everything)
        return true;
    if (!terms.words.isEmpty()
        && std::all_of(terms.words.cbegin(), terms.words.cend(),
                       [foldedName](const QString &word) { return startsAWord(foldedName, word); }))
        return true;
    if (terms.nationalId && nationalId == *terms.nationalId)
        return true;
    if (!terms.nationalIdStart.isEmpty()
        && (terms.nationalIdHyphens ? QStringView(nationalId) : bareNationalId).startsWith(terms.nationalIdStart))
        return true;
    return terms.phoneSearch && phone.mid(4).contains(terms.digits);
}

QString withoutHyphens(QString id)
{
    id.remove(u'-');
    return id;
}

} // namespace

QList<Customer> listCustomers(cloud::Firestore &db, const QString &uid)
{
    QList<Customer> customers;
    for (const auto &doc : db.runQuery(businessQuery(uid, kCustomers))) {
        if (doc.id() != QLatin1String(walkInCustomerId))
            customers.append(customerFrom(doc));
    }
    sortByName(customers);
    return customers;
}

QString foldForSearch(const QString &text)
{
    // Canonical decomposition parts every accented letter (ñ included) into its base letter and
    // its marks; leaving the marks out makes "sanchez" find "Sánchez" and "nunez" "Núñez".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toLower();
}

CustomerDirectory::CustomerDirectory(const QList<Customer> &customers)
{
    m_entries.reserve(customers.size());
    for (const Customer &c : customers)
        m_entries.append(Entry{c.nationalId, c.name, c.phone, foldForSearch(c.name), withoutHyphens(c.nationalId)});
}

QList<qsizetype> CustomerDirectory::find(const QString &search, qsizetype limit) const
{
    const SearchTerms terms = searchTerms(search);
    QList<qsizetype> found;
    for (qsizetype i = 0; i < m_entries.size() && (limit <= 0 || found.size() < limit); ++i) {
        const Entry &e = m_entries.at(i);
        if (matches(terms, e.foldedName, e.nationalId, e.bareNationalId, e.phone))
            found.append(i);
    }
    return found;
}

namespace {

// The directory's query: only what a row shows and the search reads; the national id is the
// document's id.
cloud::Query directoryQuery(const QString &uid)
{
    cloud::Query query = businessQuery(uid, kCustomers);
    query.select = QStringList{QStringLiteral("name"), QStringLiteral("phone")};
    return query;
}

CustomerDirectory directoryOf(const QList<cloud::Document> &docs)
{
    QList<Customer> customers;
    customers.reserve(docs.size());
    for (const auto &doc : docs)
        customers.append(customerFrom(doc));
    sortByName(customers);
    return CustomerDirectory(customers);
}

} // namespace

CustomerDirectory listCustomerDirectory(cloud::Firestore &db, const QString &uid)
{
    return directoryOf(db.runQuery(directoryQuery(uid)));
}

CustomerDirectory listFirstCustomers(cloud::Firestore &db, const QString &uid, int count)
{
    cloud::Query query = directoryQuery(uid);
    query.orderBy = {{QStringLiteral("name"), false}};
    query.limit = count;
    return directoryOf(db.runQuery(query));
}

// A document of the business's screens, not of its customers, so that no listing of customers
// ever reads it.
QString keptFirstCustomersPath(const QString &uid)
{
    return paths::document(uid, QStringLiteral("screens"), QStringLiteral("customerList"));
}

std::optional<CustomerDirectory> readKeptFirstCustomers(cloud::Firestore &db, const QString &uid)
{
    const auto doc = db.get(keptFirstCustomersPath(uid));
    if (!doc)
        return std::nullopt;
    const Value rows = doc->fields.value(QStringLiteral("firstRows"));
    if (rows.type() != Value::Type::Array)
        return std::nullopt;
    QList<Customer> customers;
    for (const Value &row : rows.toArray()) {
        if (row.type() != Value::Type::Map)
            return std::nullopt;
        const Fields f = row.toMap();
        const Value id = f.value(QStringLiteral("nationalId"));
        const Value name = f.value(QStringLiteral("name"));
        const Value phone = f.value(QStringLiteral("phone"));
        if (id.type() != Value::Type::String || name.type() != Value::Type::String
            || phone.type() != Value::Type::String)
            return std::nullopt;
        customers.append(Customer{id.toString(), name.toString(), phone.toString(), std::nullopt});
    }
    return CustomerDirectory(customers);
}

FirstCustomers readFirstCustomers(cloud::Firestore &db, const QString &uid, int count)
{
    if (auto kept = readKeptFirstCustomers(db, uid))
        return {std::move(*kept), true};
    return {listFirstCustomers(db, uid, count), false};
}

void keepFirstCustomers(cloud::Firestore &db, const QString &uid, const CustomerDirectory &whole, int count)
{
    QList<Value> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(whole.size(), count); ++i) {
        const CustomerDirectory::Entry &e = whole.at(i);
        rows.append(Value::fromMap({{QStringLiteral("nationalId"), Value::fromString(e.nationalId)},
                                    {QStringLiteral("name"), Value::fromString(e.name)},
                                    {QStringLiteral("phone"), Value::fromString(e.phone)}}));
    }
    db.commit({cloud::Write::set(keptFirstCustomersPath(uid), {{QStringLiteral("firstRows"), Value::fromArray(rows)}})});
}

bool sameFirstCustomers(const CustomerDirectory &a, const CustomerDirectory &b, int count)
{
    const qsizetype n = std::min<qsizetype>(a.size(), count);
    if (n != std::min<qsizetype>(b.size(), count))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const CustomerDirectory::Entry &x = a.at(i);
        const CustomerDirectory::Entry &y = b.at(i);
        if (x.nationalId != y.nationalId || x.name != y.name || x.phone != y.phone)
            return false;
    }
    return true;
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

std::optional<Customer> findCustomerByMobile(cloud::Firestore &db, const QString &uid, const QString &mobileAsTyped)
{
    const auto phone = normalizeMobile(mobileAsTyped);
    if (!phone)
        return std::nullopt;
    const auto entry = db.get(paths::document(uid, kPhones, *phone));
    if (!entry)
        return std::nullopt;
    const auto nationalId = entry->fields.value(QStringLiteral("nationalId"));
    if (nationalId.type() != Value::Type::String)
        return std::nullopt;
    return getCustomer(db, uid, nationalId.toString());
}

Customer ensureWalkInCustomer(cloud::Firestore &db, const QString &uid, Instant now)
{
    const QString path = paths::document(uid, kCustomers, QString::fromLatin1(walkInCustomerId));
    if (const auto doc = db.get(path))
        return customerFrom(*doc);
    const Customer walkIn{QString::fromLatin1(walkInCustomerId), QString::fromUtf8(walkInCustomerName), QString(),
                          std::nullopt};
    cloud::Write create = cloud::Write::set(path, customerFields(walkIn, now));
    create.precondition.exists = false;
    try {
        db.commit({create});
    } catch (const cloud::StoreError &error) {
        // Another window wrote it first, or an earlier attempt whose reply was lost did.
        if (error.errorCode() != cloud::ErrorCode::AlreadyExists
            && error.errorCode() != cloud::ErrorCode::FailedPrecondition)
            throw;
    }
    return walkIn;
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
    const Fields customer = customerFields(Customer{*id, name, *phone, std::nullopt}, now);
    const Fields phoneEntry = phoneIndexFields(*id);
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
    const SearchTerms terms = searchTerms(search);
    if (terms.everything)
        return customers;
    QList<Customer> kept;
    for (const Customer &c : customers) {
        if (matches(terms, foldForSearch(c.name), c.nationalId, withoutHyphens(c.nationalId), c.phone))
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
