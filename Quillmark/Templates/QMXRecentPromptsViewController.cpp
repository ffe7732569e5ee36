// The recent prompts popover: ten days of daily prompts, newest first, and a new answering entry
// started from a clicked or chosen row.
#include "Quillmark/Templates/QMXRecentPromptsViewController.h"

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Layout/QMXHairline.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The root's fixed width, the row size hints and the width the row heights are measured at all use
// this one value. A list drawn at another width would wrap prompts differently from what was
// measured and cut them off or leave gaps.
constexpr int kListWidth = 340;
// Taller lists stop at this height and scroll vertically.
constexpr int kMaxListHeight = 420;

// The list takes the keyboard, so Return answers the chosen row.
class RecentPromptsPopover : public QMXPopover {
public:
    using QMXPopover::QMXPopover;
    bool wantsKeyboardFocus() const override { return true; }
};

} // namespace

QMXRecentPromptsViewController* QMXRecentPromptsViewController::controller(QObject* parent)
{
    return new QMXRecentPromptsViewController(parent);
}

QMXPopover* QMXRecentPromptsViewController::showInPopover(
    const QMXFilter& filter, QWidget* anchor, const QRect& rect, platform::Popover::Edge edge)
{
    // With nothing to attach to, no popover or list is made, so callers must expect null.
    if (!anchor)
        return nullptr;
    auto* popover = new RecentPromptsPopover(anchor);
    popover->setBehavior(platform::Popover::Behavior::Transient);
    // The popover is the list's QObject parent, so deleting the popover deletes the list too.
    QMXRecentPromptsViewController* list = controller(popover);
    // The filter is set before the popover receives the list, so it is in place whenever the view
    // gets loaded.
    list->setFilter(filter);
    popover->setContentViewController(list);
    // Not kept: it goes once closed.
    QObject::connect(popover, &platform::Popover::didClose, popover, &QObject::deleteLater);
    // Shown last, once the content and the clean-up on closing are in place.
    popover->show(rect, anchor, edge);
    // The pointer is good until the popover has closed and its deferred deletion has run. A caller
    // that keeps it longer needs a QPointer.
    return popover;
}

QMXRecentPromptsViewController::QMXRecentPromptsViewController(QObject* parent)
    : QMXViewController(parent)
{
}

QMXRecentPromptsViewController::~QMXRecentPromptsViewController()
{
    // The table would otherwise keep calling a delegate that is being destroyed. The pointer is
    // null when the view was never loaded.
    if (m_promptsTableView)
        m_promptsTableView->setInteractionDelegate(nullptr);
}

QWidget* QMXRecentPromptsViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMXRecentPrompts"));
    root->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Recent Prompts"), QStringLiteral("Title for recent prompts menu item")));
    root->setFixedWidth(kListWidth);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    m_promptsTableView = new InteractionTableView(root);
    m_promptsTableView->setAccessibleName(root->accessibleName());
    m_promptsTableView->setFrameShape(QFrame::NoFrame);
    m_promptsTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_promptsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_promptsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_promptsTableView->setBackgroundRole(QPalette::Window);
    m_promptsTableView->viewport()->setBackgroundRole(QPalette::Window);
    // The chosen row is a soft tint of the selection colour, so the
    // prompt's own colour still reads on it.
    QPalette tinted = m_promptsTableView->palette();
    // Each channel is four parts window to one part highlight. A window red of 240 and a highlight
    // red of 40 give (960 + 40) / 5 = 200.
    const QColor window = tinted.color(QPalette::Window);
    const QColor highlight = tinted.color(QPalette::Highlight);
    const QColor tint((window.red() * 4 + highlight.red()) / 5, (window.green() * 4 + highlight.green()) / 5,
        (window.blue() * 4 + highlight.blue()) / 5);
    // Both groups get the tint, so the chosen row looks the same whether or not the popover is the
    // active window.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        tinted.setColor(group, QPalette::Highlight, tint);
    m_promptsTableView->setPalette(tinted);
    // The controller is the model's parent because setModel does not take ownership.
    m_model = new QStandardItemModel(this);
    m_promptsTableView->setModel(m_model);
    layout->addWidget(m_promptsTableView);
    return root;
}

void QMXRecentPromptsViewController::viewDidLoad()
{
    QMXViewController::viewDidLoad();
    m_promptsTableView->setInteractionDelegate(this);
    // Emptied first, so without a shared data model the list stays empty and reloadData shows its
    // placeholder row.
    m_promptSchedules.clear();
    if (std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel())
        m_promptSchedules
            = QMPromptSchedule::recentSchedules(dayCount, model->mainContext(), QMClock::currentDateLocal());
    reloadData();
}

