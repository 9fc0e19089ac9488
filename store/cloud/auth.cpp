/*
 * Signs an owner in with email and password against the Auth service's REST endpoints, keeps the
 * session in memory, and saves only uid, email and refresh token through the CredentialStore.
 * idToken hands out the current ID token and refreshes it through the token endpoint once less
 * than five minutes of validity remain; refusals become AuthError with "auth/..." codes. Every
 * session change passes through commit, which bumps a generation counter. Work that reads the
 * session before a network call passes the generation it read, so a sign-in or sign-out made
 * meanwhile wins. restore must run before any stateChanged is emitted; report removes repeats, and
 * follow replays the last reported state to a new listener.
 */
#include "auth.h"

#include "jsonhttp.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>


namespace vorna::cloud {

namespace {

// An ID token is refreshed when less than this much of its validity remains.
constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

// Server codes whose `auth/...` code is not their own name in lower case with hyphens, as the
// official client names them, for the calls this client makes.
QString mappedServerCode(const QString &serverCode)
{
    // Codes missing from this table are converted by the rule below; for example "USER_DISABLED"
    // becomes "auth/user-disabled" and "INVALID_REFRESH_TOKEN" becomes
    // "auth/invalid-refresh-token", which are two of the codes invalidatesSignIn checks.
    static const QHash<QString, QString> table = {
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use")},
        {QStringLiteral("INVALID_IDENTIFIER"), QStringLiteral("invalid-email")},
        {QStringLiteral("MISSING_PASSWORD"), QStringLiteral("missing-password")},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
        {QStringLiteral("RESET_PASSWORD_EXCEED_LIMIT"), QStringLiteral("too-many-requests")},
        {QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-token-expired")},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), QStringLiteral("requires-recent-login")},
        {QStringLiteral("ADMIN_ONLY_OPERATION"), QStringLiteral("admin-restricted-operation")},
        {QStringLiteral("PASSWORD_DOES_NOT_MEET_REQUIREMENTS"),
         QStringLiteral("password-does-not-meet-requirements")},
        {QStringLiteral("BLOCKING_FUNCTION_ERROR_RESPONSE"), QStringLiteral("internal-error")},
        {QStringLiteral("MISSING_REQ_TYPE"), QStringLiteral("internal-error")},
        {QStringLiteral("MISSING_CUSTOM_TOKEN"), QStringLiteral("internal-error")},
    };
    const auto it = table.constFind(serverCode);
    if (it != table.constEnd())
        return QStringLiteral("auth/") + *it;
    // Any other code keeps its name: "WEAK_PASSWORD" is "auth/weak-password".
    static const QRegularExpression separators(QStringLiteral("[_\\s]+"));
    // Runs of underscores or whitespace become a single hyphen after lower-casing.
    return QStringLiteral("auth/") + serverCode.toLower().replace(separators, QStringLiteral("-"));
}

// The service writes its refusals as "CODE" or "CODE : detail".
AuthError errorFromServerMessage(const QString &message)
{
    // Only the text before the first " : " is the code and only the next piece is the detail; with
    // no detail, the code itself becomes the error message.
    const QStringList parts = message.split(QStringLiteral(" : "));
    const QString serverCode = parts.value(0);
    const QString detail = parts.value(1);
    return AuthError(mappedServerCode(serverCode), detail.isEmpty() ? serverCode : detail);
}

// Codes of a refused refresh that mean the saved sign-in can never work again.
bool invalidatesSignIn(const QString &code)
{
    // "auth/user-token-expired" also covers USER_NOT_FOUND through the table above, so a deleted
    // account ends the saved sign-in too.
    return code == QLatin1String("auth/invalid-refresh-token")
           || code == QLatin1String("auth/user-disabled")
           || code == QLatin1String("auth/user-token-expired");
}

AuthError malformedReply(const char *what)
{
    return AuthError(QStringLiteral("auth/internal-error"), QString::fromLatin1(what));
}

QString endpointUrl(const QString &base, const QString &path, const QString &apiKey)
{
    // Trailing slashes are stripped so that a base ending in '/' and a path starting with '/' do
    // not join as "//".
    QString url = base;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    // The API key is percent-encoded because it goes into the query string.
    return url + path + QStringLiteral("?key=")
           + QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
}

// Sends one POST and gives the reply's JSON object, or throws the AuthError it stands for.
QJsonObject post(HttpTransport &transport, const AuthOptions &options, const QString &url,
                 const QByteArray &contentType, const QByteArray &body)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.append({"Content-Type", contentType});
    // The app-id header is sent only when an app id is configured.
    if (!options.appId.isEmpty())
        request.headers.append({"X-Firebase-gmpid", options.appId.toUtf8()});
    request.body = body;

    // The exchange is the store's; only the meaning of its failures is the Auth service's own.
    const JsonReply exchanged = exchangeJson(transport, request);
    // No HTTP answer at all, such as a connection failure, maps to network-request-failed with the
    // transport's own text.
    if (!exchanged.answered())
        throw AuthError(QStringLiteral("auth/network-request-failed"), exchanged.transportError);

    const bool success = exchanged.isSuccess();
    // A non-object body on success is a malformed reply; on failure it is treated as coming from
    // something other than the service.
    if (!exchanged.document.isObject()) {
        if (success)
            throw malformedReply("the reply is not a JSON object");
        // A proxy's or gateway's page instead of the service's answer.
        throw AuthError(QStringLiteral("auth/network-request-failed"),
                        QStringLiteral("HTTP %1 without an error reply").arg(exchanged.status));
    }
    const QJsonObject reply = exchanged.document.object();
    if (success) {
        const QString errorMessage = reply.value(QLatin1String("errorMessage")).toString();
        // Some replies carry their refusal in errorMessage despite a success status, so success
        // alone does not return the object.
        if (!errorMessage.isEmpty())
            throw errorFromServerMessage(errorMessage);
        return reply;
    }
    const QString message =
        reply.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
    // An error body without error.message is treated like a network failure, not a refusal.
    if (message.isEmpty()) {
        throw AuthError(QStringLiteral("auth/network-request-failed"),
                        QStringLiteral("HTTP %1 without an error message").arg(exchanged.status));
    }
    throw errorFromServerMessage(message);
}

// How long a new ID token is valid, in seconds: the reply's expiresIn, else exp - iat from the
// token itself. Nullopt when neither is readable.
std::optional<qint64> validitySeconds(const QJsonValue &expiresIn, const QString &idToken)
{
    bool ok = false;
    qint64 seconds = expiresIn.toString().toLongLong(&ok);
    // expiresIn may arrive as a numeric string such as "3600" or as a JSON number; either form
    // gives 3600 here.
    if (!ok && expiresIn.isDouble()) {
        seconds = expiresIn.toInteger();
        ok = true;
    }
    // Zero or negative values fall through to the token's own claims.
    if (ok && seconds > 0)
        return seconds;

    // The token must have three dot-separated parts; the middle one is base64url-encoded JSON
    // holding exp and iat in seconds.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray payload =
        QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const QJsonObject claims = QJsonDocument::fromJson(payload).object();
    const QJsonValue exp = claims.value(QLatin1String("exp"));
    const QJsonValue iat = claims.value(QLatin1String("iat"));
    // Both claims must be numbers with exp after iat, otherwise the validity is unknown.
    if (!exp.isDouble() || !iat.isDouble() || exp.toInteger() <= iat.toInteger())
        return std::nullopt;
    return exp.toInteger() - iat.toInteger();
}

QByteArray encodeSaved(const AuthUser &user, const QString &refreshToken)
{
    // The ID token and its expiry are never saved, so a restored session always needs a refresh
    // before it has an ID token.
    const QJsonObject saved{{QStringLiteral("uid"), user.uid},
                            {QStringLiteral("email"), user.email},
                            {QStringLiteral("refreshToken"), refreshToken}};
    return QJsonDocument(saved).toJson(QJsonDocument::Compact);
}

} // namespace

// --- AuthError ------------------------------------------------------------------------------

AuthError::AuthError(QString code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(std::move(code))
{
}

QString AuthError::code() const
{
    return m_code;
}

// --- Auth -----------------------------------------------------------------------------------

Auth::Auth(std::shared_ptr<HttpTransport> transport, AuthOptions options,
           std::shared_ptr<CredentialStore> credentials, NowMs nowMs)
    : m_transport(std::move(transport)),
      m_options(std::move(options)),
      m_credentials(std::move(credentials)),
      m_nowMs(nowMs ? std::move(nowMs) : NowMs(&QDateTime::currentMSecsSinceEpoch))
{
}

Auth::~Auth() = default;

AuthUser Auth::signUp(const QString &email, const QString &password)
{
    // Both entry points share signInWith and differ only in the endpoint path.
    return signInWith(QStringLiteral("/accounts:signUp"), email, password);
}

AuthUser Auth::signIn(const QString &email, const QString &password)
{
    return signInWith(QStringLiteral("/accounts:signInWithPassword"), email, password);
}

AuthUser Auth::signInWith(const QString &endpoint, const QString &email, const QString &password)
{
    const QJsonObject request{{QStringLiteral("returnSecureToken"), true},
                              {QStringLiteral("email"), email},
                              {QStringLiteral("password"), password}};
    const QJsonObject reply =
        post(*m_transport, m_options, endpointUrl(m_options.identityToolkitUrl, endpoint, m_options.apiKey),
             "application/json", QJsonDocument(request).toJson(QJsonDocument::Compact));
    // The expiry is measured from when the reply arrived: with a validity of 3600 seconds,
    // expiresAtMs is receivedAt + 3,600,000.
    const qint64 receivedAt = m_nowMs();

    Session session;
    session.user.uid = reply.value(QLatin1String("localId")).toString();
    session.user.email = reply.value(QLatin1String("email")).toString();
    session.idToken = reply.value(QLatin1String("idToken")).toString();
    session.refreshToken = reply.value(QLatin1String("refreshToken")).toString();
    const auto validity = validitySeconds(reply.value(QLatin1String("expiresIn")), session.idToken);
    if (session.user.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty()
        || !validity)
        throw malformedReply("the sign-in reply lacks the user or its tokens");
    // With the five-minute margin, such a token counts as fresh for its first 55 minutes.
    session.expiresAtMs = receivedAt + *validity * 1000;

    // The account as the service now holds it, as the official client reads it after every
    // sign-in; a refusal here (the account was deleted meanwhile) fails the sign-in.
    const QJsonObject lookup = post(
        *m_transport, m_options,
        endpointUrl(m_options.identityToolkitUrl, QStringLiteral("/accounts:lookup"), m_options.apiKey),
        "application/json",
        QJsonDocument(QJsonObject{{QStringLiteral("idToken"), session.idToken}})
            .toJson(QJsonDocument::Compact));
    const QJsonArray users = lookup.value(QLatin1String("users")).toArray();
    if (users.isEmpty() || !users.first().isObject())
        throw malformedReply("the account lookup found no user");
    const QJsonObject account = users.first().toObject();
    const QString lookedUpUid = account.value(QLatin1String("localId")).toString();
    // The lookup's uid and email replace the sign-in reply's when present; an empty email from
    // both falls back to the address the user typed.
    if (!lookedUpUid.isEmpty())
        session.user.uid = lookedUpUid;
    const QString lookedUpEmail = account.value(QLatin1String("email")).toString();
    if (!lookedUpEmail.isEmpty())
        session.user.email = lookedUpEmail;
    if (session.user.email.isEmpty())
        session.user.email = email;

    const AuthUser user = session.user;
    // No expected generation, so a sign-in always installs its session and saves it, replacing any
    // refresh in flight.
    commit(std::move(session), std::nullopt, StoreAction::Save);
    report();
    return user;
}

void Auth::signOut()
{
    commit(std::nullopt, std::nullopt, StoreAction::Clear);
    report();
}

std::optional<AuthUser> Auth::currentUser() const
{
    std::lock_guard lock(m_mutex);
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

bool Auth::isFresh(const Session &session) const
{
    // An empty ID token, as after a restore whose refresh failed, is never fresh, so the next call
    // refreshes.
    return !session.idToken.isEmpty() && session.expiresAtMs - m_nowMs() >= kRefreshMarginMs;
}

QString Auth::idToken()
{
    return usableIdToken(std::nullopt);
}

QString Auth::renewIdToken(const QString &refusedToken)
{
    // Treats the refused token as unusable even if it still looks fresh, so a token the server
    // rejected forces a refresh, unless another caller has already replaced it.
    return usableIdToken(refusedToken);
}

bool Auth::isUsable(const Session &session, const std::optional<QString> &refused) const
{
    // refused only rules out that exact token; any other fresh token is usable.
    return isFresh(session) && (!refused || session.idToken != *refused);
}

QString Auth::usableIdToken(const std::optional<QString> &refused)
{
    {
        // Fast path under m_mutex alone; no session gives an empty token, which means signed out.
        std::lock_guard lock(m_mutex);
        if (!m_session)
            return {};
        if (isUsable(*m_session, refused))
            return m_session->idToken;
    }

    std::optional<AuthError> failure;
    bool signedOut = false;
    {
        // m_refreshMutex lets only one refresh run at a time; waiters recheck after acquiring it
        // and usually find the refreshed token.
        std::lock_guard refreshing(m_refreshMutex);
        // Another caller may have refreshed, signed in or signed out while this one waited.
        Session current;
        quint64 generation = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_session)
                return {};
            if (isUsable(*m_session, refused))
                return m_session->idToken;
            current = *m_session;
            // The generation read here lets commit detect any sign-in or sign-out during the
            // network call below.
            generation = m_generation;
        }
        try {
            const Tokens tokens = refreshTokens(current.refreshToken);
            // The saved blob holds uid, email and refresh token, so storage is rewritten only when
            // the refresh token changed.
            const bool rotated = tokens.refreshToken != current.refreshToken;
            Session next = current;
            next.idToken = tokens.idToken;
            next.refreshToken = tokens.refreshToken;
            next.expiresAtMs = tokens.expiresAtMs;
            if (commit(std::move(next), generation, rotated ? StoreAction::Save : StoreAction::None))
                return tokens.idToken;
            // A sign-in or sign-out won meanwhile: its session, if any, is the current one.
            std::lock_guard lock(m_mutex);
            return m_session ? m_session->idToken : QString();
        } catch (const AuthError &e) {
            // Only the codes invalidatesSignIn lists end the session; any other failure, such as a
            // network error, keeps it and rethrows.
            if (invalidatesSignIn(e.code()))
                signedOut = commit(std::nullopt, generation, StoreAction::Clear);
            failure = e;
        }
    }
    // report runs after the refresh lock is released; the caller still gets the refresh error.
    if (signedOut)
        report();
    throw *failure;
}

Auth::Tokens Auth::refreshTokens(const QString &refreshToken)
{
    // The token endpoint takes a form-encoded body rather than JSON, so the refresh token is
    // percent-encoded into it.
    const QByteArray body = "grant_type=refresh_token&refresh_token="
                            + QUrl::toPercentEncoding(refreshToken);
    const QJsonObject reply =
        post(*m_transport, m_options,
             endpointUrl(m_options.secureTokenUrl, QStringLiteral("/token"), m_options.apiKey),
             "application/x-www-form-urlencoded", body);
    const qint64 receivedAt = m_nowMs();

    Tokens tokens;
    tokens.idToken = reply.value(QLatin1String("access_token")).toString();
    tokens.refreshToken = reply.value(QLatin1String("refresh_token")).toString();
    // A reply without a new refresh token keeps the old one, so a refresh never leaves the session
    // without one.
    if (tokens.refreshToken.isEmpty())
        tokens.refreshToken = refreshToken;
    const auto validity = validitySeconds(reply.value(QLatin1String("expires_in")), tokens.idToken);
    if (tokens.idToken.isEmpty() || !validity)
        throw malformedReply("the token reply lacks the new ID token or its validity");
    tokens.expiresAtMs = receivedAt + *validity * 1000;
    return tokens;
}

void Auth::restore()
{
    // Captured before reading storage, so a sign-in or sign-out during restore makes every commit
    // below do nothing.
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }

