#pragma once
// The content of the "syncSettings" record: {"user_has_opted_out_of_sync":
// bool, "only_store_master_key_locally": bool}, both required. It travels
// unsealed, so every device can read the opt-out before it has keys.

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

class QMSyncSettings;

struct QMCOREMODEL_EXPORT QMWebSyncSettings {
    using SyncableType = QMSyncSettings;

    bool userHasOptedOutOfSync = false;
    bool onlyStoreMasterKeyLocally = false;

    // "syncSettings".
    static QString kind();
    static void setKind(const QString& kind);
    // False.
    static bool requiresEncryption();
    static void setRequiresEncryption(bool value);

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "user_has_opted_out_of_sync", &QMWebSyncSettings::userHasOptedOutOfSync },
            QMJSONField { "only_store_master_key_locally", &QMWebSyncSettings::onlyStoreMasterKeyLocally });
    }

    static QMWebSyncSettings fromSyncable(QMSyncSettings& settings);
    // Assigns both flags.
    void update(QMSyncSettings& settings) const;

    bool operator==(const QMWebSyncSettings& other) const = default;
};
