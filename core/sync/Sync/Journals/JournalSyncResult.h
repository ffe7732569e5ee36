#pragma once
// The outcome of a journal sync pass and of each of its operations: a set of
// flags with the errors recorded while they were gathered. Set operations
// and equality look at the flag bits only; merging a result also appends its
// errors.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QList>

#include <cstdint>

class QMCORESYNC_TESTING_EXPORT JournalSyncResult {
public:
    // Local journals were created, changed or deleted from server data, or a
    // server change was confirmed locally.
    static JournalSyncResult updatedLocalJournals() { return JournalSyncResult(1); }
    // New journal keys were imported.
    static JournalSyncResult gotNewJournalKeys() { return JournalSyncResult(2); }
    // At least one error was recorded.
    static JournalSyncResult hasErrors() { return JournalSyncResult(4); }
    // hasErrors carrying `errors`.
    static JournalSyncResult failed(QList<QMError> errors);

    JournalSyncResult() = default;
    // No errors.
    explicit JournalSyncResult(int64_t rawValue)
        : m_rawValue(rawValue)
    {
    }

    int64_t rawValue() const { return m_rawValue; }
    const QList<QMError>& errors() const { return m_errors; }

    bool isEmpty() const { return m_rawValue == 0; }
    bool contains(const JournalSyncResult& flags) const { return (m_rawValue & flags.m_rawValue) == flags.m_rawValue; }
    bool isSubset(const JournalSyncResult& other) const { return other.contains(*this); }
    bool isSuperset(const JournalSyncResult& other) const { return contains(other); }
    // Whether any bit of `flags` is set here.
    bool intersects(const JournalSyncResult& flags) const { return (m_rawValue & flags.m_rawValue) != 0; }

    // The set operations keep this result's errors.
    JournalSyncResult unionWith(const JournalSyncResult& other) const
    {
        return withBits(m_rawValue | other.m_rawValue);
    }
    JournalSyncResult intersection(const JournalSyncResult& other) const
    {
        return withBits(m_rawValue & other.m_rawValue);
    }
    JournalSyncResult symmetricDifference(const JournalSyncResult& other) const
    {
        return withBits(m_rawValue ^ other.m_rawValue);
    }
    JournalSyncResult subtracting(const JournalSyncResult& other) const
    {
        return withBits(m_rawValue & ~other.m_rawValue);
    }
    // Adds the flags of `flags`; errors stay as they are.
    void insert(const JournalSyncResult& flags) { m_rawValue |= flags.m_rawValue; }

    // The bits of `other` join these and its errors follow these, in order.
    void merge(const JournalSyncResult& other);

    // The flags only.
    bool operator==(const JournalSyncResult& other) const { return m_rawValue == other.m_rawValue; }

private:
    JournalSyncResult withBits(int64_t bits) const
    {
        JournalSyncResult result(bits);
        result.m_errors = m_errors;
        return result;
    }

    int64_t m_rawValue = 0;
    QList<QMError> m_errors;
};
