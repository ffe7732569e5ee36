#pragma once
// The media work pane (tag 2) of a journal window: every photo, video,
// audio recording and PDF of the entries the window's filter matches, in
// the justified media grid, with a kinds control above it. The pane keeps a
// child of the window's criteria that follows every change except the four
// kinds, which only the pane sets: choosing a kind here never changes the
// window's list. While the window's filter itself asks for kinds the pane
// shows exactly those and the control is disabled ("Multiple" for several).
//
// Selecting a cell shows its entry in the window's reading pane, sent up
// the responder chain: a click or Return opens it there, arrow keys show it
// with the grid kept in front.
//
// Main thread only.

#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Media/QMXMediaKindsControl.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <memory>

class QMAttachment;
class QMFilteredEntriesCriteria;

class QMXMediaViewController : public WorkPaneViewController, public QMXMediaDelegate::Navigator {
    Q_OBJECT
public:
    // The selection colour when the pane shows other than one journal.
    static QColor defaultSelectionColor() { return QColor(51, 155, 203); }
    static constexpr int kindsBarHeight = 36;
    static constexpr int scrollAnimationMs = 150;
    // The segments: index = tag.
    enum Segment { allSegment = 0, photosSegment, videosSegment, audioSegment, pdfSegment, multipleSegment };

    explicit QMXMediaViewController(QObject* parent = nullptr);
    ~QMXMediaViewController() override;
    // A pane over the window's filter.
    static QMXMediaViewController* controllerWithFilter(const QMXFilter& filter, QObject* parent = nullptr);

    QWidget* initialFirstResponder() override;
    void setContentInsets(const QMarginsF& insets) override;
    void workPaneReselected(QMXWorkPaneHost* host) override;

    QMXMediaKindsControl* mediaSegmentedControl() const { return m_mediaSegmentedControl; }
    QMXMediaCollectionView* collectionView() const { return m_collectionView; }
    QWidget* emptyTimelineView() const { return m_emptyTimelineView; }
    QMXMediaDataSource* mediaDataSource() const { return m_mediaDataSource; }
    const QMXFilter& mediaTimelineFilter() const { return m_mediaTimelineFilter; }
    // The pane's own criteria (the window's, but for the kinds).
    std::shared_ptr<QMFilteredEntriesCriteria> mediaCriteria() const;
    bool ignoreSelectionChange() const { return m_ignoreSelectionChange; }
    bool isProgrammaticallyScrolling() const { return m_isProgrammaticallyScrolling; }

    void reloadVisibleItems();
    void setSegmentAndSelectionColor();
    void updateSelectionColor();
    void configureSegmentedControl();
    void updateChildCriteria();
    // The user picked a segment (0 to 4; others change nothing).
    void didClickMediaSegmentedControl(int segment);
    // Return: opens the entry of one selected attachment.
    void pressedEnter();
    // Centres the attachment vertically, animated; ignored while a scroll
    // runs or when the grid does not show it.
    void scrollToAttachment(QMAttachment* attachment);

    void readEntryForAttachment(QMAttachment* attachment) override;
    void selectAttachment(QMAttachment* attachment) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification& notification) override;
    // A single entry selected elsewhere in the window: its first photo is
    // selected here too when the grid shows it.
    void selectionStateHasChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutView();
    void sendUpChain(const QString& action, QMAttachment* attachment);

    QPointer<QWidget> m_kindsBar;
    QPointer<QMXMediaKindsControl> m_mediaSegmentedControl;
    QPointer<QMXMediaCollectionView> m_collectionView;
    QPointer<QLabel> m_emptyTimelineView;
    QMXFilter m_mediaTimelineFilter;
    QPointer<QMXMediaDataSource> m_mediaDataSource;
    QPointer<QMXMediaDelegate> m_mediaDelegate;
    int m_segmentedControlBackgroundTopConstraint = 0;
    bool m_ignoreSelectionChange = false;
    bool m_isProgrammaticallyScrolling = false;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_revealedObserver;
};
