#pragma once
// The journal picker: a list of journal rows (single or multiple choice,
// where "All Entries" excludes every journal), an optional bottom bar with
// a gear and a plus button, an optional pop-out button per row and a
// context menu per row from the delegate. It shows in a transient popover
// (QMXJournalPickerPopover).
//
// The controller keeps its own copy of the model it is given; the caller
// learns the choice from didChangeSelectedOptions. Choosing "All Entries"
// drops every journal; choosing a journal while "All Entries" is chosen
// drops "All Entries"; emptying the selection reports nothing. A click
// closes the popover, unless several rows may be chosen and Shift or Ctrl
// is held; Return and Escape close it too.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Pickers/QMXJournalPickerViewModel.h"

#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <vector>

class QMXJournalPickerCellView;
class QMXJournalPickerListModel;
class QMXJournalPickerRowView;
class QMXJournalPickerViewController;
class QMenu;
class QToolButton;

namespace platform {
class Popover;
}

// Every operation is optional: an empty one is "not implemented".
struct QMXJournalPickerViewControllerDelegate {
    std::function<void(QMXJournalPickerViewController&, const QList<QMXJournalPickerOptionPtr>&)>
        didChangeSelectedOptions;
    std::function<QMenu*(QMXJournalPickerViewController&, QMXJournalPickerOption&)> contextMenuForOption;
    std::function<void(QMXJournalPickerViewController&, QMXJournalPickerOption&)> didSelectPopoutForOption;
    std::function<void(QMXJournalPickerViewController&, QObject* sender)> didSelectPlusButton;
    std::function<void(QMXJournalPickerViewController&, QObject* sender)> didSelectGearButton;
};

class QMXKIT_EXPORT QMXJournalPickerViewController : public platform::ViewController,
                                                     private InteractionTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int BottomBarHeight = 45;
    static constexpr int TableWidth = 280;

    explicit QMXJournalPickerViewController(QObject* parent = nullptr);
    ~QMXJournalPickerViewController() override;

    // The controller's own copy.
    const QMXJournalPickerViewModel& viewModel() const { return m_viewModel; }
    void setViewModel(const QMXJournalPickerViewModel& model);

    const QMXJournalPickerViewControllerDelegate& delegate() const { return m_delegate; }
    // Also turns the pop-out buttons on exactly when the delegate takes them.
    void setDelegate(QMXJournalPickerViewControllerDelegate delegate);

    platform::Popover* popover() const { return m_popover.data(); }
    void setPopover(platform::Popover* popover) { m_popover = popover; }

    bool showGearAndPlusButtons() const { return m_showGearAndPlusButtons; }
    void setShowGearAndPlusButtons(bool show);
    bool showPopoutButton() const { return m_showPopoutButton; }
    void setShowPopoutButton(bool show);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);

    // The rows' height plus the bottom bar, at the list's width.
    QSize preferredContentSize() const;

    void requestClose();
    QMXJournalPickerOption* optionForRow(int row) const;
    QMXJournalPickerOption* optionForCellView(const QMXJournalPickerCellView* cell) const;

    InteractionTableView* tableView();
    QMXJournalPickerListModel* listModel() const { return m_listModel; }
    QMXJournalPickerRowView* rowViewForRow(int row) const;
    QWidget* bottomView() const { return m_bottomView; }
    QToolButton* plusButton() const { return m_plusButton; }
    QToolButton* gearButton() const { return m_gearButton; }
    // The rows chosen before the latest change.
    const std::vector<int>& previousSelection() const { return m_previousSelection; }

    bool respondsToAction(const QString& selector) const override;
    bool performAction(const QString& selector, const platform::ActionSender& sender) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void reloadData();
    void syncSelected();
    void tableViewSelectionDidChange();
    void selectRows(const std::vector<int>& rows);
    std::vector<int> selectedRows() const;
    void updateBottomBar();
    void updateRowSelection();

    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& view, int row) override;
    bool interactionTableViewDidClickRowAtIndex(InteractionTableView& view, int row) override;

    QMXJournalPickerViewModel m_viewModel;
    QMXJournalPickerViewControllerDelegate m_delegate;
    QPointer<platform::Popover> m_popover;
    bool m_showGearAndPlusButtons = false;
    bool m_showPopoutButton = false;
    bool m_allowsMultipleSelection = false;
    bool m_ignoreSelectionChange = false;
    std::vector<int> m_previousSelection;
    InteractionTableView* m_tableView = nullptr;
    QMXJournalPickerListModel* m_listModel = nullptr;
    QWidget* m_bottomView = nullptr;
    QToolButton* m_plusButton = nullptr;
    QToolButton* m_gearButton = nullptr;
};
