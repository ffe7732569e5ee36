#include "QMCore/WebClient/QMWebSession.h"

size_t qHash(const QMWebAuthToken& token, size_t seed)
{
    return qHashMulti(seed, token.userID, token.token, token.email.value_or(QString()));
}

size_t qHash(const QMWebSession& session, size_t seed)
{
    return session.authToken ? qHashMulti(seed, session.baseURL, *session.authToken) : qHash(session.baseURL, seed);
}
