#pragma once
// The on-this-day mode of a journal window's detail column: the entries of
// one month and day in every year, one section per year (newest first)
// under a header with the year and how long ago it is, the entries as
// cards in columns, and a map of their places on top; a day without
// entries shows a message and two date links (that day this year and a
// year before) that open the day view.
//
// The view never changes its own date: previous, next and dismiss, and the
// date links, write the window's selection, and the detail column writes
// the date back (setCurrentDate). While on screen it watches the context's
// entries: a change of an entry's date, zone or journal reloads the day.
//
// Main thread only.

#include "Quillmark/QMXOnThisDayModel.h"
#include "Quillmark/QMXOnThisDaySectionsView.h"

#include "platform/ui/ViewController.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMEntryPreviewCache;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QScrollArea;
class QToolButton;
namespace platform {
class ManagedObjectContext;
}

class QMXOnThisDayViewController : public platform::ViewController {
    Q_OBJECT
public:
    // `filter` and `selection` may be null: the date links and the moves
    // then do nothing.
    QMXOnThisDayViewController(platform::ManagedObjectContext* context,
                               std::shared_ptr<QMFilteredEntriesResultsController> filter,
                               std::shared_ptr<QMFilteredEntriesSelection> selection, QObject* parent = nullptr);
    ~QMXOnThisDayViewController() override;

    const std::optional<QDateTime>& currentDate() const { return m_model.currentDate; }
    // A new date reloads; the same date, or none, changes nothing.
    void setCurrentDate(const std::optional<QDateTime>& date);
    const QMXOnThisDayModel& model() const { return m_model; }
    QString dateLabelText() const;

    void refreshVisibleEntries();
    void previousButtonClicked();
    void nextButtonClicked();
    void dismissButtonClicked();
    // A click on the item of `section` at `item` (index into sections).
    void didSelectItem(qsizetype section, qsizetype item);

    // The kit preference showEntriesInDayView, flipped / read.
    void sectionHeaderToggleEntries();
    void sectionHeaderCreateEntry() {}
    bool sectionHeaderShowsEntries() const;

    // What now is, for titles; the system clock by default.
    std::function<QDateTime()> now;

    QMXOnThisDaySectionsView* sectionsView() const { return m_sectionsView; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void loadEntries();
    void moveOnThisDayDate(int days);
    void openOrReveal(QMEntry* entry);
    int selectedJournalsCount() const;

    platform::ManagedObjectContext* m_context;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::shared_ptr<QMFilteredEntriesSelection> m_selection;
    QMXOnThisDayModel m_model;
    std::unique_ptr<QMEntryPreviewCache> m_previewCache;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    QPointer<QLabel> m_dismissHeaderLabel;
    QPointer<QWidget> m_dismissHeaderView;
    QPointer<QLabel> m_dateLabel;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QMXOnThisDaySectionsView> m_sectionsView;
};
