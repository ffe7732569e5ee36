#pragma once
// The content of a "template" record, sealed with the account's content
// key: an entry template. Every field is lenient and left out when absent:
// "title", "richText" (the body as rich-text JSON), "order" (number),
// "journalSyncID", "journalName", "tags" (array of texts), "defaultMedia".

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/Coding/Lenient.h"

#include <QStringList>

class QMTemplate;

struct QMCORESYNC_EXPORT QMWebTemplate {
    using SyncableType = QMTemplate;

    Lenient<QString> title;
    Lenient<QString> richText;
    Lenient<double> order;
    Lenient<QString> journalSyncID;
    Lenient<QString> journalName;
    Lenient<QStringList> tags;
    Lenient<QString> defaultMedia;

    // "template".
    static QString kind();
    static void setKind(const QString& kind);
    static bool requiresEncryption() { return true; }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "title", &QMWebTemplate::title },
            QMJSONField { "richText", &QMWebTemplate::richText }, QMJSONField { "order", &QMWebTemplate::order },
            QMJSONField { "journalSyncID", &QMWebTemplate::journalSyncID },
            QMJSONField { "journalName", &QMWebTemplate::journalName }, QMJSONField { "tags", &QMWebTemplate::tags },
            QMJSONField { "defaultMedia", &QMWebTemplate::defaultMedia });
    }

    // The template's values one to one; the order always, texts and tags
    // when set.
    static QMWebTemplate fromSyncable(QMTemplate& localTemplate);
    // Writes what differs: an absent text or tag list clears the stored one,
    // an absent order keeps it. A template that received its content is no
    // longer a placeholder. Call on the template's queue.
    void update(QMTemplate& localTemplate) const;

    bool operator==(const QMWebTemplate& other) const = default;
};
