#pragma once
// Journal items for any menu: one item per visible journal (the Trash and
// hidden journals left out), by sort order and then name, each with the
// journal's colour square as icon, a check mark for the selected journals
// and, while a modifier is set, the shortcuts 1 to 9 on the first nine.
// Every item it places carries the tag 1000, so placing again replaces
// its earlier items wherever they are and leaves the menu's other items.
//
// Main thread; the fetch runs in the given context on the calling thread.

#include "qmxkit_export.h"
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

inline constexpr int QMXJournalListMenuItemTag = 1000;

// The tag of a menu item (0 without one) and the journal it stands for.
QMXKIT_EXPORT int QMXMenuItemTag(const QAction* item);
QMXKIT_EXPORT void QMXSetMenuItemTag(QAction* item, int tag);
QMXKIT_EXPORT QMJournal* QMXJournalOfMenuItem(const QAction* item);

class QMXKIT_EXPORT QMXJournalListMenuPopulator {
public:
    using ItemAction = std::function<void(QMJournal* journal)>;

    // 0 (the default) gives no shortcuts.
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_modifiers; }
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers modifiers) { m_modifiers = modifiers; }
    const QList<QMJournal*>& selectedJournals() const { return m_selectedJournals; }
    void setSelectedJournals(const QList<QMJournal*>& journals) { m_selectedJournals = journals; }

    // Places the items after `afterItem` (at the top without one), each
    // calling `action` with its journal. The context defaults to the shared
    // data model's main one. False when no journal was placed; a failed
    // fetch is logged and leaves the menu as it was.
    bool placeJournalItemsInMenu(
        QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, const ItemAction& action) const;

    // A 12 x 12 rounded square (radius 3) of the journal's colour, or of
    // 0x363636 for no journal or one without colour.
    static QIcon generateImageIconForJournal(QMJournal* journal);

private:
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    QList<QMJournal*> m_selectedJournals;
};
