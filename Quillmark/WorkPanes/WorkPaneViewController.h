#pragma once
// The base of the panes that fill the list column of a journal window
// (timeline, calendar, photos, map). The work-pane host
// (QMXJournalContentsViewController) creates each pane once and drives it
// through will/did become and resign active; the base gives every pane the
// window's filter, forwards the filter's two change notifications and the
// selection's change callback to hooks, and keeps the active and
// model-invalid flags and the content insets. No view of its own: each pane
// builds its view.
//
// Main thread only.

#include "QMXKit/Extensions/QMXViewController.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QMarginsF>

#include <memory>

class QMXWorkPaneHost;

class WorkPaneViewController : public platform::ViewController, public QMXFilterReceiver {
    Q_OBJECT
public:
    // The host's tags of the panes; `none` means the host is going away.
    enum Tag : int { calendar = 1, photos = 2, map = 3, timeline = 4, none = 5 };

    explicit WorkPaneViewController(QObject* parent = nullptr);
    ~WorkPaneViewController() override;

    virtual void reloadData() { }
    // Reloads now when active, else marks the model invalid for the next
    // willBecomeActiveWorkPane.
    void invalidateData();
    // True when the pane has nothing to commit (the default); false keeps
    // the host from switching away.
    virtual bool commitEditing() { return true; }
    // Null: the host then leaves the focus where it is.
    QWidget* initialFirstResponder() override { return nullptr; }

    virtual void willBecomeActiveWorkPane(QMXWorkPaneHost* host);
    virtual void didBecomeActiveWorkPane(QMXWorkPaneHost* host);
    virtual void willResignActiveWorkPane(QMXWorkPaneHost* host);
    virtual void didResignActiveWorkPane(QMXWorkPaneHost* host);
    // The user chose the pane that is already shown.
    virtual void workPaneReselected(QMXWorkPaneHost* host);
    // The host of the journal window never sends these two.
    virtual void didDisplaySecondaryWorkPane(QMXWorkPaneHost* host);
    virtual void didBecomeSecondaryWorkPane(QMXWorkPaneHost* host);

    // Unregisters from the old filter's notifications, stores `filter`, and
    // registers for its notifications and its selection's changes.
    void setFilter(const QMXFilter& filter) override;
    const QMXFilter& filter() const { return m_filter; }

    quint64 tag() const { return m_tag; }
    void setTag(quint64 tag) { m_tag = tag; }
    bool isActiveWorkPane() const { return m_isActiveWorkPane; }
    bool isModelInvalid() const { return m_isModelInvalid; }
    const QMarginsF& contentInsets() const { return m_contentInsets; }
    virtual void setContentInsets(const QMarginsF& insets) { m_contentInsets = insets; }

protected:
    // The filter processed a change of its criteria.
    virtual void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification& notification);
    // The filter applied changes of the store to its results.
    virtual void filteredResultsHaveChangesNotification(const platform::Notification& notification);
    // After every change of the filter's selection.
    virtual void selectionStateHasChanged() { }

private:
    QMXFilter m_filter;
    quint64 m_tag = 0;
    bool m_isActiveWorkPane = false;
    bool m_isModelInvalid = false;
    QMarginsF m_contentInsets;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_changesObserver;
    // Shared with the selection callbacks, which outlive the pane.
    std::shared_ptr<WorkPaneViewController*> m_self;
};
