/*
 * Builds Firestore REST requests from the Query, Write and Precondition structures, sends them
 * through call(), and turns the JSON replies back into Document values. call() assembles the
 * percent-encoded URL, the routing headers and the bearer token, and sends a request a second time
 * only after renewing a token the store refused as unauthenticated. batchGet and runQuery accept a
 * returned document only when its name lies under documentsRoot(). commit turns the Write list
 * into one request and marks a failure whose outcome is uncertain, so callers can tell "nothing
 * written" from "maybe written".
 */
#include "store/cloud/calls.h"

#include "store/cloud/jsonhttp.h"

#include <QJsonArray>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <limits>

namespace vorna::cloud {

namespace {

// A field path segment needs backticks unless it is a plain identifier.
QString encodeFieldPath(const QString &dotted)
{
    // Segments are split on dots, so "deposit.status" stays as it is, while "my-field" is sent as
    // `my-field`.
    static const QRegularExpression simple(QStringLiteral("^[_a-zA-Z][_a-zA-Z0-9]*$"));
    QStringList segments = dotted.split(u'.');
    for (QString &segment : segments) {
        if (simple.match(segment).hasMatch())
            continue;
        // Backslashes are doubled before backticks are escaped; in the other order, the backslash
        // added before each backtick would be doubled again.
        segment.replace(u'\\', QStringLiteral("\\\\")).replace(u'`', QStringLiteral("\\`"));
        segment = u'`' + segment + u'`';
    }
    return segments.join(u'.');
}

QJsonObject fieldReference(const QString &dotted)
{
    return QJsonObject{{QStringLiteral("fieldPath"), encodeFieldPath(dotted)}};
}

QJsonObject preconditionToJson(const Precondition &precondition)
{
    // The store takes one condition; a version implies existence.
    if (!precondition.updateTime.isEmpty())
        return QJsonObject{{QStringLiteral("updateTime"), precondition.updateTime}};
    // commit() calls this only for a non-empty precondition, so when updateTime is empty, `exists`
    // holds a value here. When both are set, updateTime wins.
    return QJsonObject{{QStringLiteral("exists"), *precondition.exists}};
}

// The path below `documentsRoot` ("projects/P/databases/(default)/documents/") of a name the
// store returned. A name of another project or database, or none of ours at all, makes the reply
// malformed: taking what follows "/documents/" would hand out another tree's document as ours.
QString relativePathOfName(const QString &name, const QString &documentsRoot)
{
    // With root "projects/p/databases/(default)/documents/", the name
    // ".../documents/businesses/u1" gives "businesses/u1". A name equal to the root would give an
    // empty path and is rejected.
    if (!name.startsWith(documentsRoot) || name.size() == documentsRoot.size())
        throwMalformedReply(QStringLiteral("document name outside this database: ") + name.left(200));
    return name.mid(documentsRoot.size());
}

} // namespace

Document documentFromJson(const QJsonValue &json, const QString &documentsRoot)
{
    if (!json.isObject())
        throwMalformedReply(QStringLiteral("document is not an object"));
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        throwMalformedReply(QStringLiteral("document without a name"));
    Document doc;
    doc.path = relativePathOfName(name.toString(), documentsRoot);
    const QJsonValue fields = object.value(QStringLiteral("fields"));
    // A document without "fields" keeps empty fields, as with a select of no fields. Missing
    // createTime or updateTime become empty strings.
    if (!fields.isUndefined()) {
        if (!fields.isObject())
            throwMalformedReply(QStringLiteral("document fields are not an object"));
        doc.fields = fieldsFromJson(fields.toObject());
    }
    doc.createTime = object.value(QStringLiteral("createTime")).toString();
    doc.updateTime = object.value(QStringLiteral("updateTime")).toString();
    return doc;
}

QString trimmedDocumentPath(const QString &path)
{
    // Only outer slashes go: "/businesses/u1/" gives "businesses/u1", "///" gives "", and inner
    // doubled slashes are kept.
    qsizetype from = 0, to = path.size();
    while (from < to && path.at(from) == u'/')
        ++from;
    while (to > from && path.at(to - 1) == u'/')
        --to;
    return path.mid(from, to - from);
}

QJsonObject structuredQueryJson(const Query &query)
{
    // Indexed by the Filter::Op value, so this order must match the enum, from Equal to
    // GreaterThanOrEqual.
    static const char *const opNames[] = {"EQUAL", "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN",
                                          "GREATER_THAN_OR_EQUAL"};
    QJsonArray filters;
    for (const Filter &filter : query.filters) {
        // Comparisons with null or NaN are unary filters in the store's query language.
        const bool isNull = filter.value.isNull();
        const bool isNaN = filter.value.type() == Value::Type::Double && std::isnan(filter.value.toDouble());
        // Only Equal becomes a unary filter. Other operators with null or NaN are sent as ordinary
        // field filters.
        if (filter.op == Filter::Equal && (isNull || isNaN)) {
            filters.append(QJsonObject{{QStringLiteral("unaryFilter"),
                                        QJsonObject{{QStringLiteral("field"), fieldReference(filter.fieldPath)},
                                                    {QStringLiteral("op"), isNull ? "IS_NULL" : "IS_NAN"}}}});
        } else {
            filters.append(QJsonObject{{QStringLiteral("fieldFilter"),
                                        QJsonObject{{QStringLiteral("field"), fieldReference(filter.fieldPath)},
                                                    {QStringLiteral("op"), opNames[filter.op]},
                                                    {QStringLiteral("value"), filter.value.toJson()}}}});
        }
    }
    QJsonObject structured{{QStringLiteral("from"),
                            QJsonArray{QJsonObject{{QStringLiteral("collectionId"), query.collectionId}}}}};
    // One filter is sent bare, several are wrapped in an AND composite, and with none the query
    // has no "where".
    if (filters.size() == 1) {
        structured.insert(QStringLiteral("where"), filters.first());
    } else if (filters.size() > 1) {
        structured.insert(QStringLiteral("where"),
                          QJsonObject{{QStringLiteral("compositeFilter"),
                                       QJsonObject{{QStringLiteral("op"), "AND"}, {QStringLiteral("filters"), filters}}}});
    }
    if (!query.orderBy.isEmpty()) {
        QJsonArray orders;
        for (const auto &[fieldPath, descending] : query.orderBy) {
            orders.append(QJsonObject{{QStringLiteral("field"), fieldReference(fieldPath)},
                                      {QStringLiteral("direction"), descending ? "DESCENDING" : "ASCENDING"}});
        }
        structured.insert(QStringLiteral("orderBy"), orders);
    }
    // A zero or negative limit sends no limit.
    if (query.limit > 0)
        structured.insert(QStringLiteral("limit"), query.limit);
    // An empty select list still sends an empty "fields" array, which asks for names and versions
    // only.
    if (query.select) {
        QJsonArray fields;
        for (const QString &fieldPath : *query.select)
            fields.append(fieldReference(fieldPath));
        structured.insert(QStringLiteral("select"), QJsonObject{{QStringLiteral("fields"), fields}});
    }
    return structured;
}

// ---- Writes ----

Write Write::set(const QString &path, const Fields &fields)
{
    Write write;
    write.kind = Kind::Set;
    write.path = path;
    write.fields = fields;
    return write;
}

Write Write::update(const QString &path, const Fields &fields, const QStringList &fieldPaths)
{
    Write write;
    write.kind = Kind::Update;
    write.path = path;
    write.fields = fields;
    write.fieldPaths = fieldPaths;
    // The exists precondition is what makes an update of a missing document fail instead of
    // creating it.
    write.precondition.exists = true;
    return write;
}

Write Write::remove(const QString &path)
{
    Write write;
    write.kind = Kind::Delete;
    write.path = path;
    return write;
}

Write Write::verify(const QString &path, const Precondition &precondition)
{
    Write write;
    write.kind = Kind::Verify;
    write.path = path;
    write.precondition = precondition;
    return write;
}

// ---- Firestore ----

Firestore::Firestore(std::shared_ptr<HttpTransport> transport, FirestoreOptions options)
    : m_transport(std::move(transport))
    , m_options(std::move(options))
    , m_databaseName(QStringLiteral("projects/%1/databases/(default)").arg(m_options.projectId))
{
    // Trailing slashes are removed so that call() appending "/v1/" never yields "//v1/".
    while (m_options.baseUrl.endsWith(u'/'))
        m_options.baseUrl.chop(1);
}

QString Firestore::documentName(const QString &path) const
{
    return documentsRoot() + trimmedDocumentPath(path);
}

QString Firestore::documentsRoot() const
{
    return m_databaseName + QStringLiteral("/documents/");
}

QString Firestore::newId()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The terminating NUL is excluded, so size is 62. The maximum, 4294967295, leaves remainder 3
    // modulo 62. The limit, 4294967292, is therefore 62 × 69273666, and the four values at or
    // above it are drawn again.
    constexpr quint32 size = sizeof(alphabet) - 1;
    // Rejecting the top remainder of the 32-bit range keeps every character equally likely.
    constexpr quint32 limit = std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % size;
    QString id;
    id.reserve(20);
    while (id.size() < 20) {
        const quint32 r = QRandomGenerator::system()->generate();
        if (r < limit)
            id.append(QLatin1Char(alphabet[r % size]));
    }
    return id;
}

