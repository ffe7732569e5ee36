#pragma once
// A stored "Template" record.

#include "_QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

class QMTemplate : public _QMTemplate {
public:
    // "uuid", "title", "richTextJSON", "defaultMedia", "tags" (an array of
    // the tag strings, left out when empty) and "userModifiedDate"; "journal"
    // is listed but never exported or imported (QMTemplateJSON.cpp).
    QMJSONProps jsonProps() const override;

    // The template with `uuid` (fetch limit 1), or null when there is none
    // or the fetch fails. Call on the context's queue.
    static QMTemplate* templateWith(const QString& uuid, platform::ManagedObjectContext& context);

    // Renames the journal in every template of `context` whose journalName
    // is `currentName`; nothing when `currentName` is empty or equals
    // `newName`. Does not save. Call on the context's queue.
    static void updateTemplatesWithCurrentJournalName(const QString& currentName, const QString& newName,
                                                      platform::ManagedObjectContext& context);

protected:
    // Saves of the user's changes stamp this date, which the record sync
    // compares with the server's.
    const QString& editDateKeyPath() const override
    {
        static const QString key = QStringLiteral("userModifiedDate");
        return key;
    }
};
