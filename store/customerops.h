#pragma once
// Store operations on customers (keyed by canonical national id, one mobile each, both unique
// within the business) and their append-only history records, plus the customer-list search.

#include "results.h"
#include "schema.h"

namespace vorna {

struct CreateCustomerResult {
    bool ok = false;
    Reason reason = Reason::None;
    QString nationalId;   // canonical, when ok
};

// Every customer, ordered by name with the Spanish collation; equal names keep the id order. The
// walk-in record is no customer of the list and is left out.
QList<Customer> listCustomers(cloud::Firestore &db, const QString &uid);

// The customers as the customer list shows and searches them: national id, name and mobile,
// each with its search keys worked out once, so that a search over thousands is one plain scan.
// Holds no notes: it is read with a field mask and is never the source of an edit or an export.
class CustomerDirectory {
public:
    struct Entry {
        QString nationalId;     // canonical
        QString name;
        QString phone;          // "+507" and 8 digits, as stored
        QString foldedName;     // foldForSearch of the name
        QString bareNationalId; // the national id without its hyphens
    };

    CustomerDirectory() = default;
    // The customers in the order given, notes left out.
    explicit CustomerDirectory(const QList<Customer> &customers);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const Entry &at(qsizetype i) const { return m_entries.at(i); }

    // Positions, in order, of the entries that filterCustomers keeps for the same search; only
    // the first `limit` of them when limit > 0.
    QList<qsizetype> find(const QString &search, qsizetype limit = 0) const;

private:
    QList<Entry> m_entries;
};

// Every customer's national id, name and mobile, in the order of listCustomers. The rest of each
// record is not read: a field mask keeps the store from sending it.
CustomerDirectory listCustomerDirectory(cloud::Firestore &db, const QString &uid);

// The first `count` customers by name, read as listCustomerDirectory reads them: a screenful to
// show while the whole directory is still on its way. The store picks them by its own order of
// names (by code point), so a name starting with an accented or lower-case letter may be missing
// that the whole directory puts among its first; those picked are in the list's order. Fewer than
// `count` means there are no more customers.
CustomerDirectory listFirstCustomers(cloud::Firestore &db, const QString &uid, int count);

// The first screenful of the directory as the desk last read it whole, kept in one document of
// the business so that the list can show it at once on its next opening, however many customers
// there are; nullopt when none is kept yet (or what is kept cannot be read). It may be behind the
// store: the whole directory read after it replaces it.
std::optional<CustomerDirectory> readKeptFirstCustomers(cloud::Firestore &db, const QString &uid);

// What the customer list shows first: the kept first screenful when there is one, else the first
// `count` customers by name as listFirstCustomers reads them.
struct FirstCustomers {
    CustomerDirectory rows;
    bool kept = false;   // the kept screenful: as many rows as there were then, maybe fewer than now
};
FirstCustomers readFirstCustomers(cloud::Firestore &db, const QString &uid, int count);

// The document readKeptFirstCustomers reads.
QString keptFirstCustomersPath(const QString &uid);

// Keeps the first `count` customers of `whole` (the directory as listCustomerDirectory read it)
// for readKeptFirstCustomers.
void keepFirstCustomers(cloud::Firestore &db, const QString &uid, const CustomerDirectory &whole, int count);

// Whether the first `count` customers of two directories are the same (id, name and mobile).
bool sameFirstCustomers(const CustomerDirectory &a, const CustomerDirectory &b, int count);

// The customer for any typed form of the national id; nullopt without reading when the text is
// not a national id, or when there is no such customer.
std::optional<Customer> getCustomer(cloud::Firestore &db, const QString &uid, const QString &nationalIdAsTyped);

// Creates the customer and claims the mobile in one transaction. The phone is checked before the
// national id; refusals: InvalidPhone, InvalidNationalId, NationalIdTaken, PhoneTaken. Like every
// write here, it reports its own success when a lost or unreadable commit reply had been applied.
CreateCustomerResult createCustomer(cloud::Firestore &db, const QString &uid, const QString &name,
                                    const QString &phoneAsTyped, const QString &nationalIdAsTyped, Instant now);

// Sets name and notes of an existing customer (id exactly as stored); false when there is none,
// and without any request when the id is not a canonical national id.
bool updateCustomer(cloud::Firestore &db, const QString &uid, const QString &nationalId, const QString &name,
                    const std::optional<QString> &notes);

// A name as the search compares it: lower case, accents and tildes left out ("Núñez" reads
// "nunez").
QString foldForSearch(const QString &text);

// The customers matching a search, keeping the given order; a blank search gives the list
// unchanged. Only the first 80 UTF-16 units of the search count. A customer matches when every
// word typed starts a word of the name (in any order; case, accents and the tilde of ñ aside),
// when the text starts the national id (typed with or without its hyphens, letters in any case)
// or is that id in any typed form, or when its 4 or more digits (a leading 507 dropped from more
// than 8) appear in the mobile.
QList<Customer> filterCustomers(const QList<Customer> &customers, const QString &search);

// History records of a customer, newest first; empty without reading for a malformed id.
QList<CustomerRecord> listCustomerRecords(cloud::Firestore &db, const QString &uid, const QString &customerId);

// The customer who owns the mobile number (any typed form), through the phone index: two reads;
// nullopt without reading when the text is not a Panamanian mobile.
std::optional<Customer> findCustomerByMobile(cloud::Firestore &db, const QString &uid, const QString &mobileAsTyped);

// The business's one walk-in record (walkInCustomerId), written with `now` only where it does
// not exist yet; given as stored otherwise. Idempotent.
Customer ensureWalkInCustomer(cloud::Firestore &db, const QString &uid, Instant now);

// Adds one history record under a new id; a retry after a lost reply never adds a second.
// A malformed customer or appointment id fails invalid-argument before any request.
void addCustomerRecord(cloud::Firestore &db, const QString &uid, const QString &customerId,
                       const std::optional<QString> &appointmentId, const QString &title,
                       const std::optional<QString> &body, Instant now);

} // namespace vorna
