#pragma once
// The tag picker: a search field, the chosen items above, every matching
// item below, two sort buttons and an optional any/all control. It keeps its
// own selection and tells its delegate and change block after every change;
// the caller applies it. The only store writes are tags created from the
// search field, inserted into the caller's context and not saved.
//
// Items (QMXTagsPopoverItems.h) are tags, locations or picker items; the same
// controller picks one place for the location filter.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXTagScrubber.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"

#include "platform/ui/ViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <functional>
#include <optional>

class QMJournal;
class QMXTagsPopover;
class QMXTagsPopoverViewController;

namespace platform {
class ManagedObjectContext;
class TouchBar;
}

class QMXKIT_EXPORT QMXTagsPopoverViewControllerDelegate {
public:
    virtual ~QMXTagsPopoverViewControllerDelegate() = default;
    virtual void tagsPopoverViewControllerDidChangeSelectedTags(
        QMXTagsPopoverViewController*, const QList<QMXTagsPopoverItem>&)
    {
    }
    virtual void tagsPopoverViewControllerDidSelectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem&) { }
    virtual void tagsPopoverViewControllerDidDeselectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem&) { }
};

class QMXKIT_EXPORT QMXTagsPopoverViewController : public platform::ViewController {
    Q_OBJECT
public:
    // The upper list's row height and its most visible height.
    static constexpr int kUpperRowHeight = 35;
    static constexpr int kUpperListMaxHeight = 175;

    QMXTagsPopoverViewController(platform::ManagedObjectContext* context,
        QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent = nullptr);
    ~QMXTagsPopoverViewController() override;

    platform::ManagedObjectContext* context() const { return m_context; }
    QMXTagsPopoverViewControllerDelegate* delegate() const { return m_delegate; }
    void setPopover(QMXTagsPopover* popover);
    QMXTagsPopover* popover() const;

    // ---- Configuration, before showing ----

    void configureForTagsFromEntries(
        const std::optional<QList<QMEntry*>>& entries, const std::optional<QSet<QMJournal*>>& journals);
    void configureForTagsFromEntries(const QList<QMEntry*>& entries) { configureForTagsFromEntries(entries, {}); }
    void configureForTagsInJournals(const std::optional<QSet<QMJournal*>>& journals)
    {
        configureForTagsFromEntries(std::nullopt, journals);
    }
    // Every place of the entries (none: of all entries) and every named region.
    void configureForPlacesFromEntries(const std::optional<QList<QMEntry*>>& entries);

    void setSelectedTags(const QList<QMXTagsPopoverItem>& items);
    void setPartiallySelectedTags(const QList<QMXTagsPopoverItem>& items);
    void setAllTags(const QList<QMXTagsPopoverItem>& items);
    QList<QMXTagsPopoverItem> allTags() const { return m_tags; }

    bool allowsMultipleSelection = true;
    void setAllowsCreatingTags(bool allows) { m_allowsCreatingTags = allows; }
    bool allowsCreatingTags() const { return m_allowsCreatingTags; }
    bool showStateButton = false;
    void setHideDeselectButtons(bool hide);
    bool hideDeselectButtons() const { return m_hideDeselectButtons; }
    void setShowMatchingModeControl(bool show);
    bool showMatchingModeControl() const { return m_showMatchingModeControl; }
    // 0: any of the tags; 1: all of them.
    void setMatchingMode(quint64 mode);
    quint64 matchingMode() const { return m_matchingMode; }
    // 1: by entry count; 0: by name.
    void setSort(qint64 sort);
    qint64 sort() const { return m_sort; }
    void setAllTagsTableTitle(const std::optional<QString>& title);
    QString allTagsTableTitle() const { return m_allTagsTableTitle.value_or(QString()); }

    std::function<void(QMXTagsPopoverViewController*)> selectedTagsChanged;
    // A string asks the user to confirm the change (item, adding).
    std::function<std::optional<QString>(QMXTagsPopoverViewController*, const QMXTagsPopoverItem&, bool)>
        confirmationForChange;
    std::function<void(QMXTagsPopoverViewController*, quint64)> matchingModeChanged;

    // ---- Queries ----

    QList<QMXTagsPopoverItem> selectedTags() const { return m_selectedTags; }
    QList<QMXTagsPopoverItem> partiallySelectedTags() const { return m_partiallySelectedTags; }
    QList<QMXTagsPopoverItem> upperTableTags() const { return m_upperTableTags; }
    QList<QMXTagsPopoverItem> filteredTags() const { return m_filteredTags; }
    QSet<QMJournal*> selectedJournals() const { return m_selectedJournals.value_or(QSet<QMJournal*>()); }
    QMEntry* uneditableEntry() const { return m_uneditableEntry; }
    qint64 countForTag(const QMXTagsPopoverItem& item) const;
    bool isCommunicatingDidChangeSelectedTags() const { return m_communicating; }
    // Heights of the two lists for the current upper list.
    int upperListHeight() const;
    int lowerListHeight() const;

    // ---- Actions ----