QJsonDocument Firestore::call(const QString &resource, const QString &rpc, const QJsonObject &body,
                              int *httpStatus)
{
    QString url = m_options.baseUrl + QStringLiteral("/v1/");
    const QStringList segments = resource.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            url += u'/';
        // Each segment is encoded on its own, so the slashes between segments survive and
        // "(default)" keeps its parentheses.
        url += QString::fromLatin1(QUrl::toPercentEncoding(segments[i], "()"));
    }
    url += u':' + rpc;
    if (!m_options.apiKey.isEmpty())
        url += QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_options.apiKey));

    HttpRequest request = jsonPost(url, body);
    request.timeoutMs = m_options.timeoutMs;
    request.headers.emplaceBack("google-cloud-resource-prefix", m_databaseName.toUtf8());
    request.headers.emplaceBack("x-goog-request-params", "project_id=" + m_options.projectId.toUtf8());
    // The headers without a token are kept so that each attempt rebuilds them, instead of adding a
    // second Authorization header.
    const auto headersWithoutToken = request.headers;

    // Any exception from bearerToken propagates before a request is sent. An empty token sends the
    // request without Authorization.
    QString token = m_options.bearerToken ? m_options.bearerToken() : QString();
    // The loop runs at most twice: the first pass with renewed false, and a second only after
    // renewBearerToken replaced the token.
    for (bool renewed = false;; renewed = true) {
        request.headers = headersWithoutToken;
        if (!token.isEmpty())
            request.headers.emplaceBack("Authorization", "Bearer " + token.toUtf8());
        try {
            const JsonReply reply = exchangeJson(*m_transport, request);
            // The status is stored before storeAnswer examines the reply, so a refusal that
            // storeAnswer throws still leaves its status with the caller.
            if (httpStatus)
                *httpStatus = reply.status;
            return storeAnswer(reply, rpc);
        } catch (const StoreError &error) {
            // A token the service no longer accepts (expired early, revoked, clock skew) is
            // renewed once and the request sent again; a second refusal is the answer.
            if (renewed || token.isEmpty() || !m_options.renewBearerToken
                || error.errorCode() != ErrorCode::Unauthenticated)
                throw;
        }
        // The renewed token is used on the next pass. A second failure of any kind is rethrown,
        // because renewed is now true.
        token = m_options.renewBearerToken(token);
    }
}

