#pragma once
// The rows of the search popover's list: an object of the index (entry,
// tag, place or another metadata object) or a group of entries.

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>

#include <memory>

class QMEntry;
class QMLocation;
class QMTag;
namespace platform {
class ManagedObject;
}

// A group row: applying it makes the entries of `entriesForFilter` the
// window's search result. Until the search has ordered every match the
// count is unknown (-1) and the IDs are not there yet.
struct QMXSearchPopoverGroupResult {
    QString title;
    QList<platform::ManagedObjectID> entriesForFilter;
    qint64 resultCount = 0;
    bool appliesToAllJournals = false;
    bool complete() const { return resultCount >= 0; }
};

struct SearchPopoverResult {
    platform::ManagedObject* object = nullptr;
    std::shared_ptr<QMXSearchPopoverGroupResult> group;

    QMEntry* entry() const;
    QMTag* tag() const;
    QMLocation* location() const;
    bool isGroup() const { return group != nullptr; }
};
