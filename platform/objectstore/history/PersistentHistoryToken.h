#pragma once
// A point in a store's persistent history: the store's UUID and the number
// of the last transaction the point covers. Tokens of one store are ordered
// by that number; tokens of different stores are not comparable (every
// comparison between them is false). A default token is invalid.
//
// Tokens are plain values: copy them, keep them in a QVariant, or archive
// them with archivedData() and read them back with fromArchivedData().

#include "platform_objectstore_export.h"
#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT PersistentHistoryToken {
public:
    PersistentHistoryToken() = default;
    PersistentHistoryToken(QString storeIdentifier, qint64 transactionNumber);

    bool isValid() const { return !m_storeIdentifier.isEmpty() && m_transactionNumber >= 0; }
    const QString& storeIdentifier() const { return m_storeIdentifier; }
    // 0 for a store without any transaction yet.
    qint64 transactionNumber() const { return m_transactionNumber; }

    bool isComparableTo(const PersistentHistoryToken& other) const;
    bool operator==(const PersistentHistoryToken& other) const;
    bool operator!=(const PersistentHistoryToken& other) const { return !(*this == other); }
    bool operator<(const PersistentHistoryToken& other) const;
    bool operator<=(const PersistentHistoryToken& other) const { return *this < other || *this == other; }
    bool operator>(const PersistentHistoryToken& other) const { return other < *this; }
    bool operator>=(const PersistentHistoryToken& other) const { return other <= *this; }

    // A small binary property list; read back only by fromArchivedData().
    QByteArray archivedData() const;
    // Nothing for data that is not an archived valid token.
    static std::optional<PersistentHistoryToken> fromArchivedData(const QByteArray& data);

    QString description() const;

private:
    QString m_storeIdentifier;
    qint64 m_transactionNumber = -1;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PersistentHistoryToken)