std::optional<Document> Firestore::get(const QString &path)
{
    // batchGet returns one entry per path or throws, so first() always has an element here.
    return batchGet({path}).first();
}

QList<std::optional<Document>> Firestore::batchGet(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    QJsonArray names;
    for (const QString &path : paths)
        names.append(documentName(path));
    const QString rpc = QStringLiteral("batchGet");
    const QJsonDocument reply = call(m_databaseName + QStringLiteral("/documents"), rpc,
                                     QJsonObject{{QStringLiteral("documents"), names}});
    if (!reply.isArray())
        throwMalformedReply(QStringLiteral("batchGet reply is not an array"));

    // Entries are matched by name: the store does not promise to answer in the order asked.
    QMap<QString, std::optional<Document>> byPath;
    for (const QJsonValue &element : reply.array()) {
        throwIfErrorElement(element, 200, rpc);
        const QJsonObject entry = element.toObject();
        if (entry.contains(QStringLiteral("found"))) {
            Document doc = documentFromJson(entry.value(QStringLiteral("found")), documentsRoot());
            const QString path = doc.path;
            byPath.insert(path, std::move(doc));
        } else if (entry.value(QStringLiteral("missing")).isString()) {
            byPath.insert(relativePathOfName(entry.value(QStringLiteral("missing")).toString(), documentsRoot()),
                          std::nullopt);
        }
    }
    QList<std::optional<Document>> results;
    results.reserve(paths.size());
    for (const QString &path : paths) {
        // The requested path is trimmed the way documentName() trimmed it, so asking for "/a/b"
        // matches the reply's "a/b". Repeated paths each get their own copy of the same result.
        const auto it = byPath.constFind(trimmedDocumentPath(path));
        if (it == byPath.constEnd())
            throwMalformedReply(QStringLiteral("batchGet reply lacks ") + path);
        results.append(*it);
    }
    return results;
}