    std::optional<Session> saved;
    if (const std::optional<QByteArray> blob = m_credentials->load()) {
        const QJsonObject object = QJsonDocument::fromJson(*blob).object();
        Session session;
        session.user.uid = object.value(QLatin1String("uid")).toString();
        session.user.email = object.value(QLatin1String("email")).toString();
        session.refreshToken = object.value(QLatin1String("refreshToken")).toString();
        // A blob missing uid or refresh token, including one that is not JSON, is cleared from
        // storage.
        if (!session.user.uid.isEmpty() && !session.refreshToken.isEmpty())
            saved = std::move(session);
        else
            commit(std::nullopt, generation, StoreAction::Clear);   // unreadable: forget it
    }

    if (saved) {
        try {
            // The saved session has no ID token, so it is refreshed straight away to obtain one.
            const Tokens tokens = refreshTokens(saved->refreshToken);
            const bool rotated = tokens.refreshToken != saved->refreshToken;
            saved->idToken = tokens.idToken;
            saved->refreshToken = tokens.refreshToken;
            saved->expiresAtMs = tokens.expiresAtMs;
            commit(std::move(saved), generation, rotated ? StoreAction::Save : StoreAction::None);
        } catch (const AuthError &e) {
            // A non-invalidating failure, such as no network, still installs the session without
            // an ID token; idToken retries the refresh later.
            if (invalidatesSignIn(e.code()))
                commit(std::nullopt, generation, StoreAction::Clear);
            else
                commit(std::move(saved), generation, StoreAction::None);   // no ID token yet
        }
    }

