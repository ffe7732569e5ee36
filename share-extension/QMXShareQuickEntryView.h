#pragma once
// Stand-in until the kit's quick-entry view controller: the share window's
// quick entry over the kit's quick-entry view alone. It keeps one new,
// unsaved entry in the given context, shows the shared text and media,
// lets the user pick the journal and write, and gives the entry its text,
// journal, the first attachment's date and the attachments when updated.
// Tags, place and weather are not offered.
//
// Main thread only.

#include "share-extension/QMXShareViewController.h"

#include "QMXKit/QuickEntry/QMXQuickEntryView.h"

#include <QPointer>

class QMXShareQuickEntryView : public QMXShareQuickEntry, public QMXQuickEntryViewDelegate {
public:
    // Opens a saved entry in the application (its edit link), or the
    // new-entry link with `journalName` when nothing was written.
    struct Links {
        std::function<void(QMEntry*)> openEntryInNewWindow;
        std::function<void(const QString& journalName)> openNewEntryLink;
    };

    explicit QMXShareQuickEntryView(Links links = applicationLinks());
    ~QMXShareQuickEntryView() override;

    static Links applicationLinks();

    QMXQuickEntryView* quickEntryView() const { return m_view.data(); }

    QWidget* view() override;
    void setContext(platform::ManagedObjectContext* context) override;
    void setMinTextViewHeight(double height) override;
    void setShouldAllowDragging(bool allow) override;
    void setupForNewEntry(const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text) override;
    QMEntry* entry() override { return m_entry; }
    void updateEntry() override;
    QMJournal* journal() override { return m_journal; }
    void setJournal(QMJournal* journal) override;
    void openEntry() override;

    // QMXQuickEntryViewDelegate
    void quickEntryViewSelectedJournal(QMXQuickEntryView& view, QMJournal* journal) override;
    void textDidChange() override { }

private:
    void refresh();

    Links m_links;
    QPointer<QMXQuickEntryView> m_view;
    platform::ManagedObjectContext* m_context = nullptr;
    QMJournal* m_journal = nullptr;
    QMEntry* m_entry = nullptr;
    QList<QMXQuickEntryAttachment> m_attachments;
};
