// The tag chip menu: "Remove Tag" and "Add Tag To Filter", each offered while its handler is set.
#include "QMXKit/Pickers/QMXRoundedTagsPopupMenu.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Tags/QMTag.h"
#include "platform/ui/text/Mnemonics.h"

// Rebuilds its two items each time the menu is about to show, so handlers may be set or cleared
// between openings. update() has syncItem reuse, create or drop each item, then inserts the
// survivors at the top.
QMXRoundedTagsPopupMenu::QMXRoundedTagsPopupMenu(QWidget* parent)
    : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, &QMXRoundedTagsPopupMenu::update);
    platform::keepMenuMnemonics(this);
}

QAction* QMXRoundedTagsPopupMenu::syncItem(QAction* old, const Handler& handler, const QString& title)
{
    const bool inThisMenu = old && actions().contains(old);
    if (!handler) {
        if (inThisMenu)
            removeAction(old);
        return nullptr;
    }
    // An item already in the menu is taken out, so that update() can put it back at the top. The
    // title is used only for a new item; a reused one keeps its own.
    QAction* item = old;
    if (inThisMenu) {
        removeAction(old);
    } else if (!old || old->parent() != this) {
        item = new QAction(title, this);
    }
    // Drops the connection from the previous opening; without this the second opening would run
    // the handler twice for one click.
    item->disconnect(this);
    // The item runs the handler it was made with, even if the menu's changes.
    const Handler copy = handler;
    connect(item, &QAction::triggered, this, [this, copy] { copy(this); });
    return item;
}

void QMXRoundedTagsPopupMenu::update()
{
    m_deleteTagMenuItem = syncItem(m_deleteTagMenuItem, deleteTagHandler,
        QMXKitLocalizedString(QStringLiteral("Remove Tag"), QStringLiteral("Menu item for removing a tag")));
    m_addTagToFilterMenuItem = syncItem(m_addTagToFilterMenuItem, addTagToFilterHandler,
        QMXKitLocalizedString(
            QStringLiteral("Add Tag To Filter"), QStringLiteral("Menu item for adding a tag to a list.")));
    // Inserted in reverse, each before the current first action, so "Remove Tag" ends up on top.
    // In an empty menu value(0) is null and insertAction appends.
    if (m_addTagToFilterMenuItem)
        insertAction(actions().value(0), m_addTagToFilterMenuItem);
    if (m_deleteTagMenuItem)
        insertAction(actions().value(0), m_deleteTagMenuItem);
}

QMTag* QMXRoundedTagsPopupMenu::selectedTagInContext(platform::ManagedObjectContext* context) const
{
    if (!context || selectedTagName.isEmpty())
        return nullptr;
    return QMTag::existingTagWithName(selectedTagName, *context);
}
