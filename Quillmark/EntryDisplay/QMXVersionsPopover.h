#pragma once
// The transient popover of an entry's version history: hosts the versions
// view over a view model of its own (made for the entry's identifier and
// its journal's sync identifier) and passes the model's callbacks on. It
// tells `onWillDismiss` when it is about to close.
//
// Main thread only.

#include "platform/ui/Popover.h"

#include <functional>
#include <memory>

class QMEntry;
class QMXVersionsView;
class QMXVersionsViewModel;
class VersionHistoryController;

class QMXVersionsPopover : public platform::Popover {
    Q_OBJECT
public:
    QMXVersionsPopover(const QString& entryID, const QString& journalID, QObject* parent = nullptr);
    // The same over a given controller (tests).
    explicit QMXVersionsPopover(std::shared_ptr<VersionHistoryController> controller, QObject* parent = nullptr);
    ~QMXVersionsPopover() override;

    std::function<void(QMEntry*)> onDidChangeRevision;
    std::function<void()> onDidRestoreRevision;
    std::function<void(QMXVersionsPopover*)> onWillDismiss;

    QMXVersionsViewModel* viewModel() const { return m_model; }
    QMXVersionsView* versionsView() const;

protected:
    void popoverWillClose() override;

private:
    void setUp();

    QMXVersionsViewModel* m_model = nullptr;
};
