#pragma once
// The restriction list shipped as the core resource "RestrictedEntryIDs"
// (a property list): journal ID -> { "userID": the user expected to own
// the journal, "entryIDs": the restricted entry IDs }.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QMRestrictedEntryInfo {
public:
    struct Journal {
        QString userID;
        QStringList entryIDs;
    };

    // Loaded from the core bundle; none (after a warning) when the resource
    // is missing or unreadable.
    static std::optional<QMRestrictedEntryInfo> make();
    // Loaded from the property list at `path`; same failure rules.
    static std::optional<QMRestrictedEntryInfo> fromFile(const QString& path);

    const QHash<QString, Journal>& journals() const { return m_journals; }
    // The entry IDs of every journal, as one list.
    QStringList allEntryIDs() const;

private:
    QHash<QString, Journal> m_journals;
};
