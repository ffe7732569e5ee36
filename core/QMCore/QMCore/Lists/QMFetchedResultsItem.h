#pragma once
// One element of a results controller's list: a managed object, or (in a
// list with section rows) a section standing for its header row.

#include "QMCore/Lists/QMFetchedResultsSection.h"

#include <memory>

class QMFetchedResultsItem {
public:
    QMFetchedResultsItem() = default;
    QMFetchedResultsItem(platform::ManagedObject* object) : m_object(object) {}
    QMFetchedResultsItem(std::shared_ptr<QMFetchedResultsSection> section) : m_section(std::move(section)) {}

    bool isNull() const { return !m_object && !m_section; }
    explicit operator bool() const { return !isNull(); }
    bool isSection() const { return m_section != nullptr; }
    platform::ManagedObject* object() const { return m_object; }
    const std::shared_ptr<QMFetchedResultsSection>& section() const { return m_section; }

    // Objects by identity, sections by key.
    bool operator==(const QMFetchedResultsItem& other) const
    {
        if (m_section || other.m_section)
            return m_section && other.m_section && *m_section == *other.m_section;
        return m_object == other.m_object;
    }

private:
    platform::ManagedObject* m_object = nullptr;
    std::shared_ptr<QMFetchedResultsSection> m_section;
};

inline size_t qHash(const QMFetchedResultsItem& item, size_t seed = 0)
{
    return item.section() ? item.section()->hash() ^ seed : qHash(item.object(), seed);
}
