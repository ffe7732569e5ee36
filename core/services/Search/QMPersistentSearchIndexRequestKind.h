#pragma once
// What a persisted search-index request is about. Passed between the
// maintainer and the request store by its case number, stored by its text.

#include "qmcoreservices_export.h"
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

enum class QMPersistentSearchIndexRequestKind : int {
    Entry = 0,
    Tag = 1,
    Attachment = 2,
    Journal = 3,
    Place = 4,
};

// All five, in case order.
inline const QList<QMPersistentSearchIndexRequestKind>& QMPersistentSearchIndexRequestKindAllCases()
{
    static const QList<QMPersistentSearchIndexRequestKind> all = { QMPersistentSearchIndexRequestKind::Entry,
        QMPersistentSearchIndexRequestKind::Tag, QMPersistentSearchIndexRequestKind::Attachment,
        QMPersistentSearchIndexRequestKind::Journal, QMPersistentSearchIndexRequestKind::Place };
    return all;
}

// "entry", "tag", "attachment", "journal", "place".
QMCORESERVICES_EXPORT QString QMPersistentSearchIndexRequestKindText(QMPersistentSearchIndexRequestKind kind);
// The kind whose text is exactly `text`; nothing for any other text.
QMCORESERVICES_EXPORT std::optional<QMPersistentSearchIndexRequestKind> QMPersistentSearchIndexRequestKindFromText(
    const QString& text);

inline size_t qHash(QMPersistentSearchIndexRequestKind kind, size_t seed = 0)
{
    return qHash(QMPersistentSearchIndexRequestKindText(kind), seed);
}
