// Tag editing for several entries in the tag picker: shared and partial tags, each change written
// and saved at once.
#include "QMXKit/EntryActions/QMXMultipleEntryTagEditingController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QTimer>

namespace {

// Connects the tag picker to a fixed set of entries: the constructor configures the picker from
// them, and each change of selection comes back through the delegate method, which rewrites the
// tags of the entries and saves. Picker items are turned back into tags here, leaving out null
// items and those that stand for something other than a tag. The popover refers to the controller
// as its delegate, so the controller holds itself from showing to closing and disposes of the
// popover when it is destroyed. It has to be owned by a shared_ptr before it is presented.
QSet<QMTag*> tagsOfItems(const QList<QMXTagsPopoverItem>& items)
{
    QSet<QMTag*> tags;
    for (const QMXTagsPopoverItem& item : items) {
        if (auto* tag = dynamic_cast<QMTag*>(item ? item->representedObject() : nullptr))
            tags.insert(tag);
    }
    return tags;
}

} // namespace

QMXMultipleEntryTagEditingController::QMXMultipleEntryTagEditingController(const QSet<QMEntry*>& entries)
    : m_entries(entries)
{
    platform::ManagedObjectContext* moc = context();
    if (!moc)
        return;
    QMXTagsPopover* popover = QMXTagsPopover::popoverWithControllerContext(moc, this);
    QMXTagsPopoverViewController* controller = popover->tagsController();
    controller->showStateButton = true;
    controller->setAllowsCreatingTags(true);
    controller->configureForTagsFromEntries(QList<QMEntry*>(m_entries.begin(), m_entries.end()));
    // Only a removal gets a question; adding a tag returns no text.
    controller->confirmationForChange
        = [](QMXTagsPopoverViewController*, const QMXTagsPopoverItem& item, bool adding) -> std::optional<QString> {
        if (adding || !item)
            return std::nullopt;
        return removalConfirmationText(item->popoverTagDisplayName());
    };
    m_popover = popover;
}

QMXMultipleEntryTagEditingController::~QMXMultipleEntryTagEditingController()
{
    if (m_popover)
        m_popover->deleteLater();
}

platform::ManagedObjectContext* QMXMultipleEntryTagEditingController::context() const
{
    // The first entry found with a context decides, and the order of a set is not fixed, so the
    // entries are expected to share one context.
    for (QMEntry* entry : m_entries) {
        if (entry && entry->managedObjectContext())
            return entry->managedObjectContext();
    }
    return nullptr;
}

QString QMXMultipleEntryTagEditingController::removalConfirmationText(const QString& displayName)
{
    return QMXKitLocalizedString(
        QStringLiteral("Are you sure you want to remove the tag '%@' from all selected entries?"),
        QStringLiteral(
            "Confirmation text asking user if they are sure they want to remove a tag from a set of entries."))
        .replace(QStringLiteral("%@"), displayName);
}

void QMXMultipleEntryTagEditingController::presentEditorRelativeToRect(
    const QRect& rect, QWidget* view, platform::Popover::Edge preferredEdge)
{
    if (!m_popover)
        return;
    // The popover stores these blocks, so they hold the controller weakly; a strong reference
    // would keep it alive for as long as the popover has them.
    const std::weak_ptr<QMXMultipleEntryTagEditingController> weakSelf = weak_from_this();
    m_popover->willShowBlock = [weakSelf](QMXPopover* popover) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (self->willShowBlock)
            self->willShowBlock(popover);
        // A deliberate cycle: the controller owns itself while the popover shows, and the close
        // block breaks it.
        self->m_keepAlive = self;
    };
    m_popover->didCloseBlock = [weakSelf](QMXPopover* popover) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (self->didCloseBlock)
            self->didCloseBlock(popover);
        // Let go once the popover has finished closing.
        QTimer::singleShot(0, popover, [self] { self->m_keepAlive.reset(); });
    };
    m_popover->show(rect, view, preferredEdge);
}

void QMXMultipleEntryTagEditingController::tagsPopoverViewControllerDidChangeSelectedTags(
    QMXTagsPopoverViewController* controller, const QList<QMXTagsPopoverItem>& selected)
{
    const QSet<QMTag*> chosen = tagsOfItems(selected);
    const QSet<QMTag*> partial
        = tagsOfItems(controller ? controller->partiallySelectedTags() : QList<QMXTagsPopoverItem>());
    for (QMEntry* entry : m_entries) {
        QSet<QMTag*> tags;
        // With entry A tagged x and y, entry B tagged y, x partly chosen, and y and z chosen, A
        // gets x, y, z and B gets y, z. If y is then taken away, it is in neither set, so A keeps
        // x, z and B keeps z.
        for (QMTag* tag : entry->tagsSet().values()) {
            if (partial.contains(tag))
                tags.insert(tag);
        }
        tags.unite(chosen);
        entry->setTags(QList<QMTag*>(tags.begin(), tags.end()));
    }
    platform::ManagedObjectContext* moc = context();
    if (!moc)
        return;
    const QMStatus saved = moc->save();
    if (!saved) {
        QMXLogError("Error saving tag changes: %@", saved.error().localizedDescription());
        moc->rollback();
    }
}
