// The journal picker: single or multiple choice rows, the bottom bar, pop-out buttons and row
// menus.
#include "QMXKit/Pickers/QMXJournalPickerViewController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pickers/QMXJournalPickerCellView.h"
#include "QMXKit/Pickers/QMXJournalPickerListModel.h"

#include "platform/ui/Popover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Runs a list of choices over its own copy of a view model: reloadData builds one row widget per
// option, syncSelected puts the model's choice into the list, and tableViewSelectionDidChange
// turns later changes into a corrected choice, stores it in the model and hands it to the
// delegate. Loading and setViewModel both need that order, rows before selection.
// m_previousSelection holds the rows the next change is compared with, and m_ignoreSelectionChange
// marks selection changes made by the code, which must not be reported.
std::vector<int> pickerRowsWithout(const std::vector<int>& rows, const std::vector<int>& removed)
{
    std::vector<int> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
        [&removed](int row) { return std::find(removed.begin(), removed.end(), row) == removed.end(); });
    return kept;
}

// A negative row is never contained, so the -1 that allEntriesIndex() gives for a model without
// such a row needs no check in the callers.
bool pickerRowsContain(const std::vector<int>& rows, int row)
{
    return row >= 0 && std::find(rows.begin(), rows.end(), row) != rows.end();
}

} // namespace

QMXJournalPickerViewController::QMXJournalPickerViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXJournalPickerViewController::~QMXJournalPickerViewController()
{
    // The table was given a pointer to this controller in loadView, so it is cleared here in case
    // the table outlives the controller. The table is null when the view was never loaded.
    if (m_tableView)
        m_tableView->setInteractionDelegate(nullptr);
}

