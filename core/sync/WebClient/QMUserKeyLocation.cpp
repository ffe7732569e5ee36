// Adding and dropping where the user's master key is kept at /api/users/master_key_storage.
#include "core/sync/WebClient/QMUserKeyLocation.h"

#include "core/sync/WebClient/QMWebClient.h"

#include <nlohmann/json.hpp>

QMResult<QByteArray> QMUpdateUserKeyLocation(QMWebClient& client, QMWebUser::UserKeyStorageLocation location, bool kept)
{
    // dump() adds the quotes and any escapes that make the name a JSON string: a raw value abc
    // travels as the five bytes "abc".
    const QByteArray body
        = QByteArray::fromStdString(nlohmann::json(QMWebUser::rawValue(location).toStdString()).dump());
    // The body goes in as explicit bytes, with no parameters or extra headers.
    const QMURLRequest request = client.buildRequest(kept ? HTTPMethod::Post : HTTPMethod::Delete,
        QStringLiteral("/api/users/master_key_storage"), std::nullopt, std::nullopt, body);
    return client.executeForData(request);
}
