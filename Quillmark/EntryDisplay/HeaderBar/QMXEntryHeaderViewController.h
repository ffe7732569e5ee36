#pragma once
// A bar for the top of the entry reading pane: one line of what is selected
// (the date and time of one entry, which a click lets the user change; the
// on-this-day day and count; or the date range of several entries and
// their count), a share menu for several entries (export, open in another
// program, print) and a close button that selects nothing. It follows the
// window's selection and the selected entries' changes. The reading pane
// does not embed it today; it is built whole for a layout that does.
//
// Main thread only.

#include "QMXKit/Popovers/QMXDatePickerPopover.h"

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class ClickableTextField;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryMetadataFormatter;
class QMEntryObserver;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMJournal;
class QMenu;
class QToolButton;

class QMXEntryHeaderViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXEntryHeaderViewController(QObject* parent = nullptr);
    ~QMXEntryHeaderViewController() override;

    const std::shared_ptr<QMFilteredEntriesSelection>& selection() const { return m_selection; }
    // Observes it (a null one counts as nothing selected) and refreshes.
    void setSelection(std::shared_ptr<QMFilteredEntriesSelection> selection);
    // Whose context copies are saved in.
    void setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter) { m_filter = std::move(filter); }

    ClickableTextField* metadataLabel() const { return m_metadataLabel; }
    QWidget* shareButtonView() const { return m_shareButtonView; }
    QToolButton* closeButton() const { return m_closeButton; }
    QMXDatePickerPopover* datePicker() const { return m_datePicker.data(); }

    void updateMetadataLabel();
    // The date picker for the one selected entry; nothing otherwise.
    void presentDatePickerPopover();
    // The share menu as the share button opens it (the caller owns it).
    QMenu* buildShareMenu();
    void clickedShareButton();
    void clickedCloseButton();
    // Copies of the selected entries into `journal`.
    void copyToJournal(QMJournal* journal);
    void printItemClicked();
    // Replaced in tests: prints without a preview.
    std::function<void(const QList<QMEntry*>&)> printEntries;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    QList<QMEntry*> selectedEntries() const;
    void selectionChanged();
    void updateEntryObserver();

    std::shared_ptr<QMFilteredEntriesSelection> m_selection;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::unique_ptr<QMEntryMetadataFormatter> m_formatter;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    ClickableTextField* m_metadataLabel = nullptr;
    QWidget* m_shareButtonView = nullptr;
    QToolButton* m_shareButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QPointer<QMXDatePickerPopover> m_datePicker;
};
