#pragma once
// The restriction list shipped as the core resource "RestrictedEntryIDs"
// (a property list): journal sync identifier -> { "userID": the user the
// journal belongs to, "entryIDs": the restricted entries' uuids }. Read
// anew each time a list is made; immutable afterwards.

#include "qmcoresync_export.h"
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QMCORESYNC_EXPORT QMRestrictedEntryInfo {
public:
    struct RestrictedJournalInfo {
        QStringList entryIDs;
        QString expectedUserID;

        bool operator==(const RestrictedJournalInfo& other) const = default;
    };

    // Loaded from the core bundle; none, after the warning "Unable to find
    // restricted entry IDs plist.", when the resource is missing or its root
    // is not a dictionary. A malformed journal item is skipped with the
    // warning "Unable to read restricted journal info".
    static std::optional<QMRestrictedEntryInfo> make();
    // The same from the property list at `path`.
    static std::optional<QMRestrictedEntryInfo> fromFile(const QString& path);

    // Keyed by journal sync identifier, in the file dictionary's key order.
    const QMap<QString, RestrictedJournalInfo>& restrictionInfosByJournalID() const
    {
        return m_restrictionInfosByJournalID;
    }
    // The entry IDs of every journal as one list: journals in key order,
    // entries in file order.
    QStringList allEntryIDs() const;

private:
    QMap<QString, RestrictedJournalInfo> m_restrictionInfosByJournalID;
};
