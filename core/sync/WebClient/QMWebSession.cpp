// A web session's base URL and token, and the token's description.
#include "core/sync/WebClient/QMWebSession.h"

// Hashes tokens and sessions in step with their defaulted equality, so both can key a QHash, and
// describes a token. An absent email hashes like an empty one, which costs only a collision.
size_t qHash(const QMWebAuthToken& token, size_t seed)
{
    return qHashMulti(seed, token.userID, token.token, token.email.value_or(QString()));
}

QString QMWebAuthToken::description() const
{
    return QStringLiteral("<QMWebAuthToken: 0x%1, userID:%2 email:%3>")
        .arg(quintptr(this), 0, 16)
        .arg(userID, email.value_or(QStringLiteral("(null)")));
}

size_t qHash(const QMWebSession& session, size_t seed)
{
    return session.authToken ? qHashMulti(seed, session.baseURL, *session.authToken) : qHash(session.baseURL, seed);
}
