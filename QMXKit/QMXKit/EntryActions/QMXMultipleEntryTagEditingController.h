#pragma once
// Tags of several entries at once, in the tag picker: a tag chosen is given
// to every entry, a tag taken away is removed from every entry. The
// controller keeps itself alive while its popover shows and tells
// didCloseBlock when it closes (the caller saves).
//
// Main thread only.

#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"
#include "platform/ui/Popover.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QMEntry;

class QMXMultipleEntryTagEditingController : public QMXTagsPopoverViewControllerDelegate,
                                             public std::enable_shared_from_this<QMXMultipleEntryTagEditingController> {
public:
    explicit QMXMultipleEntryTagEditingController(const QSet<QMEntry*>& entries);
    ~QMXMultipleEntryTagEditingController() override;

    std::function<void(QMXTagsPopover* popover)> didCloseBlock;

    const QList<QMEntry*>& entries() const { return m_entries; }
    QMXTagsPopover* popover() const { return m_popover.data(); }
    void presentEditorRelativeToRect(const QRect& rect, QWidget* view, platform::Popover::Edge preferredEdge);

    // Adds or removes the tag named `name` on every entry.
    void addTagToEntries(const QString& name);
    void removeTagFromEntries(const QString& name);

    void tagsPopoverViewControllerDidSelectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem& item) override;
    void tagsPopoverViewControllerDidDeselectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem& item) override;

private:
    QList<QMEntry*> m_entries;
    QPointer<QMXTagsPopover> m_popover;
    std::shared_ptr<QMXMultipleEntryTagEditingController> m_keepAlive;
};