    void selectTag(const QMXTagsPopoverItem& item);
    void unselectTag(const QMXTagsPopoverItem& item);
    void toggleTag(const QMXTagsPopoverItem& item);
    void addTagButtonClicked();
    void leftSortButtonClicked() { setSort(0); }
    void rightSortButtonClicked() { setSort(1); }
    void requestClose();
    // The search field's text (as the user types it).
    void setSearchText(const QString& text);
    QString searchText() const;
    // The search field's commands: Return ("insertNewline:"), "moveUp:",
    // "moveDown:", "cancelOperation:"; answers whether it was consumed.
    bool handleSearchFieldCommand(const QString& selector);
    // The lower list's selected row; -1 for none.
    int selectedLowerRow() const { return m_selectedLowerRow; }
    void selectLowerRow(int row);
    // A click (or Enter) on a row of the lower list.
    void lowerRowChosen(int row);
    // The remove and state buttons of an upper-list row.
    void upperRowUnselectClicked(int row);
    void upperRowStateClicked(int row);
    // Asks the kit alert about the read-only entry; true: stop.
    bool displayUneditableEntryIfNeeded();

    QWidget* initialFirstResponder() override;

    // The widgets, for tests and the popover; null before the view loads.
    QLineEdit* searchTextField() const { return m_searchField; }
    QListWidget* selectedTagsTableView() const { return m_upperList; }
    QListWidget* allTagsTableView() const { return m_lowerList; }
    QPushButton* addTagButton() const { return m_addButton; }
    QComboBox* matchingModePopup() const { return m_matchingPopup; }

    // The command-strip row of the lower list's items; null until the bar is made.
    QMXTagScrubber* scrubber() const { return m_scrubber; }
    // A choice on that row: the item leaves the upper list, or joins it.
    void scrubberItemChosen(int index);

signals:
    // After every refresh of the lists (for hosts that size themselves).
    void interfaceRefreshed();

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::shared_ptr<platform::TouchBar> makeTouchBar() override;

private:
    // The picker's parts, top to bottom, and what their controls do.
    QWidget* buildSearchHeader(QWidget* root);
    QWidget* buildSortTitleRow(QWidget* root);
    QWidget* buildMatchingRow(QWidget* root);
    void connectControls();
    void configureForGroupsOfTags(const QList<QList<QMXTagsPopoverItem>>& groups);
    void setTags(const QList<QMXTagsPopoverItem>& items);
    void updateTagCountDict();
    void updateFilterFromSearchField();
    void sortFilteredTags();
    // By value: callers pass elements of the lists a change rewrites.
    void changeItem(QMXTagsPopoverItem item, bool adding, bool askConfirmation);
    void applyChange(QMXTagsPopoverItem item, bool adding);
    void informDelegateTagChanged(QMXTagsPopoverItem item);
    void dropItemsWithoutEntries();
    void createOrPickTagFromSearchField(bool ignoringCase);
    void refreshInterface();
    void reloadUpperList();
    void reloadLowerList();
    void updateSortButtons();
    void updateMatchingControl();
    void askLater(std::function<void()> work);
    void reloadScrubber();
    // A reader hears of the lower row the keys highlight, or of the search
    // field again when none is (the field keeps the keyboard throughout).
    void tellReaderOfLowerRow();

    platform::ManagedObjectContext* m_context;
    QMXTagsPopoverViewControllerDelegate* m_delegate;
    QPointer<QMXTagsPopover> m_popover;

    QList<QMXTagsPopoverItem> m_tags;
    QList<QMXTagsPopoverItem> m_filteredTags;
    QList<QMXTagsPopoverItem> m_selectedTags;
    QList<QMXTagsPopoverItem> m_partiallySelectedTags;
    QList<QMXTagsPopoverItem> m_upperTableTags;
    QHash<QString, qint64> m_tagCountDict;
    std::optional<QSet<QMJournal*>> m_selectedJournals;
    QMEntry* m_uneditableEntry = nullptr;
    qint64 m_sort = 1;
    quint64 m_matchingMode = 0;
    bool m_allowsCreatingTags = false;
    bool m_hideDeselectButtons = false;
    bool m_showMatchingModeControl = false;
    std::optional<QString> m_allTagsTableTitle;
    // The window's name for a reader: what the picker picks.
    QString m_pickerName;
    bool m_communicating = false;
    int m_selectedLowerRow = -1;
    bool m_refreshQueued = false;

    QPointer<QLineEdit> m_searchField;
    QPointer<QPushButton> m_addButton;
    QPointer<QPushButton> m_leftSortButton;
    QPointer<QPushButton> m_rightSortButton;
    QPointer<QLabel> m_allTagsLabel;
    QPointer<QListWidget> m_upperList;
    QPointer<QListWidget> m_lowerList;
    QPointer<QWidget> m_matchingContainer;
    QPointer<QComboBox> m_matchingPopup;
    QPointer<QWidget> m_highlightLine;
    QString m_searchTextWithoutView;
    QPointer<QMXTagScrubber> m_scrubber;
};