QWidget* QMXJournalPickerViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("QMXJournalPicker"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tableView = new InteractionTableView(view);
    m_tableView->setObjectName(QStringLiteral("journalPickerTable"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFixedWidth(TableWidth);
    m_tableView->setInteractionDelegate(this);
    m_listModel = new QMXJournalPickerListModel(m_tableView);
    // The model must be set before the connection below: setModel gives the list a new selection
    // model, and a connection to the earlier one would hear nothing.
    m_tableView->setModel(m_listModel);
    // A reset keeps the selection model the list made with the model.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { tableViewSelectionDidChange(); });
    m_tableView->setSelectionMode(
        m_allowsMultipleSelection ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    layout->addWidget(m_tableView, 1);

    m_bottomView = new QWidget(view);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    auto* bar = new QHBoxLayout(m_bottomView);
    bar->setContentsMargins(10, 0, 10, 0);
    m_gearButton = new QToolButton(m_bottomView);
    m_gearButton->setObjectName(QStringLiteral("gearButton"));
    m_gearButton->setAutoRaise(true);
    m_gearButton->setIcon(QIcon::fromTheme(
        QStringLiteral("preferences-system"), QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    m_gearButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("Journal Settings"), QStringLiteral("Tooltip of the gear button of the journal picker")));
    m_plusButton = new QToolButton(m_bottomView);
    m_plusButton->setObjectName(QStringLiteral("plusButton"));
    m_plusButton->setAutoRaise(true);
    m_plusButton->setText(QStringLiteral("+"));
    m_plusButton->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    m_plusButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("New Journal"), QStringLiteral("Tooltip of the plus button of the journal picker")));
    bar->addWidget(m_gearButton);
    bar->addStretch(1);
    bar->addWidget(m_plusButton);
    layout->addWidget(m_bottomView);
    connect(m_plusButton, &QToolButton::clicked, this, [this] {
        // The delegate is looked up at the time of the click, so one set after the view was loaded
        // still gets it.
        if (m_delegate.didSelectPlusButton)
            m_delegate.didSelectPlusButton(*this, m_plusButton);
    });
    connect(m_gearButton, &QToolButton::clicked, this, [this] {
        if (m_delegate.didSelectGearButton)
            m_delegate.didSelectGearButton(*this, m_gearButton);
    });
    return view;
}

// Applies whatever was set before the view existed; the setters that return early on an unloaded
// view rely on this.
void QMXJournalPickerViewController::viewDidLoad()
{
    updateBottomBar();
    reloadData();
    syncSelected();
}

InteractionTableView* QMXJournalPickerViewController::tableView()
{
    // Called for its effect of loading the view on first use; m_tableView is set in loadView and
    // is null before that.
    view();
    return m_tableView;
}

void QMXJournalPickerViewController::setViewModel(const QMXJournalPickerViewModel& model)
{
    // The copy has options of its own, so the pointers later reported to the delegate are not
    // those in the caller's model. Compare the journals they represent, not the option pointers.
    m_viewModel = model.copy();
    if (!isViewLoaded())
        return;
    reloadData();
    syncSelected();
}

void QMXJournalPickerViewController::setDelegate(QMXJournalPickerViewControllerDelegate delegate)
{
    m_delegate = std::move(delegate);
    // This replaces any value given to setShowPopoutButton earlier; a caller that wants another
    // one must set it after the delegate.
    setShowPopoutButton(static_cast<bool>(m_delegate.didSelectPopoutForOption));
}

void QMXJournalPickerViewController::setShowGearAndPlusButtons(bool show)
{
    m_showGearAndPlusButtons = show;
    if (isViewLoaded())
        updateBottomBar();
}

void QMXJournalPickerViewController::updateBottomBar()
{
    m_bottomView->setVisible(m_showGearAndPlusButtons);
    m_bottomView->setFixedHeight(m_showGearAndPlusButtons ? BottomBarHeight : 0);
}

void QMXJournalPickerViewController::setShowPopoutButton(bool show)
{
    // An unchanged value stops here, because a reload replaces every row widget.
    if (m_showPopoutButton == show)
        return;
    m_showPopoutButton = show;
    if (isViewLoaded())
        reloadData();
}

void QMXJournalPickerViewController::setAllowsMultipleSelection(bool allows)
{
    // The flag is stored first because tableView() may load the view at this point, and loadView
    // reads the flag to choose the mode.
    m_allowsMultipleSelection = allows;
    tableView()->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QSize QMXJournalPickerViewController::preferredContentSize() const
{
    // Counts the view model's options rather than the list's rows, so the size is right before the
    // view is loaded. Three options with the bar give 280 by 3 * RowHeight + 45; no options and no
    // bar give a height of 0.
    const int rows = int(m_viewModel.options().size());
    const int bar = m_showGearAndPlusButtons ? BottomBarHeight : 0;
    return QSize(TableWidth, rows * QMXJournalPickerListModel::RowHeight + bar);
}

// Replaces the rows and their widgets and forgets the previous selection. It does not restore the
// model's choice; syncSelected does that.
void QMXJournalPickerViewController::reloadData()
{
    // Selection changes raised while the options are swapped are not the user's, so they must not
    // reach the delegate.
    m_ignoreSelectionChange = true;
    m_listModel->setOptions(m_viewModel.options());
    m_ignoreSelectionChange = false;
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        // Created without a parent because setIndexWidget below hands it to the list, which then
        // owns it.
        auto* rowView = new QMXJournalPickerRowView;
        QMXJournalPickerCellView* cell = rowView->cellView();
        cell->setShowPopoutButton(m_showPopoutButton);
        rowView->applyOption(*m_listModel->optionForRow(row));
        connect(cell, &QMXJournalPickerCellView::popoutButtonSelected, this, [this](QMXJournalPickerCellView* sender) {
            // The option is searched for by cell at the time of the click, so no row number is
            // captured that could refer to older rows.
            QMXJournalPickerOption* option = optionForCellView(sender);
            if (option && m_delegate.didSelectPopoutForOption)
                m_delegate.didSelectPopoutForOption(*this, *option);
        });
        cell->contextMenuProvider = [this](QMXJournalPickerCellView& sender) -> QMenu* {
            QMXJournalPickerOption* option = optionForCellView(&sender);
            return option && m_delegate.contextMenuForOption ? m_delegate.contextMenuForOption(*this, *option)
                                                             : nullptr;
        };
        m_tableView->setIndexWidget(m_listModel->index(row), rowView);
    }
    // The old row numbers mean nothing for the new options and would spoil the next comparison.
    m_previousSelection.clear();
    updateRowSelection();
}

// Gives null before the view is loaded, for a row out of range, and for a row that has no widget
// of this type.
QMXJournalPickerRowView* QMXJournalPickerViewController::rowViewForRow(int row) const
{
    if (!m_listModel || row < 0 || row >= m_listModel->rowCount())
        return nullptr;
    return qobject_cast<QMXJournalPickerRowView*>(m_tableView->indexWidget(m_listModel->index(row)));
}

// Reads the view model, so it works before the view is loaded. The pointer is borrowed from the
// model and must not be kept across setViewModel.
QMXJournalPickerOption* QMXJournalPickerViewController::optionForRow(int row) const
{
    const QList<QMXJournalPickerOptionPtr>& options = m_viewModel.options();
    return row >= 0 && row < options.size() ? options.at(row).get() : nullptr;
}

// Compares cell pointers row by row. A cell that is no longer in the list, such as one from before
// a reload, gives null.
QMXJournalPickerOption* QMXJournalPickerViewController::optionForCellView(const QMXJournalPickerCellView* cell) const
{
    if (!cell || !m_listModel)
        return nullptr;
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        if (const QMXJournalPickerRowView* rowView = rowViewForRow(row); rowView && rowView->cellView() == cell)
            return optionForRow(row);
    }
    return nullptr;
}

