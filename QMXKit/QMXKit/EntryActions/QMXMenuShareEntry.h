#pragma once
// The Share submenu of the entry menu: "Copy Entry URL" (one entry only:
// its link on the clipboard), then the desktop's share targets for the
// entries' text — an e-mail through the desktop's mail program (the
// window's "handleEmailForEntries:" command with the entries) and "Save to
// disk" (the text as a file). Rebuilt every time it opens; the shared texts
// are made once per set of entries.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"

#include "platform/text/AttributedString.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>

class QMEntry;

class QMXKIT_TESTING_EXPORT QMXMenuShareEntry : public QMenu {
    Q_OBJECT
public:
    using EntryProvider = std::function<QList<QMEntry*>()>;
    using EntryIDToURLBlock = std::function<QUrl(const QString& entryID)>;

    static constexpr int singleEntryTag = 1000;
    enum class Service { email, saveToDisk };

    explicit QMXMenuShareEntry(QWidget* parent = nullptr);

    // The stored entries; when none, the provider's (then stored).
    QList<QMEntry*> entries();
    void setEntries(const QList<QMEntry*>& entries);
    void setEntryProvider(EntryProvider provider) { m_entryProvider = std::move(provider); }
    void setEntryIDToURLBlock(EntryIDToURLBlock block) { m_entryIDToURLBlock = std::move(block); }

    // The entries' texts, made once per set of entries.
    QList<platform::AttributedString> entrySharedItems();
    // All the shared texts as one plain text, an empty line between two.
    QString sharedPlainText();

    // Rebuilds the items (done every time the menu opens).
    void menuWillOpen();
    QAction* copyEntryURLItem() const { return m_copyEntryURLItem; }
    QAction* serviceItem(Service service) const;

    void copyEntryURLClicked();
    void shareFromService(Service service);
    // The service of the last "Save to disk", while its sheet shows.
    QMXSaveToDiskSharingService* saveToDiskService() const { return m_saveToDisk.data(); }

private:
    QList<QMEntry*> m_entries;
    EntryProvider m_entryProvider;
    EntryIDToURLBlock m_entryIDToURLBlock;
    std::optional<QList<platform::AttributedString>> m_cachedExportItems;
    QAction* m_copyEntryURLItem = nullptr;
    QPointer<QMXSaveToDiskSharingService> m_saveToDisk;
};
