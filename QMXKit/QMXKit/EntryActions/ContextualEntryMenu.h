#pragma once
// The context menu of one entry or a selection of entries: their word and
// character counts, Edit (move, copy, merge, tags, date, place, pin,
// favourite), Version History, Share, Export, Open In…, and Trash — or, for
// entries in the Trash, Restore and Delete Permanently. The application
// makes a new one every time a context menu is asked for.
//
// Reading, versions, trashing, deleting and restoring are offered to the
// responder chain first (a journal window does them better); the menu
// carries them out itself only when nobody takes them.
//
// The Edit submenu's Location item opens the shared location editor at
// the pointer, for every entry of the menu.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXMenuEditEntry.h"

#include "platform/ui/Responder.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMXMenuExportEntry;
class QMXMenuOpenWithEntry;
class QMXMenuShareEntry;
class QMXMultipleEntryTagEditingController;

namespace platform {
class ManagedObjectContext;
}

struct QMXKIT_EXPORT QMXContextualEntryMenuCounts {
    quint64 words = 0;
    quint64 chars = 0;
    quint64 entries = 0;
    static QMXContextualEntryMenuCounts countsFromEntries(const QSet<QMEntry*>& entries);
};

class QMXKIT_EXPORT ContextualEntryMenuDelegate {
public:
    virtual ~ContextualEntryMenuDelegate() = default;
    virtual void handleMenuWillOpen() = 0;
    virtual void handleMenuDidClose() = 0;
};

struct ContextMenuItemInfo {
    QString title;
    qint64 tag = 0;
    QString selector;
    bool enabled = true;
    bool alwaysDisplay = false;
    std::function<bool()> validator;
    std::optional<QColor> titleColor;
    QMenu* submenu = nullptr;
};

class QMXKIT_EXPORT ContextualEntryMenu : public QMenu, private QMXMenuEditEntryDelegate {
    Q_OBJECT
public:
    enum Tag {
        wordsCount = 1,
        charactersCount = 2,
        edit = 3,
        share = 4,
        exportItem = 5,
        openIn = 6,
        trash = 7,
        separator = 19,
        restore = 21,
        deletePermanently = 22,
        versionHistory = 23,
    };
    using EntryIDToURLBlock = std::function<QUrl(const QString& entryID)>;

    ContextualEntryMenu(platform::ManagedObjectContext* context, bool showCounts, QWidget* parent = nullptr);
    ~ContextualEntryMenu() override;

    platform::ManagedObjectContext* context() const { return m_context; }
    bool showCounts() const { return m_showCounts; }
    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);
    const std::optional<QList<QMEntry*>>& entries() const { return m_entries; }
    void setEntries(const std::optional<QList<QMEntry*>>& entries);
    // Every entry of the selection and the clicked one, once each.
    QSet<QMEntry*> allEntries() const;

    QWidget* positioningViewForPopups() const { return m_positioningView.data(); }
    void setPositioningViewForPopups(QWidget* view) { m_positioningView = view; }
    void setOutlineDelegate(ContextualEntryMenuDelegate* delegate) { m_outlineDelegate = delegate; }
    void setEntryIDToURLBlock(EntryIDToURLBlock block) { m_entryIDToURLBlock = std::move(block); }

    const QList<ContextMenuItemInfo>& itemInfo() const { return m_itemInfo; }
    QAction* itemWithTag(int tag) const;
    QMXMenuEditEntry* editMenu() const { return m_editMenu; }
    QMXMenuShareEntry* shareMenu() const { return m_shareMenu; }
    QMXMenuExportEntry* exportMenu() const { return m_exportMenu; }
    QMXMenuOpenWithEntry* openInMenu() const { return m_openInMenu; }

    // Shows and hides the items by the entries (called as the menu opens).
    void validateItems();
    // Fills the count rows (called as the menu opens).
    void menuNeedsUpdate();

    void versionHistoryClicked();
    void deleteItemClicked();
    void permanentlyDeleteItemClicked();
    // Offers the deletion to the responder chain first, else asks and deletes.
    void deleteAllEntries(const QString& responderAction, bool permanentDeletion);
    void restoreItemClicked();
    void tagItemClicked();
    void showLocationEditor();
    // Trash or permanent deletion with its question; true when it ran (the
    // question answered either way).
    bool deleteEntriesInteractively(const QSet<QMEntry*>& entries, bool permanentDeletion);
    // The view and rectangle a popover of the menu appears at.
    void presentPopoverAtPositionWithBlock(const std::function<void(QWidget* view, const QRect& rect)>& block);
    static bool sendActionUpResponderChain(const QString& action, const platform::ActionSender& sender);

    // Whether a user is signed in when a menu is made; the shared net
    // services by default. Tests put theirs.
    static void setSignedInProvider(std::function<bool()> provider);

    QMXMultipleEntryTagEditingController* tagEditor() const { return m_tagEditor.get(); }

    // QMXMenuEditEntryDelegate
    void presentTagSelection() override;
    void presentLocationSelection() override;
    void editDateClicked() override;

private:
    using EntriesBlock = std::function<QList<QMEntry*>()>;
    // The rows, in the order the menu shows them.
    static ContextMenuItemInfo separatorItemInfo();
    void appendCountItems();
    void appendEditItems();
    void appendShareExportAndOpenInItems();
    void appendTrashItems();
    void addItemForInfo(const ContextMenuItemInfo& info);
    void runItemAction(qint64 tag);
    void connectOpeningAndClosing();
    // What the submenus ask for; empty once the menu is gone.
    EntriesBlock providedEntriesBlock();
    EntriesBlock allEntriesBlock();

    bool containsTrashedEntries() const;
    bool oneLiveEntry() const;
    bool liveEntries() const;
    bool trashedEntries() const;
    bool hasAnyEntry() const;
    QList<QMEntry*> providedEntries() const;
    void refreshVisibility();

    platform::ManagedObjectContext* m_context = nullptr;
    QList<ContextMenuItemInfo> m_itemInfo;
    bool m_showCounts = false;
    QMEntry* m_entry = nullptr;
    std::optional<QList<QMEntry*>> m_entries;
    QPointer<QWidget> m_positioningView;
    ContextualEntryMenuDelegate* m_outlineDelegate = nullptr;
    EntryIDToURLBlock m_entryIDToURLBlock;
    QMXMenuEditEntry* m_editMenu = nullptr;
    QMXMenuShareEntry* m_shareMenu = nullptr;
    QMXMenuExportEntry* m_exportMenu = nullptr;
    QMXMenuOpenWithEntry* m_openInMenu = nullptr;
    std::shared_ptr<QMXMultipleEntryTagEditingController> m_tagEditor;
};