    {
        std::lock_guard lock(m_mutex);
        // From here on commit keeps m_state in step with the session, and report starts emitting.
        m_restored = true;
        m_state = m_session ? AuthState::SignedIn : AuthState::SignedOut;
    }
    report();
}

bool Auth::commit(std::optional<Session> next, std::optional<quint64> expected, StoreAction action)
{
    // m_storeMutex is held across the whole call, from generation check to storage write.
    std::lock_guard storing(m_storeMutex);
    QByteArray blob;
    {
        std::lock_guard lock(m_mutex);
        // A stale expected generation installs nothing, writes nothing and returns false.
        if (expected && *expected != m_generation)
            return false;
        // The blob is encoded under m_mutex from the session being installed, so a Save never
        // writes another session's tokens.
        if (action == StoreAction::Save && next)
            blob = encodeSaved(next->user, next->refreshToken);
        m_session = std::move(next);
        ++m_generation;
        // Before restore finishes, state is left for restore to set, so the loading state is not
        // replaced by a premature signed-out.
        if (m_restored)
            m_state = m_session ? AuthState::SignedIn : AuthState::SignedOut;
    }
    // Store writes happen in the order the sessions were installed, since m_storeMutex is held
    // from installing to writing; a sign-out's clear can never be overtaken by an older save.
    switch (action) {
    case StoreAction::None:
        break;
    case StoreAction::Save:
        m_credentials->save(blob);
        break;
    case StoreAction::Clear:
        m_credentials->clear();
        break;
    }
    return true;
}

