// The record-sync JSON coders: declared keys, padded Base64 bytes, GMT date texts, and the
// "QMSyncCryptoService" user information.
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"

#include "core/model/SyncRecords/Coding/QMRecordDates.h"

namespace {

// Sets up JSON coders by filling an options value and passing it to the coder. The record encoder
// and the record decoder take their user information from the map built here, which stays empty
// when there is no crypto service. The contentful decoder sets a custom date reader instead and
// carries no service. QMWebRecordCryptoService reads the service back out of one value of such a
// map.
std::map<QString, std::any> recordCryptoUserInfo()
{
    std::map<QString, std::any> info;
    if (std::shared_ptr<QMWebRecordCrypting> service = QMWebRecordCrypting::shared())
        info.emplace(QMJSONCryptoServiceUserInfoKey, service);
    return info;
}

} // namespace

const QMJSONEncoder& QMWebRecordJSONEncoder()
{
    // Initialised once, so a service installed after the first call does not reach this encoder.
    static const QMJSONEncoder encoder([] {
        QMJSONEncodingOptions options;
        options.dateStrategy = QMJSONDateStrategy::iso8601WithZ;
        options.userInfo = recordCryptoUserInfo();
        return options;
    }());
    return encoder;
}

QMJSONDecoder QMJuniperRecordJSONDecoder()
{
    QMJSONDecodingOptions options;
    options.dateStrategy = QMJSONDateStrategy::iso8601WithZ;
    options.userInfo = recordCryptoUserInfo();
    return QMJSONDecoder(std::move(options));
}

const QMJSONDecoder& QMContentfulDateJSONDecoder()
{
    static const QMJSONDecoder decoder([] {
        QMJSONDecodingOptions options;
        options.dateStrategy = QMJSONDateStrategy::custom;
        // When the value is not readable as a string, this returns without touching the date or
        // adding a second failure.
        options.customDateDecoding = [](QMJSONValueDecoder& decoder, QDateTime& date) {
            QString text;
            if (!decoder.decodeString(text))
                return;
            if (std::optional<QDateTime> parsed = QMRecordDates::contentfulDate(text))
                date = *parsed;
            else
                decoder.failDataCorrupted(QMRecordDates::contentfulDateError(text));
        };
        return options;
    }());
    return decoder;
}

std::shared_ptr<QMWebRecordCrypting> QMWebRecordCryptoService(const std::any& userInfoValue)
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The match is
    // exact, so the value must be stored as this very shared_ptr type.
    if (const auto* service = std::any_cast<std::shared_ptr<QMWebRecordCrypting>>(&userInfoValue))
        return *service;
    return nullptr;
}