QList<Document> Firestore::runQuery(const Query &query)
{
    const QJsonObject structured = structuredQueryJson(query);
    QString parent = m_databaseName + QStringLiteral("/documents");
    // A subcollection query such as parentPath "businesses/u1" is sent to
    // ".../documents/businesses/u1".
    if (!trimmedDocumentPath(query.parentPath).isEmpty())
        parent += u'/' + trimmedDocumentPath(query.parentPath);
    const QString rpc = QStringLiteral("runQuery");
    const QJsonDocument reply = call(parent, rpc, QJsonObject{{QStringLiteral("structuredQuery"), structured}});
    if (!reply.isArray())
        throwMalformedReply(QStringLiteral("runQuery reply is not an array"));
    QList<Document> documents;
    for (const QJsonValue &element : reply.array()) {
        throwIfErrorElement(element, 200, rpc);
        const QJsonValue document = element.toObject().value(QStringLiteral("document"));
        // Reply elements that carry no document are skipped, so a query matching nothing returns
        // an empty list.
        if (!document.isUndefined())
            documents.append(documentFromJson(document, documentsRoot()));
    }
    return documents;
}

void Firestore::commit(const QList<Write> &writes)
{
    // An empty list sends no request.
    if (writes.isEmpty())
        return;
    QJsonArray array;
    for (const Write &write : writes) {
        QJsonObject object;
        const QString name = documentName(write.path);
        switch (write.kind) {
        case Write::Kind::Set:
        case Write::Kind::Update:
            object.insert(QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), name},
                                                                {QStringLiteral("fields"), fieldsToJson(write.fields)}});
            // The mask entries use the same backtick encoding as field references. Without a mask,
            // Set replaces every field of the document.
            if (write.kind == Write::Kind::Update) {
                QJsonArray mask;
                for (const QString &fieldPath : write.fieldPaths)
                    mask.append(encodeFieldPath(fieldPath));
                object.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}});
            }
            break;
        case Write::Kind::Delete:
            object.insert(QStringLiteral("delete"), name);
            break;
        case Write::Kind::Verify:
            object.insert(QStringLiteral("verify"), name);
            break;
        }
        // Any kind may carry a precondition. Set and Delete have none unless the caller adds one.
        if (!write.precondition.isEmpty())
            object.insert(QStringLiteral("currentDocument"), preconditionToJson(write.precondition));
        array.append(object);
    }
    // The status stays -1 when call() throws before storing a reply status.
    int status = -1; // not sent
    try {
        const QJsonDocument reply = call(m_databaseName + QStringLiteral("/documents"), QStringLiteral("commit"),
                                         QJsonObject{{QStringLiteral("writes"), array}}, &status);
        if (!reply.isObject())
            throwMalformedReply(QStringLiteral("commit reply is not an object"));
    } catch (StoreError &error) {
        // A refusal (4xx) is the store's word that nothing was written. Anything else after the
        // request went out (no reply, an unreadable or contradictory success, a server failure)
        // leaves the outcome open.
        const bool refused = status >= 400 && status < 500;
        // For example, -1 or 409 leave the error as it is, while 0, 200 with an unreadable body,
        // or 503 mark that the writes may have applied.
        if (status >= 0 && !refused)
            error.setWriteMayHaveApplied();
        throw;
    }
}

} // namespace vorna::cloud
