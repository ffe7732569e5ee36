#pragma once
// The keys of the on-this-day list: the section identifiers (a map, one
// section per year, or, for a day without entries, a message and two date
// links) and the item identifiers inside them. A year section is an object
// compared by identity: every load makes new ones.

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QMEntry;

// One year of the day: its heading, secondary text, entries and the day
// placed in that year. Made once with all four values, never changed.
class QMMultiEntrySection {
public:
    QMMultiEntrySection(QString title, QString detail, QList<QMEntry*> entries, QDateTime date)
        : m_title(std::move(title))
        , m_detail(std::move(detail))
        , m_entries(std::move(entries))
        , m_date(std::move(date))
    {
    }
    QMMultiEntrySection(const QMMultiEntrySection&) = delete;
    QMMultiEntrySection& operator=(const QMMultiEntrySection&) = delete;

    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }
    const QList<QMEntry*>& entries() const { return m_entries; }
    const QDateTime& date() const { return m_date; }

private:
    const QString m_title;
    const QString m_detail;
    const QList<QMEntry*> m_entries;
    const QDateTime m_date;
};

struct QMIOnThisDaySection {
    enum class Kind { Map, Entries, EmptyMessage, ThisYearDayView, PrevYearDayView };

    Kind kind = Kind::EmptyMessage;
    // Entries sections only.
    std::shared_ptr<const QMMultiEntrySection> section;

    static QMIOnThisDaySection map() { return { Kind::Map, nullptr }; }
    static QMIOnThisDaySection entries(std::shared_ptr<const QMMultiEntrySection> section)
    {
        return { Kind::Entries, std::move(section) };
    }
    static QMIOnThisDaySection emptyMessage() { return { Kind::EmptyMessage, nullptr }; }
    static QMIOnThisDaySection thisYearDayView() { return { Kind::ThisYearDayView, nullptr }; }
    static QMIOnThisDaySection prevYearDayView() { return { Kind::PrevYearDayView, nullptr }; }
    // The list of a day without entries, shared by every view.
    static const QList<QMIOnThisDaySection>& defaultSections();

    bool operator==(const QMIOnThisDaySection& other) const { return kind == other.kind && section == other.section; }

    struct ItemIdentifier {
        enum class Kind { Map, Entry, EmptyMessage, ThisYearDayView, PrevYearDayView };
        Kind kind = Kind::EmptyMessage;
        // Entry items only.
        platform::ManagedObjectID entryID;
        bool operator==(const ItemIdentifier& other) const
        {
            return kind == other.kind && (kind != Kind::Entry || entryID == other.entryID);
        }
    };
};
