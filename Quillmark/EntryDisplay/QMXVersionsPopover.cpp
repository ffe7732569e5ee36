// The version-history popover: the versions view over its own model, passing the model's callbacks
// on.
#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"

#include "Quillmark/EntryDisplay/QMXVersionsViewModel.h"
#include "Quillmark/EntryDisplay/QMXVersionsViews.h"

#include "core/sync/Sync/VersionHistoryController.h"

#include "platform/ui/ViewController.h"

#include <QPointer>

namespace {

// Hosts the versions view as the popover's content.
class QMXVersionsHostingController : public platform::ViewController {
public:
    QMXVersionsHostingController(QMXVersionsViewModel* model, QObject* parent)
        : platform::ViewController(parent)
        , m_model(model)
    {
    }

protected:
    // The view is created without a parent and borrows the model. Creating it starts no fetch: the
    // view asks the model for the list in its own show event.
    QWidget* loadView() override { return new QMXVersionsView(m_model); }

private:
    // Not owned: the model is a child of the popover, which is also this controller's parent.
    QMXVersionsViewModel* m_model;
};

} // namespace

QMXVersionsPopover::QMXVersionsPopover(const QString& entryID, const QString& journalID, QObject* parent)
    : platform::Popover(parent)
    , m_model(new QMXVersionsViewModel(entryID, journalID, this))
{
    setUp();
}

QMXVersionsPopover::QMXVersionsPopover(std::shared_ptr<VersionHistoryController> controller, QObject* parent)
    : platform::Popover(parent)
    , m_model(new QMXVersionsViewModel(std::move(controller), this))
{
    setUp();
}

QMXVersionsPopover::~QMXVersionsPopover() = default;

// Runs from both constructors once `m_model` exists. The callbacks are connected before the view
// is made, so they are in place before a load can begin.
void QMXVersionsPopover::setUp()
{
    QPointer<QMXVersionsPopover> weakSelf(this);
    // The popover's own callback is looked up at each call, so it may be assigned or replaced
    // after construction; an empty one is skipped.
    m_model->onDidChangeRevision = [weakSelf](QMEntry* entry) {
        if (weakSelf && weakSelf->onDidChangeRevision)
            weakSelf->onDidChangeRevision(entry);
    };
    m_model->onDidRestoreRevision = [weakSelf] {
        if (weakSelf && weakSelf->onDidRestoreRevision)
            weakSelf->onDidRestoreRevision();
    };
    auto* host = new QMXVersionsHostingController(m_model, this);
    setContentViewController(host);
    // Asking for the view here gives the fixed size that QMXVersionsView sets in its constructor.
    setContentSize(host->view()->size());
}

QMXVersionsView* QMXVersionsPopover::versionsView() const
{
    return contentViewController() ? qobject_cast<QMXVersionsView*>(contentViewController()->view()) : nullptr;
}

void QMXVersionsPopover::popoverWillClose()
{
    if (onWillDismiss)
        onWillDismiss(this);
}
