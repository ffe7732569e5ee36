// A journal's linked Instagram account: its user name with the at sign, and whether its token
// expired.
#include "core/sync/WebRecords/Account/QMWebInstagramAccount.h"

#include <QHashFunctions>

std::optional<QString> QMWebInstagramAccount::usernameIncludingAt() const
{
    if (!username)
        return std::nullopt;
    return QLatin1Char('@') + *username;
}

bool QMWebInstagramAccount::isTokenExpired() const
{
    return !accessToken || accessToken->contains(QLatin1String("expired_token"), Qt::CaseSensitive);
}

size_t qHash(const QMWebInstagramAccount& account, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, account.journalId.value_or(QString()));
    seed = combine(seed, account.journalId.has_value());
    seed = combine(seed, account.postCount.value_or(0));
    seed = combine(seed, account.postCount.has_value());
    seed = combine(seed, account.username.value_or(QString()));
    seed = combine(seed, account.username.has_value());
    seed = combine(seed, account.initialSync);
    seed = combine(seed, account.lastSyncedDate ? account.lastSyncedDate->toMSecsSinceEpoch() : qint64(-1));
    seed = combine(seed, account.lastSyncedDate.has_value());
    seed = combine(seed, account.accessToken.value_or(QString()));
    return combine(seed, account.accessToken.has_value());
}
