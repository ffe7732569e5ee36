#pragma once
// Tags of several entries at once, in the tag picker: tags every entry
// carries show as chosen, tags only some carry as partly chosen. Each change
// is written to every entry and saved at once: a chosen tag goes on every
// entry, a tag taken away comes off every entry that had it (after the user
// confirms), and a tag left partly chosen stays on exactly the entries that
// had it. A failed save is logged and the context rolled back.
//
// The controller keeps itself alive from the moment its popover shows until
// it closes, so the caller need not hold it.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXMultipleEntryEditingController.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

class QMEntry;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_TESTING_EXPORT QMXMultipleEntryTagEditingController
    : public QMXMultipleEntryEditingController,
      public QMXTagsPopoverViewControllerDelegate,
      public std::enable_shared_from_this<QMXMultipleEntryTagEditingController> {
public:
    // Builds the popover on the context of one of the entries (none: no
    // popover, and presenting does nothing).
    explicit QMXMultipleEntryTagEditingController(const QSet<QMEntry*>& entries);
    ~QMXMultipleEntryTagEditingController() override;

    const QSet<QMEntry*>& entries() const { return m_entries; }
    QMXTagsPopover* popover() const { return m_popover.data(); }
    platform::ManagedObjectContext* context() const;
    // Set while the popover shows.
    bool isKeptAlive() const { return m_keepAlive != nullptr; }

    void presentEditorRelativeToRect(const QRect& rect, QWidget* view, platform::Popover::Edge preferredEdge) override;

    // The question asked before a tag comes off the entries.
    static QString removalConfirmationText(const QString& displayName);

    void tagsPopoverViewControllerDidChangeSelectedTags(
        QMXTagsPopoverViewController* controller, const QList<QMXTagsPopoverItem>& selected) override;

private:
    QSet<QMEntry*> m_entries;
    QPointer<QMXTagsPopover> m_popover;
    std::shared_ptr<QMXMultipleEntryTagEditingController> m_keepAlive;
};
