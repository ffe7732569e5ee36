/*
 * Stands in for the journal and entry windows that a QMXWindowManager makes, and records what it
 * asks of them as plain text lines. useFakeWindows installs the factories and the readiness
 * answer; from then on the windows made by the manager append to one shared FakeWindowLog, in the
 * order of the calls. Tests compare those lines, so their exact wording and spacing matter.
 * Selection and the save flag are kept as state without a line of their own.
 */
#pragma once
// Journal and entry windows for the tests of the window manager, the URL
// dispatcher and the delegate: real (hidden) widgets, so key-window
// questions have a window to ask about, and a log of what they were told.

#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMWallClockDate.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

// Held by shared pointer in the fakes and the factories, so it can still be read after the manager
// has destroyed its windows. The count goes up in the journal factory, not in the constructor, so
// a FakeJournalWindow built directly by a test is not counted.
struct FakeWindowLog {
    QStringList calls;
    int journalWindowsMade = 0;
};

class FakeJournalWindow : public QMXManagedJournalWindow {
public:
    // The context is kept by reference and has to outlive the window.
    FakeJournalWindow(platform::ManagedObjectContext& context, std::shared_ptr<FakeWindowLog> log)
        : m_context(context)
        , m_log(std::move(log))
        , m_window(std::make_unique<QWidget>())
    {
    }

    // The widget belongs to this fake and goes away with it. showWindow only logs, so the widget
    // stays hidden.
    QWidget* window() const override { return m_window.get(); }
    void showWindow() override { m_log->calls.append(QStringLiteral("show")); }
    void close() override
    {
        // Closing destroys nothing; the line tells whether the save flag was set at that moment.
        // The flag starts as true, so an untouched window logs "close saving".
        m_log->calls.append(m_saveDefaults ? QStringLiteral("close saving") : QStringLiteral("close"));
    }
    void applyDefaults() override { }
    bool saveDefaultsOnClose() const override { return m_saveDefaults; }
    void setSaveDefaultsOnClose(bool save) override { m_saveDefaults = save; }
    void placeNextTo(QWidget* window) override
    {
        m_log->calls.append(window ? QStringLiteral("placed next to a window") : QStringLiteral("placed"));
    }
    QList<QMJournal*> selectedJournals() const override { return m_journals; }
    bool journalIsSelected(QMJournal* journal) const override { return m_journals.contains(journal); }
    void setSelectedJournals(const QList<QMJournal*>& journals) override { m_journals = journals; }
    platform::ManagedObjectContext& context() const override { return m_context; }
    void applyCriteriaValuesFromURL(const QUrl& url) override
    {
        // The query is logged decoded: a URL ending in ?tag=a%20b gives "filter tag=a b".
        m_log->calls.append(QStringLiteral("filter ") + url.query(QUrl::FullyDecoded));
    }
    void changeWorkPaneToTimeline() override { m_log->calls.append(QStringLiteral("timeline")); }
    void changeWorkPaneToCalendar() override { m_log->calls.append(QStringLiteral("calendar")); }
    void changeWorkPaneToMaps() override { m_log->calls.append(QStringLiteral("maps")); }
    void setDayViewDate(const QMWallClockDate& date) override
    {
        m_log->calls.append(QStringLiteral("day ") + date.date().date().toString(Qt::ISODate));
    }
    void selectOnThisDay(const QMWallClockDate& day) override
    {
        // Month and day with leading zeros; the year is left out, unlike in the "day" line above.
        m_log->calls.append(QStringLiteral("on this day ") + day.date().date().toString(QStringLiteral("MM-dd")));
    }
    void selectEntries(const QList<QMEntry*>& entries) override
    {
        QStringList texts;
        for (QMEntry* entry : entries)
            texts.append(entry->markdownText());
        // Texts are joined by a comma without a space, so entries A and B give "select A,B". An
        // empty list leaves "select " with its trailing space.
        m_log->calls.append(QStringLiteral("select ") + texts.join(QLatin1Char(',')));
    }
    // Reading logs the entry's uuid, while editing logs its text.
    void handleReadForEntry(QMEntry* entry) override { m_log->calls.append(QStringLiteral("read ") + entry->uuid()); }
    void handleEditForEntry(QMEntry* entry) override
    {
        m_log->calls.append(QStringLiteral("edit ") + entry->markdownText());
    }
    void handleNewEntry() override { m_log->calls.append(QStringLiteral("new entry")); }

    bool m_saveDefaults = true;

private:
    platform::ManagedObjectContext& m_context;
    std::shared_ptr<FakeWindowLog> m_log;
    std::unique_ptr<QWidget> m_window;
    QList<QMJournal*> m_journals;
};

class FakeEntryWindow : public QMXManagedEntryWindow {
public:
    FakeEntryWindow(QMEntry* entry, std::shared_ptr<FakeWindowLog> log)
        : m_entry(entry)
        , m_log(std::move(log))
    {
    }
    QMEntry* entry() const override { return m_entry; }
    // Unlike the journal fake, this one has no widget, so callers get null.
    QWidget* window() const override { return nullptr; }
    void showWindow() override { m_log->calls.append(QStringLiteral("entry window shown")); }
    void close() override { }
    // The flag is written as a number: "save frame 1" or "save frame 0".
    void setShouldSaveFrame(bool save) override { m_log->calls.append(QStringLiteral("save frame %1").arg(save)); }
    void setShouldBypassSecurity(bool) override { }
    void placeAt(const QPoint& origin, int width) override
    {
        // The width fills both places of %3, so origin (10, 20) and width 340 give "placed 10,20
        // 340x340".
        m_log->calls.append(QStringLiteral("placed %1,%2 %3x%3").arg(origin.x()).arg(origin.y()).arg(width));
    }
    void cascadeNextTo(QWidget*) override { m_log->calls.append(QStringLiteral("cascaded")); }

private:
    QMEntry* m_entry;
    std::shared_ptr<FakeWindowLog> m_log;
};

// Gives the manager fake windows over `context`, and readiness as `ready` says.
inline void useFakeWindows(QMXWindowManager& manager, platform::ManagedObjectContext& context,
    const std::shared_ptr<FakeWindowLog>& log, const std::shared_ptr<bool>& ready)
{
    // The context is captured by reference and has to live as long as the manager may make
    // windows; the log is shared by copying its pointer.
    manager.setJournalWindowFactory([&context, log](QMXAppLockingManager*) {
        ++log->journalWindowsMade;
        return std::make_unique<FakeJournalWindow>(context, log);
    });
    manager.setEntryWindowFactory(
        [log](QMXAppLockingManager*, QMEntry* entry) { return std::make_unique<FakeEntryWindow>(entry, log); });
    // The first function reads the shared flag at each question, so a test can change readiness
    // after this call. The second runs its block at once, whatever the flag says.
    manager.setReadiness({ [ready] { return *ready; }, [ready](std::function<void()> block) { block(); } });
}
