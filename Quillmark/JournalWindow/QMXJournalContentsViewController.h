#pragma once
// The list column of a journal window: the host of the work panes. It shows
// one pane at a time, creates each pane on first use with the window's
// filter and keeps it for the window's life, drives the panes through their
// will/did become and resign active calls, remembers the last chosen pane
// in the preferences ("lastSelectedLeftPaneView"), keeps the toolbar's
// timeline mode in step (timelineModeChanged), answers the sidebar's
// "ShouldReselectActiveWorkPaneNotification", and spells out the filter's
// active criteria in a bar above the pane.
//
// The timeline pane is built in; the calendar, photos and map panes come
// from QMXWorkPaneFactoryForTag (QMXWorkPaneFactories.h), registered at
// creation, and registerPaneFactory replaces or removes one. Choosing a
// pane that has no factory shows the timeline, and the toolbar's switcher
// does not offer it.
//
// Main thread only.

#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/WorkPanes/QMXWorkPaneHost.h"
#include "Quillmark/WorkPanes/QMXWorkPaneNotifications.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "QMXKit/Extensions/QMXViewController.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QHash>
#include <QPointer>

#include <functional>

class QLabel;
class QMFilteredEntriesCriteria;
class QMEntry;
class QMJournal;
class QMXTimeLineViewController;

class QMXJournalContentsViewController : public platform::ViewController,
                                         public QMXMainToolbarDelegate,
                                         public QMXWorkPaneHost {
    Q_OBJECT
public:
    using PaneFactory = std::function<WorkPaneViewController*(const QMXFilter& filter)>;
    using ViewConfigBlock = std::function<void(WorkPaneViewController* pane)>;
    static constexpr int criteriaBarHeight = 28;

    // The only way to make one: the window's filter is required.
    explicit QMXJournalContentsViewController(QMXFilter filter, QObject* parent = nullptr);
    ~QMXJournalContentsViewController() override;

    const QMXFilter& filter() const { return m_filter; }
    WorkPaneViewController* activeViewController() const { return m_activeViewController; }
    int activeWorkPaneTag() const { return m_activeWorkPaneTag; }
    int activeWorkPane() const { return m_activeWorkPaneTag; }
    bool isTimelineActive() const { return m_activeWorkPaneTag == WorkPaneViewController::timeline; }
    bool isTimelineVisible() const override { return isTimelineActive(); }
    QString localizedActiveWorkPaneName() const;
    QWidget* initialFirstResponder() override;
    // The pane of `tag` when it was made already.
    WorkPaneViewController* cachedPane(int tag) const { return m_viewControllerCache.value(tag); }
    QMXTimeLineViewController* timeline() const;

    // Makes panes of `tag` (1 calendar, 2 photos, 3 map); an empty factory
    // removes the tag's.
    void registerPaneFactory(int tag, PaneFactory factory);
    bool hasPaneForTag(int tag) const;

    // The switching protocol; `configure` runs on the chosen pane before it
    // becomes active.
    void setActiveWorkPaneWithTag(int tag, const ViewConfigBlock& configure = {});
    void setActiveWorkPane(int tag) { setActiveWorkPaneWithTag(tag); }
    // A switcher control's click: the pane of the control's "tag" property.
    void switcherButtonClicked(QObject* sender);
    // Store the choice, then choose the pane.
    void changeWorkPaneToTimeline();
    void changeWorkPaneToCalendar();
    void changeWorkPaneToPhotos();
    void changeWorkPaneToMaps();
    // The toolbar's switcher: a QMXTimelineMode raw value; others do nothing.
    void setWorkPaneWith(qint64 mode) override;
    bool offersWorkPaneWith(qint64 mode) const override;
    // The sidebar chose All Entries or a journal again.
    void reselectActiveWorkPane();
    // The map pane, at the entry's place (none without one): moved there
    // when it shows, else chosen with that place.
    void handleShowLocationForEntry(QMEntry* entry);
    // Chooses the remembered pane and selects the remembered entries again.
    void applyDefaults();
    // The remembered pane (the timeline when none is).
    void changeWorkPaneToOnAppStartupDefaultValue();
    // The entries open when the program was last used, those still there.
    void showLastViewedEntries();

    // The stored preference value and its tag ("timeline" 4, "photos" 2,
    // "map" 3, "calendar" 1; anything else 4).
    static int workPaneTagForDefaultValue(const QString& value);
    static QString preferenceValueForTag(int tag);
    // The toolbar's timeline mode of a tag (0 timeline, 1 media, 2 map, 3 calendar).
    static int timelineModeForTag(int tag);
    // The criteria other than the journals, as the bar spells them: sorted
    // in the locale's order, joined by ", ".
    static QString criteriaText(QMFilteredEntriesCriteria& criteria);

    // Rewrites the criteria bar and the panes' insets.
    void updateFiltersInHeader();
    void updateCriteriaTextField();
    void updateViewsWithJournalTitleAndColor();
    void updateContentInsets();
    bool isCriteriaBarShown() const;
    QString criteriaBarText() const;

    // The commands of the list column (QMXJournalContentsActions.cpp).
    // Every entry of the window's results becomes the selection; Select All
    // does this while the timeline shows.
    void selectAllEntriesButtonAction();
    // Every entry of the results, in list order, to the print preview or to
    // printing.
    void sendMenuPreviewSelection();
    void sendMenuPrintSelection();
    // The window's order, remembered as the order of new windows as well.
    void sortAscending();
    void sortDescending();
    // Every criterion but the journals goes.
    void clearAllFiltersAction();
    // The menu of the control the command came from, opened below it.
    static void showSenderMenu(QWidget* sender);
    // The settings of a journal, or of a new one (null).
    void showNewJournalPropertiesPopoverForJournal(QMJournal* journal, QWidget* sender);
    void showPopoverForNewJournalAction(QWidget* sender);
    // The entries of the results, in list order.
    QList<QMEntry*> resultEntries() const;
    // Whether the sort commands apply to the shown pane: not to the
    // calendar, nor to the map.
    bool sortsShownPane() const;

    bool respondsToAction(const QString& selector) const override;
    bool performAction(const QString& selector, const platform::ActionSender& sender) override;
    bool validateAction(const QString& selector, QAction* item) const override;

signals:
    // A pane was made, before it first becomes active.
    void workPaneCreated(WorkPaneViewController* pane);
    void activeWorkPaneChanged(int tag);
    void timelineModeChanged(int mode);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WorkPaneViewController* viewControllerWithTag(int tag);
    void setActiveTag(int tag);
    void layOutCriteriaBar();

    QMXFilter m_filter;
    QPointer<WorkPaneViewController> m_activeViewController;
    int m_activeWorkPaneTag = 0;
    QHash<int, WorkPaneViewController*> m_viewControllerCache;
    QHash<int, PaneFactory> m_factories;
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_criteriaTextBarView;
    QPointer<QLabel> m_criteriaTextField;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_reselectObserver;
    QMarginsF m_edgeInsets;
};
