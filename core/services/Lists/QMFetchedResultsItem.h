#pragma once
// One element of a results controller's list: a managed object, or (in a
// list with section rows) a section standing for its header row. An object
// of a long list may still be a row of IDs (platform::FetchedRows): it is
// made when object() is first asked, so listing every row makes none.

#include "core/services/Lists/QMFetchedResultsSection.h"

#include "platform/objectstore/context/FetchedRows.h"

#include <memory>

class QMFetchedResultsItem {
public:
    QMFetchedResultsItem() = default;
    QMFetchedResultsItem(platform::ManagedObject* object)
        : m_object(object)
    {
    }
    QMFetchedResultsItem(std::shared_ptr<QMFetchedResultsSection> section)
        : m_section(std::move(section))
    {
    }
    QMFetchedResultsItem(std::shared_ptr<platform::FetchedRows> rows, qsizetype row)
        : m_rows(std::move(rows))
        , m_row(row)
    {
    }

    bool isNull() const { return !m_object && !m_section && !m_rows; }
    explicit operator bool() const { return !isNull(); }
    bool isSection() const { return m_section != nullptr; }
    // Makes the object of a row of IDs (with its batch).
    platform::ManagedObject* object() const { return m_rows ? m_rows->objectAt(m_row) : m_object; }
    const std::shared_ptr<QMFetchedResultsSection>& section() const { return m_section; }
    // Whether this is `object`'s row, without making the object of a row
    // of IDs.
    bool holds(const platform::ManagedObject* object) const
    {
        if (!object || m_section)
            return false;
        return m_rows ? m_rows->holdsAt(m_row, object) : m_object == object;
    }

    // Objects by identity, sections by key.
    bool operator==(const QMFetchedResultsItem& other) const
    {
        if (m_section || other.m_section)
            return m_section && other.m_section && *m_section == *other.m_section;
        if (m_rows && m_rows == other.m_rows)
            return m_row == other.m_row;
        return object() == other.object();
    }

private:
    platform::ManagedObject* m_object = nullptr;
    std::shared_ptr<QMFetchedResultsSection> m_section;
    std::shared_ptr<platform::FetchedRows> m_rows;
    qsizetype m_row = 0;
};

inline size_t qHash(const QMFetchedResultsItem& item, size_t seed = 0)
{
    return item.section() ? item.section()->hash() ^ seed : qHash(item.object(), seed);
}