void QMXRecentPromptsViewController::reloadData()
{
    // Rows are rebuilt from nothing, in the order of m_promptSchedules. Model row n is therefore
    // schedule n, which cellAtRow and answerRow rely on.
    m_model->clear();
    int height = 0;
    for (int row = 0; row < m_promptSchedules.size(); ++row) {
        auto* item = new QStandardItem;
        item->setEditable(false);
        m_model->appendRow(item);
        auto* cell = new QMXRecentPromptCellView;
        // In the list first, so the row takes the list's colours.
        m_promptsTableView->setIndexWidget(m_model->index(row, 0), cell);
        // This fills the label, so it must come before the accessible text and the row height are
        // read from the cell.
        cell->setPromptSchedule(m_promptSchedules.at(row));
        cell->setDelegate(this);
        // The item has no text of its own because the cell widget draws the prompt. Assistive
        // tools get the wording from this role.
        item->setData(cell->promptLabel()->text(), Qt::AccessibleTextRole);
        // Rows as tall as their wrapped text.
        const int rowHeight = cell->layout()->totalHeightForWidth(kListWidth);
        item->setSizeHint(QSize(kListWidth, rowHeight));
        height += rowHeight;
    }
    // The placeholder is a row of the model but has no entry in m_promptSchedules. Clicking it
    // reaches answerRow(0), which returns because 0 is not below a size of 0.
    if (m_promptSchedules.isEmpty()) {
        auto* item = new QStandardItem(QMMainLocalizedString(
            QStringLiteral("No Recent Prompts"), QStringLiteral("Recent prompts list without prompts")));
        // Enabled but not selectable, so the message never takes the chosen row's tint.
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(kListWidth, 44));
        m_model->appendRow(item);
        height = 44;
    }
    // Two spare lines keep the rows' rounding from calling up the scroll bar.
    m_promptsTableView->setFixedHeight(std::min(height + 2 * kHairline, kMaxListHeight));
}

QMXRecentPromptCellView* QMXRecentPromptsViewController::cellAtRow(int row) const
{
    // The model is null until loadView has run. The range is checked against the schedules, not
    // the model's rows, so the placeholder yields null as well.
    if (!m_model || row < 0 || row >= m_promptSchedules.size())
        return nullptr;
    return qobject_cast<QMXRecentPromptCellView*>(m_promptsTableView->indexWidget(m_model->index(row, 0)));
}

QWidget* QMXRecentPromptsViewController::initialFirstResponder()
{
    return m_promptsTableView;
}

bool QMXRecentPromptsViewController::interactionTableViewDidClickRowAtIndex(InteractionTableView&, int row)
{
    answerRow(row);
    return true;
}

bool QMXRecentPromptsViewController::interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int row)
{
    answerRow(row);
    return true;
}

void QMXRecentPromptsViewController::answerRow(int row)
{
    // A click on the placeholder ends here too.
    if (row < 0 || row >= m_promptSchedules.size())
        return;
    // A schedule that has no prompt starts no entry.
    if (QMPrompt* prompt = m_promptSchedules.at(row)->prompt())
        createEntryFromPrompt(prompt);
}

// Rows get here through answerRow, and each cell also holds this controller as its PromptDelegate
// and can call it directly. That is why the prompt is checked again here.
void QMXRecentPromptsViewController::createEntryFromPrompt(QMPrompt* prompt)
{
    std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!model || !prompt)
        return;
    platform::ManagedObjectContext& context = model->mainContext();
    QMEntry* entry = QMEntry::entryFromPrompt(prompt, nullptr, context);
    // When no entry comes back, nothing is saved, reported or opened.
    if (!entry)
        return;
    // Kept at once: the entry is the user's from here on.
    saveIfPossible(context);
    // Reported after the save and before any window opens on the entry.
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("Recent Prompts"));
    QMXWindowManager& windows = QMXWindowManager::shared();
    if (QMXPrefs::s().shouldOpenEntryInNewWindow()) {
        windows.showSinglePaneWindowForEntry(entry);
    } else if (QMXManagedJournalWindow* window = windows.defaultController()) {
        // With no default journal window the entry is still created and saved, but nothing opens
        // to show it.
        window->handleReadForEntry(entry);
    }
}
