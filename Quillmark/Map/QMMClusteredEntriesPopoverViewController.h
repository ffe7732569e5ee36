#pragma once
// The hover popover of a map pin: the place of the pin's entries and the
// rest of its address under it, and, when the pin stands for exactly one
// entry, that entry (QMMEntryAndPhotoCell) in a one-row list. Clicking the
// row or pressing Return on it sends "handleReadForEntry:" with the entry
// up the presenting controller's responder chain (the journal window shows
// it) and clears the list's selection. A pin of several entries shows the
// place only.
//
// Main thread only.

#include "QMXKit/Controls/InteractionTableView.h"

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

class QLabel;
class QMEntry;
class QMMEntryAndPhotoCell;
class QStandardItemModel;

class QMMClusteredEntriesPopoverViewController : public platform::ViewController, public InteractionTableViewDelegate {
    Q_OBJECT
public:
    explicit QMMClusteredEntriesPopoverViewController(QObject* parent = nullptr);
    ~QMMClusteredEntriesPopoverViewController() override;

    const QList<QMEntry*>& entries() const { return m_entries; }
    void setEntries(const QList<QMEntry*>& entries);
    QMEntry* entryToDisplay() const { return m_entryToDisplay; }
    QObject* presentingController() const { return m_presentingController.data(); }
    void setPresentingController(QObject* controller) { m_presentingController = controller; }

    void updateLocationFields();
    void reloadEntries();
    int numberOfRows() const { return m_entryToDisplay ? 1 : 0; }
    // The shown row's height at the list's width, rounded up.
    int heightOfRow(int row);
    void showSelectedEntryInRow(int row);

    bool interactionTableViewDidClickRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& table, int row) override;

    QLabel* locationField() const { return m_locationField; }
    QLabel* locationContextField() const { return m_locationContextField; }
    InteractionTableView* tableView() const { return m_tableView; }
    QMMEntryAndPhotoCell* cellInRow(int row) const;
    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;

private:
    QMMEntryAndPhotoCell* makeCell() const;

    QList<QMEntry*> m_entries;
    QMEntry* m_entryToDisplay = nullptr;
    QPointer<QObject> m_presentingController;
    QLabel* m_locationField = nullptr;
    QLabel* m_locationContextField = nullptr;
    InteractionTableView* m_tableView = nullptr;
    QStandardItemModel* m_model = nullptr;
};
