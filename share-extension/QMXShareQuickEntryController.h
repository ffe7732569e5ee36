#pragma once
// The share window's quick entry: the kit's quick-entry view controller,
// whose save command and pop-out reach the share window.
//
// Main thread only.

#include "share-extension/QMXShareViewController.h"

#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

class QMXShareQuickEntryController : public QMXShareQuickEntry, public QMXQuickEntryViewControllerDelegate {
public:
    QMXShareQuickEntryController();
    ~QMXShareQuickEntryController() override;

    QMXQuickEntryViewController& controller() { return *m_controller; }

    QWidget* view() override;
    void setContext(platform::ManagedObjectContext* context) override;
    void setMinTextViewHeight(double height) override;
    void setShouldAllowDragging(bool allow) override;
    void setupForNewEntry(
        const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text) override;
    QMEntry* entry() override;
    void updateEntry() override;
    QMJournal* journal() override;
    void setJournal(QMJournal* journal) override;
    void openEntry() override;

    // QMXQuickEntryViewControllerDelegate
    void userRequestsToCreateEntryForController(QMXQuickEntryViewController& controller) override;

private:
    std::unique_ptr<QMXQuickEntryViewController> m_controller;
};