std::vector<int> QMXJournalPickerViewController::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, while selectRows and the comparisons kept in
    // m_previousSelection work with ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the whole selection in one step, and an empty list clears it. The change signal fires
// from here as for a user's change, so callers set m_ignoreSelectionChange around the call.
void QMXJournalPickerViewController::selectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = m_listModel->index(row);
        selection.select(index, index);
    }
    m_tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the keyboard position to the last given row without touching the selection
    // just made.
    if (!rows.empty())
        m_tableView->selectionModel()->setCurrentIndex(m_listModel->index(rows.back()), QItemSelectionModel::NoUpdate);
}

void QMXJournalPickerViewController::syncSelected()
{
    if (!m_tableView || m_viewModel.selectedOptions().isEmpty())
        return;
    m_ignoreSelectionChange = true;
    selectRows(m_viewModel.selectedIndexes());
    m_ignoreSelectionChange = false;
    // Set here as well as in the change handler, because the handler does not run when the
    // selection was already the same.
    m_previousSelection = selectedRows();
    updateRowSelection();
}

// Compares the new selection with the previous one to see what was added, then applies the
// exclusion. With "All Entries" at row 0, going from {1, 2} to {0, 1, 2} adds 0 and leaves {0};
// going from {0} to {0, 2} adds 2 and leaves {2}.
void QMXJournalPickerViewController::tableViewSelectionDidChange()
{
    updateRowSelection();
    const std::vector<int> previous = m_previousSelection;
    const std::vector<int> current = selectedRows();
    // Recorded before the early return, so that ignored changes and an emptied selection still
    // become the base of the next comparison. When the selection is emptied, the model keeps its
    // last choice.
    m_previousSelection = current;
    if (m_ignoreSelectionChange || !m_delegate.didChangeSelectedOptions || current.empty())
        return;
    const int allIndex = m_viewModel.allEntriesIndex();
    // Correcting the selection below calls this method again; the flag makes that inner call stop
    // before it reports.
    m_ignoreSelectionChange = true;
    const std::vector<int> added = pickerRowsWithout(current, previous);
    std::vector<int> result = current;
    if (pickerRowsContain(added, allIndex)) {
        result = { allIndex };
        selectRows(result);
    } else if (!added.empty() && pickerRowsContain(previous, allIndex)) {
        result = pickerRowsWithout(current, { allIndex });
        selectRows(result);
    }
    m_ignoreSelectionChange = false;
    updateRowSelection();
    QList<QMXJournalPickerOptionPtr> chosen;
    // Rows index the model's options directly, since reloadData gave the list the same options in
    // the same order.
    for (int row : result)
        chosen.append(m_viewModel.options().at(row));
    // The model is updated before the delegate is called, so viewModel() already shows the new
    // choice inside the callback.
    m_viewModel.setSelectedOptions(chosen);
    m_previousSelection = result;
    m_delegate.didChangeSelectedOptions(*this, chosen);
}

// The row widgets do not follow the list's selection by themselves, so each one is told its state
// after every change.
void QMXJournalPickerViewController::updateRowSelection()
{
    const std::vector<int> rows = selectedRows();
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        if (QMXJournalPickerRowView* rowView = rowViewForRow(row))
            rowView->setSelected(pickerRowsContain(rows, row));
    }
}

void QMXJournalPickerViewController::requestClose()
{
    // The pointer is guarded: without a popover, or after it has been destroyed, closing does
    // nothing.
    if (m_popover)
        m_popover->close();
}

bool QMXJournalPickerViewController::respondsToAction(const QString& selector) const
{
    return selector == QLatin1String("cancelOperation:") || platform::ViewController::respondsToAction(selector);
}

bool QMXJournalPickerViewController::performAction(const QString& selector, const platform::ActionSender& sender)
{
    // Reported as handled even when there is no popover to close, so the base class never sees
    // this action.
    if (selector == QLatin1String("cancelOperation:")) {
        requestClose();
        return true;
    }
    return platform::ViewController::performAction(selector, sender);
}

// Return only closes; the choice was already reported when the selection changed, so the row is
// not needed.
bool QMXJournalPickerViewController::interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int)
{
    requestClose();
    return true;
}

bool QMXJournalPickerViewController::interactionTableViewDidClickRowAtIndex(InteractionTableView& view, int)
{
    const Qt::KeyboardModifiers held = view.lastClickModifiers();
    // Modifiers count only with multiple choice, where a Ctrl or Shift click extends the selection
    // and the popover must stay open for more. With single choice a Ctrl click closes it like a
    // plain one.
    if (m_allowsMultipleSelection && (held & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    requestClose();
    return true;
}
