#pragma once
// The task lists of rendered entry pages: a pipe of the entry HTML renderer
// (priority 1, so it runs on the entry's markdown) that turns each task line
// ("- [ ] text", "- [x] text") into a list item with a check box, adjacent
// task lines sharing one list. Each box carries its task's index, the
// number of task lines and the entry's identifier; the page script
// "TaskListCheckboxClickHandler.js" turns a click into a URL with the scheme
// "task-list-item-changed" and those three query items, which the page's
// host hands to handleActionURLIfPossible() to flip that task's mark in the
// entry's markdown and save it.
//
// A click acts only on an entry that the page shows: the host names them,
// and an action for any other entry changes nothing. An action for a text
// whose number of task lines changed since the page was made changes
// nothing either. Pages that show the boxes load no remote or local
// resource and run no script but this handler (the host's rules).
//
// No state; any thread, the context's queue for actions.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMTextRendererPipe.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QMEntry;

namespace platform {
class ManagedObjectContext;
}

class QMCORESERVICES_TESTING_EXPORT QMTextRenderPipeTaskList : public QMTextRendererPipe {
public:
    static inline const QString actionURLScheme = QStringLiteral("task-list-item-changed");

    unsigned priority() const override { return 1; }
    // The bundle's "TaskListCheckboxClickHandler.js"; empty when it is
    // missing or unreadable.
    std::optional<QString> javascript() const override;
    // With an entry: embedCheckboxes(); without one the text as it is.
    QString processPipedText(const QString& text, QMEntry* entry) override;
    virtual QString embedCheckboxes(const QString& text, QMEntry& entry);

    // True for a task-list action URL, whether or not anything changed.
    // Changes only an entry whose uuid is in `displayedEntryUUIDs`.
    virtual bool handleActionURLIfPossible(const std::optional<QUrl>& url, platform::ManagedObjectContext* context,
        const QSet<QString>& displayedEntryUUIDs);

    // The URL a click on a box sends (what the script makes), for hosts
    // that show boxes without running the script.
    static QUrl actionURL(qsizetype taskIndex, qsizetype taskCount, const QString& entryUUID);
};
