#pragma once
// The entries a PDF book lays out together: one calendar month, or all
// entries of a document. Built and read on the main thread, where the
// entries live; statistics are computed from the identifiers on another
// context.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMBookStats.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMEntry;

namespace platform {
class ManagedObjectContext;
}

class QMCORESERVICES_TESTING_EXPORT QMEntryGroup : public std::enable_shared_from_this<QMEntryGroup> {
public:
    // A month of the calendar the entry was written in.
    struct MonthKey {
        int era = 1;
        int year = 0;
        int month = 0;
        auto operator<=>(const MonthKey&) const = default;
    };

    struct Groups;

    virtual ~QMEntryGroup() = default;

    // The month groups, oldest first, each sorted oldest first (equal dates
    // keep their order), and the all-entries group holding them month by
    // month. An entry's month is read in its own time zone (the device's
    // when it has none); entries without a creation date are left out.
    static Groups makeGroups(const QList<QMEntry*>& entries);

    // The coordinate of every entry with a location, in the order added.
    virtual const QList<QMLocationCoordinate2D>& entryLocations() const { return m_entryLocations; }
    // In drawing order once the groups are built.
    virtual const QList<QMEntry*>& entries() const { return m_entries; }
    // In the order added.
    virtual const QList<platform::ManagedObjectID>& entryIDs() const { return m_entryIDs; }
    // None for the all-entries group.
    virtual const std::optional<MonthKey>& dateComps() const { return m_dateComps; }
    virtual std::shared_ptr<QMBookStats> stats() const { return m_stats; }

    // Delivers the statistics on the main queue, computing them first (on
    // `dataContext`'s queue, from the identifiers) when there are none yet.
    // `dataContext` must outlive the request; the group is kept until the
    // completion has run.
    virtual void withStats(
        platform::ManagedObjectContext& dataContext, std::function<void(std::shared_ptr<QMBookStats>)> completion);

private:
    QList<QMLocationCoordinate2D> m_entryLocations;
    QList<QMEntry*> m_entries;
    QList<platform::ManagedObjectID> m_entryIDs;
    std::optional<MonthKey> m_dateComps;
    std::shared_ptr<QMBookStats> m_stats;
};

struct QMEntryGroup::Groups {
    std::shared_ptr<QMEntryGroup> allEntries;
    QList<std::shared_ptr<QMEntryGroup>> months;
};
