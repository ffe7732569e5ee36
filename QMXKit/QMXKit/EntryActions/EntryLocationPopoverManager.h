#pragma once
// Opens the location editor for entries and writes what the user chooses
// there: after "Continue" in the confirmation, the place goes into every
// entry (time zone and weather follow it, missing place names and weather
// are fetched) and the entries' context is saved; Cancel changes nothing.
// A place that arrives as none removes the entries' locations.
//
// One popover at a time; closing or destroying the manager closes it.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/EntryActions/QMXLocationConsumer.h"

#include "platform/ui/Popover.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMEntry;
class QMLocation;

class QMXKIT_EXPORT EntryLocationPopoverManager : public QObject, public QMXLocationConsumer {
    Q_OBJECT
public:
    explicit EntryLocationPopoverManager(QObject* parent = nullptr);
    ~EntryLocationPopoverManager() override;

    static EntryLocationPopoverManager* shared();

    QPointer<QWidget> positioningView;
    platform::Popover::Edge preferredEdge = platform::Popover::Edge::Bottom;
    // Where on positioningView the popover points; empty: the whole view.
    QRect positioningRect;
    EntryLocationMapPopover* currentPopover() const { return m_currentPopover; }
    QMEntry* entry = nullptr;
    QList<QMEntry*> entries;

    void showPopoverForEditingLocationOfEntries(const QList<QMEntry*>& entries);
    void close();
    bool shown() const;

    void useLocation(QMLocation* location) override;
    void updateEntryWithLocation(QMEntry* entry, QMLocation* location);
    void presentAlertForEditingMultipleEntriesWithLocation(QMLocation* location, std::function<void(bool)> completion);
    // The question before `location` (none: the removal) is written into
    // `entryCount` entries; one entry is spoken of as "this entry".
    static QString confirmationMessage(QMLocation* location, qsizetype entryCount);

private:
    // The place as a stored location of the entry's context (inserted once
    // per confirmation when it is a detached one).
    QMLocation* storedLocationFor(QMEntry* entry, QMLocation* location, QMLocation** inserted);

    QPointer<EntryLocationMapPopover> m_currentPopover;
};
