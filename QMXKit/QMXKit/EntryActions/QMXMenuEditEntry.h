#pragma once
// The Edit submenu of the entry menu: move the entries to another journal,
// copy them into one, merge several into one, their tags and date, the
// place's own menu (QMXLocationMenu: maps, address, removal, and Edit), pin
// and favourite. Tag and date editing are only guarded here (an entry the
// store marks read-only stops them, with the offer to edit it anyway where
// that is allowed) and then handed to the presentation delegate, which
// knows where popovers go, as is the place menu's Edit; everything else
// happens here and saves the context.
//
// The items are built the first time the menu opens, the place menu for
// the entries of that moment; every other action asks the entry provider
// for the entries afresh.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QMenu>
#include <QPointer>

#include <functional>

class QMEntry;
class QMJournal;

#include "platform/ui/Alert.h"

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXMenuEditEntryDelegate {
public:
    virtual ~QMXMenuEditEntryDelegate() = default;
    virtual void presentTagSelection() = 0;
    virtual void presentLocationSelection() = 0;
    virtual void editDateClicked() = 0;
};

class QMXKIT_EXPORT QMXMenuEditEntry : public QMenu {
    Q_OBJECT
public:
    enum Tag { moveTo = 8, copyTo = 9, merge = 10, tag = 11, location = 12, date = 13, pin = 14, favorite = 15 };
    using EntryProvider = std::function<QList<QMEntry*>()>;

    explicit QMXMenuEditEntry(const QString& title = {}, QWidget* parent = nullptr);

    platform::ManagedObjectContext* context() const { return m_context; }
    void setContext(platform::ManagedObjectContext* context) { m_context = context; }
    QMXMenuEditEntryDelegate* presentationDelegate() const { return m_delegate; }
    void setPresentationDelegate(QMXMenuEditEntryDelegate* delegate) { m_delegate = delegate; }
    void setEntryProvider(EntryProvider provider) { m_entryProvider = std::move(provider); }
    QList<QMEntry*> entries() const { return m_entryProvider ? m_entryProvider() : QList<QMEntry*>(); }

    // Builds the items the first time; later calls change nothing.
    void menuNeedsUpdate();
    // Enables the items by the entries of now.
    void validateItems();
    QAction* itemWithTag(int tag) const;
    QMenu* moveToMenu() const { return m_moveToMenu; }
    QMenu* copyToMenu() const { return m_copyToMenu; }

    void moveToItemClicked(QAction* sender);
    void copyToItemClicked(QAction* sender);
    void mergeItemClicked();
    void tagItemClicked();
    void editDateClicked();
    void pinItemClicked(QAction* sender);
    void favoriteItemClicked(QAction* sender);
    void showLocationEditor();

    // Whether the item state of a flag is on (every entry), off (none) or
    // mixed.
    static Qt::CheckState stateForFlags(const QList<bool>& flags);
    Qt::CheckState pinState() const { return m_pinState; }
    Qt::CheckState favoriteState() const { return m_favoriteState; }
    // The merge question of the last merge, while it shows.
    platform::Alert* mergeAlert() const { return m_mergeAlert.data(); }

private:
    QMenu* journalList(bool forMove, const QList<QMEntry*>& entries);
    // Stops at the first entry the store marks read-only (offering the
    // override); true when every entry may change.
    bool entriesMayChange(const QList<QMEntry*>& entries, QAction* sender);
    void save();

    platform::ManagedObjectContext* m_context = nullptr;
    QMXMenuEditEntryDelegate* m_delegate = nullptr;
    EntryProvider m_entryProvider;
    QMenu* m_moveToMenu = nullptr;
    QMenu* m_copyToMenu = nullptr;
    Qt::CheckState m_pinState = Qt::Unchecked;
    Qt::CheckState m_favoriteState = Qt::Unchecked;
    QPointer<platform::Alert> m_mergeAlert;
};
