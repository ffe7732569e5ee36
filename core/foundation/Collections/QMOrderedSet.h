#pragma once
// A collection of distinct elements in insertion order: the ordered set kind
// beside QSet (no order) and QList (duplicates allowed).

#include <QHash>
#include <QList>
#include <QSet>

#include <initializer_list>

template <typename T> class QMOrderedSet {
public:
    using value_type = T;
    using const_iterator = typename QList<T>::const_iterator;

    QMOrderedSet() = default;
    QMOrderedSet(std::initializer_list<T> elements)
    {
        for (const T& element : elements)
            append(element);
    }

    // Adds `element` at the end unless it is already present; true when added.
    bool append(const T& element)
    {
        if (m_members.contains(element))
            return false;
        m_members.insert(element);
        m_elements.append(element);
        return true;
    }
    bool contains(const T& element) const { return m_members.contains(element); }
    void reserve(qsizetype capacity)
    {
        m_elements.reserve(capacity);
        m_members.reserve(capacity);
    }
    qsizetype size() const { return m_elements.size(); }
    qsizetype count() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    const T& at(qsizetype index) const { return m_elements.at(index); }

    // The elements in order, and the same as a set.
    const QList<T>& array() const { return m_elements; }
    const QSet<T>& set() const { return m_members; }

    const_iterator begin() const { return m_elements.cbegin(); }
    const_iterator end() const { return m_elements.cend(); }

    friend bool operator==(const QMOrderedSet& a, const QMOrderedSet& b) { return a.m_elements == b.m_elements; }

private:
    QList<T> m_elements;
    QSet<T> m_members;
};