AuthState Auth::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void Auth::report()
{
    // m_reportMutex orders emissions, and follow takes it too, so a new listener's replay cannot
    // interleave with a report.
    std::lock_guard reporting(m_reportMutex);
    AuthState state = AuthState::Loading;
    AuthUser user;
    {
        std::lock_guard lock(m_mutex);
        // Nothing is emitted before restore has finished.
        if (!m_restored)
            return;
        state = m_state;
        if (m_session)
            user = m_session->user;
    }
    // A repeat is suppressed only if both the state and the uid match; a changed email with the
    // same uid emits nothing.
    if (m_reported && state == m_lastState && user.uid == m_lastUser.uid)
        return;
    m_reported = true;
    m_lastState = state;
    m_lastUser = user;
    emit stateChanged(state, user);
}

QMetaObject::Connection Auth::follow(QObject *context, std::function<void(AuthState, const AuthUser &)> apply,
                                     Qt::ConnectionType delivery)
{
    // Connecting and replaying under the report lock means no report can fall between them, so the
    // listener neither misses nor double-receives a state.
    std::lock_guard reporting(m_reportMutex);
    const QMetaObject::Connection connection =
        context ? connect(this, &Auth::stateChanged, context, apply, delivery)
                : connect(this, &Auth::stateChanged, apply);
    // Before the first report there is nothing to replay; the first report reaches the new
    // connection.
    if (m_reported) {
        if (context && delivery == Qt::QueuedConnection) {
            // Posted now, under the report lock, so it arrives before any later report.
            QMetaObject::invokeMethod(
                context, [apply, state = m_lastState, user = m_lastUser] { apply(state, user); },
                Qt::QueuedConnection);
        } else {
            apply(m_lastState, m_lastUser);
        }
    }
    return connection;
}

} // namespace vorna::cloud
