// The history requests: fetching after a token or date, and deleting before a token or date.
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"

namespace platform {

PersistentHistoryChangeRequest PersistentHistoryChangeRequest::fetchHistoryAfterToken(
    const std::optional<PersistentHistoryToken>& token)
{
    PersistentHistoryChangeRequest request;
    // An invalid token, such as a default one, counts as none, and the fetch then starts at the
    // first transaction.
    request.token = token && token->isValid() ? token : std::nullopt;
    return request;
}

PersistentHistoryChangeRequest PersistentHistoryChangeRequest::fetchHistoryAfterDate(const QDateTime& date)
{
    PersistentHistoryChangeRequest request;
    request.date = date;
    return request;
}

PersistentHistoryChangeRequest PersistentHistoryChangeRequest::deleteHistoryBeforeToken(
    const PersistentHistoryToken& token)
{
    PersistentHistoryChangeRequest request;
    request.kind = Kind::Delete;
    // Kept as given, unlike in the fetch, so an invalid token is not turned into a missing bound.
    // The bound is inclusive: a token numbered 7 covers transaction 7 too.
    request.token = token;
    return request;
}

PersistentHistoryChangeRequest PersistentHistoryChangeRequest::deleteHistoryBeforeDate(const QDateTime& date)
{
    PersistentHistoryChangeRequest request;
    request.kind = Kind::Delete;
    // The token stays unset, leaving the date as the only bound.
    request.date = date;
    return request;
}

} // namespace platform
