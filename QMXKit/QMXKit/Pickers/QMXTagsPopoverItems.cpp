// The tags popover's items: stored tags, stored locations, and picker items with precomputed
// counts.
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include <functional>

// Puts stored tags, stored locations and ready-made picker items behind one interface, so that the
// picker can list, compare and count them alike. Identity rests on the kind and the object
// pointer, which lets indexOfPopoverItem() find an item through another wrapper made for the same
// object. Tag and location items read their object on demand and answer with an empty name and a
// count of 0 once it is gone, while picker items keep the values they were made with.
std::optional<qint64> QMXTagsPopoverTagProtocol::popoverTagEntryCountInEntries(const QList<QMEntry*>&) const
{
    return std::nullopt;
}

bool QMXTagsPopoverTagProtocol::isEqual(const QMXTagsPopoverTagProtocol& other) const
{
    return kind() == other.kind() && representedObject() == other.representedObject();
}

std::size_t QMXTagsPopoverTagProtocol::hash() const
{
    // The kind is left out, so a picker item and a location item for one location share a hash yet
    // compare unequal. Equal items still hash alike.
    return std::hash<const void*>()(representedObject());
}

namespace {
bool isGone(const platform::ManagedObject* object)
{
    // The null test has to come first, as the other two read the object.
    return !object || object->isDeleted() || !object->managedObjectContext();
}
}

QString QMXTagsPopoverTagItem::popoverTagDisplayName() const
{
    return isGone(m_tag) ? QString() : m_tag->name();
}

qint64 QMXTagsPopoverTagItem::popoverTagEntryCount() const
{
    return isGone(m_tag) ? 0 : m_tag->entries().size();
}

std::optional<qint64> QMXTagsPopoverTagItem::popoverTagEntryCountInEntries(const QList<QMEntry*>& entries) const
{
    if (isGone(m_tag))
        return 0;
    // Read once before the loop. An entry listed twice in `entries` counts twice: with the tag on
    // A and C, the list A, B, C gives 2 and A, A gives 2 as well.
    const auto carriers = m_tag->entries();
    qint64 count = 0;
    for (QMEntry* entry : entries)
        count += carriers.contains(entry) ? 1 : 0;
    return count;
}

platform::ManagedObject* QMXTagsPopoverTagItem::representedObject() const
{
    return m_tag;
}

QString QMXTagsPopoverLocationItem::popoverTagDisplayName() const
{
    return isGone(m_location) ? QString() : m_location->displayName();
}

qint64 QMXTagsPopoverLocationItem::popoverTagEntryCount() const
{
    if (isGone(m_location))
        return 0;
    return QMLocation::locationsMatching(m_location, *m_location->managedObjectContext()).size();
}

platform::ManagedObject* QMXTagsPopoverLocationItem::representedObject() const
{
    return m_location;
}

QMXTagPickerItem::QMXTagPickerItem(
    platform::ManagedObject* representedObject, QString name, std::optional<QString> subtitle, qint64 entryCount)
    : name(std::move(name))
    , subtitle(std::move(subtitle))
    , entryCount(entryCount)
    , m_representedObject(representedObject)
{
}

std::shared_ptr<QMXTagPickerItem> QMXTagPickerItem::itemWithNamedRegion(QMNamedRegion* region, qint64 entryCount)
{
    return std::make_shared<QMXTagPickerItem>(region, region ? region->name() : QString(), std::nullopt, entryCount);
}

std::shared_ptr<QMXTagPickerItem> QMXTagPickerItem::itemWithLocation(QMLocation* location, qint64 entryCount)
{
    QMLocationFormatter formatter;
    formatter.setIgnoreUserLabel(true);
    return std::make_shared<QMXTagPickerItem>(location, formatter.localLocationStringForLocation(location),
        formatter.contextStringForLocation(location), entryCount);
}

QString QMXTagPickerItem::description() const
{
    return QStringLiteral("<QMXTagPickerItem: 0x%1 - name: %2, count: %3>")
        .arg(quintptr(this), 0, 16)
        .arg(name)
        .arg(entryCount);
}

qsizetype indexOfPopoverItem(const QList<QMXTagsPopoverItem>& items, const QMXTagsPopoverItem& item)
{
    // Matching goes by isEqual(), not by the shared pointer. Null entries in the list are skipped,
    // and a null item is not found even if the list holds one.
    if (!item)
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i] && items[i]->isEqual(*item))
            return i;
    }
    return -1;
}
