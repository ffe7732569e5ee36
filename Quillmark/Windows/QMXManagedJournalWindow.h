#pragma once
// A journal window as the window manager, the URL dispatcher and the
// application delegate see it: what they ask of it and nothing more. The
// journal window controller answers it; tests answer it with fakes.
//
// Main thread only.

#include <QList>
#include <QPoint>

class QMEntry;
class QMJournal;
class QMWallClockDate;
class QUrl;
class QWidget;

namespace platform {
class ManagedObjectContext;
}

class QMXManagedJournalWindow {
public:
    virtual ~QMXManagedJournalWindow() = default;

    // The window (null before it exists).
    virtual QWidget* window() const = 0;
    virtual void showWindow() = 0;
    virtual void close() = 0;

    // The saved window state (frame, journals, panes) applied when made.
    virtual void applyDefaults() = 0;
    virtual bool saveDefaultsOnClose() const = 0;
    virtual void setSaveDefaultsOnClose(bool save) = 0;

    // Its frame right next to the given window's.
    virtual void placeNextTo(QWidget* window) = 0;

    // The journals shown; empty when it shows all of them.
    virtual QList<QMJournal*> selectedJournals() const = 0;
    virtual bool journalIsSelected(QMJournal* journal) const = 0;
    virtual void setSelectedJournals(const QList<QMJournal*>& journals) = 0;

    // The context its entries live in (the store's main context).
    virtual platform::ManagedObjectContext& context() const = 0;

    // The filter takes the values of the URL's query items.
    virtual void applyCriteriaValuesFromURL(const QUrl& url) = 0;
    virtual void changeWorkPaneToTimeline() = 0;
    virtual void changeWorkPaneToCalendar() = 0;
    virtual void changeWorkPaneToMaps() = 0;
    // The day the window shows; the on-this-day list of a day's month and
    // day (the entries of every year, which the selection's criteria find).
    virtual void setDayViewDate(const QMWallClockDate& date) = 0;
    virtual void selectOnThisDay(const QMWallClockDate& day) = 0;
    // Selects `entries` in the window's lists (those its filter shows).
    virtual void selectEntries(const QList<QMEntry*>& entries) = 0;

    virtual void handleReadForEntry(QMEntry* entry) = 0;
    virtual void handleEditForEntry(QMEntry* entry) = 0;
    // A new entry, as the window's own new-entry command makes it.
    virtual void handleNewEntry() = 0;
};

// An entry in a window of its own.
class QMXManagedEntryWindow {
public:
    virtual ~QMXManagedEntryWindow() = default;

    virtual QMEntry* entry() const = 0;
    virtual QWidget* window() const = 0;
    virtual void showWindow() = 0;
    virtual void close() = 0;

    virtual void setShouldSaveFrame(bool save) = 0;
    virtual void setShouldBypassSecurity(bool bypass) = 0;
    // A frame of the given origin, `width` wide and high.
    virtual void placeAt(const QPoint& origin, int width) = 0;
    // Next to the given window (null: where new windows go).
    virtual void cascadeNextTo(QWidget* window) = 0;
};
