#pragma once
// The items the tags popover lists, behind one small interface: a stored tag,
// a stored location, or a picker item that wraps a location or a named
// region with a count worked out beforehand (the filter menu's places).
//
// Two items are equal when they are of the same kind and stand for the same
// object, so a picker item never equals the location it wraps.
//
// Call on the queue of the objects' context (the main queue for windows).

#include "qmxkit_export.h"
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMEntry;
class QMLocation;
class QMNamedRegion;
class QMTag;

namespace platform {
class ManagedObject;
}

class QMXKIT_EXPORT QMXTagsPopoverTagProtocol {
public:
    virtual ~QMXTagsPopoverTagProtocol() = default;

    // The name shown and searched.
    virtual QString popoverTagDisplayName() const = 0;
    // A second line; rows hide it when none.
    virtual std::optional<QString> popoverTagSubtitle() const = 0;
    // How many entries the item stands for.
    virtual qint64 popoverTagEntryCount() const = 0;
    // How many of `entries` the item applies to; none when the kind cannot say.
    virtual std::optional<qint64> popoverTagEntryCountInEntries(const QList<QMEntry*>& entries) const;
    // What the item stands for: a tag, location or named region.
    virtual platform::ManagedObject* representedObject() const = 0;

    bool isEqual(const QMXTagsPopoverTagProtocol& other) const;
    std::size_t hash() const;

protected:
    enum class Kind { Tag, Location, PickerItem };
    virtual Kind kind() const = 0;
};

using QMXTagsPopoverItem = std::shared_ptr<QMXTagsPopoverTagProtocol>;

// A stored tag as an item.
class QMXKIT_EXPORT QMXTagsPopoverTagItem final : public QMXTagsPopoverTagProtocol {
public:
    explicit QMXTagsPopoverTagItem(QMTag* tag)
        : m_tag(tag)
    {
    }
    static QMXTagsPopoverItem make(QMTag* tag) { return std::make_shared<QMXTagsPopoverTagItem>(tag); }

    QMTag* tag() const { return m_tag; }
    // Empty and 0 once the tag is deleted from its context.
    QString popoverTagDisplayName() const override;
    std::optional<QString> popoverTagSubtitle() const override { return std::nullopt; }
    // Every entry carrying the tag, wherever it is.
    qint64 popoverTagEntryCount() const override;
    std::optional<qint64> popoverTagEntryCountInEntries(const QList<QMEntry*>& entries) const override;
    platform::ManagedObject* representedObject() const override;

protected:
    Kind kind() const override { return Kind::Tag; }

private:
    QMTag* m_tag;
};

// A stored location as an item; its count is the number of stored locations
// naming the same place.
class QMXKIT_EXPORT QMXTagsPopoverLocationItem final : public QMXTagsPopoverTagProtocol {
public:
    explicit QMXTagsPopoverLocationItem(QMLocation* location)
        : m_location(location)
    {
    }

    QString popoverTagDisplayName() const override;
    std::optional<QString> popoverTagSubtitle() const override { return std::nullopt; }
    qint64 popoverTagEntryCount() const override;
    platform::ManagedObject* representedObject() const override;

protected:
    Kind kind() const override { return Kind::Location; }

private:
    QMLocation* m_location;
};

class QMXKIT_EXPORT QMXTagPickerItem final : public QMXTagsPopoverTagProtocol {
public:
    // Name = the region's name, no subtitle.
    static std::shared_ptr<QMXTagPickerItem> itemWithNamedRegion(QMNamedRegion* region, qint64 entryCount);
    // Name and subtitle from a location formatter that ignores the user
    // label: the local place text and the context text.
    static std::shared_ptr<QMXTagPickerItem> itemWithLocation(QMLocation* location, qint64 entryCount);

    QMXTagPickerItem(
        platform::ManagedObject* representedObject, QString name, std::optional<QString> subtitle, qint64 entryCount);

    QString name;
    std::optional<QString> subtitle;
    qint64 entryCount = 0;

    QString popoverTagDisplayName() const override { return name; }
    std::optional<QString> popoverTagSubtitle() const override { return subtitle; }
    qint64 popoverTagEntryCount() const override { return entryCount; }
    platform::ManagedObject* representedObject() const override { return m_representedObject; }
    // "<QMXTagPickerItem: 0x… - name: …, count: …>"
    QString description() const;

protected:
    Kind kind() const override { return Kind::PickerItem; }

private:
    platform::ManagedObject* m_representedObject;
};

// The first item of `items` equal to `item`; -1 when there is none.
QMXKIT_EXPORT qsizetype indexOfPopoverItem(const QList<QMXTagsPopoverItem>& items, const QMXTagsPopoverItem& item);
