// History tokens: comparability within one store, archiving and reading back, and their
// description.
#include "platform/objectstore/history/PersistentHistoryToken.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QUuid>
#include <QVariantMap>

namespace platform {

namespace {

// These keys and the kind marker are the archive's format: fromArchivedData looks for exactly
// these strings, so changing one makes tokens archived earlier unreadable.
const QString kStoreKey = QStringLiteral("store");
const QString kNumberKey = QStringLiteral("transaction");
const QString kKindKey = QStringLiteral("kind");
const QString kKind = QStringLiteral("PersistentHistoryToken");

} // namespace

PersistentHistoryToken::PersistentHistoryToken(QString storeIdentifier, qint64 transactionNumber)
    : m_storeIdentifier(std::move(storeIdentifier))
    , m_transactionNumber(transactionNumber)
{
}

bool PersistentHistoryToken::isComparableTo(const PersistentHistoryToken& other) const
{
    // UUID text may differ in letter case and still name the same store.
    return isValid() && other.isValid() && m_storeIdentifier.compare(other.m_storeIdentifier, Qt::CaseInsensitive) == 0;
}

bool PersistentHistoryToken::operator==(const PersistentHistoryToken& other) const
{
    // Two invalid tokens are equal whatever they hold, and an invalid one never equals a valid
    // one.
    if (!isValid() || !other.isValid())
        return isValid() == other.isValid();
    return isComparableTo(other) && m_transactionNumber == other.m_transactionNumber;
}

bool PersistentHistoryToken::operator<(const PersistentHistoryToken& other) const
{
    // False also when the tokens can't be compared, so a false result does not mean that the other
    // order holds. Test isComparableTo first where that matters.
    return isComparableTo(other) && m_transactionNumber < other.m_transactionNumber;
}

QByteArray PersistentHistoryToken::archivedData() const
{
    if (!isValid())
        return {};
    const QVariantMap map { { kKindKey, kKind }, { kStoreKey, m_storeIdentifier },
        { kNumberKey, m_transactionNumber } };
    // A failed write gives empty data, the same as an invalid token does.
    return PropertyList::write(map, PropertyListFormat::Binary).valueOr({});
}

std::optional<PersistentHistoryToken> PersistentHistoryToken::fromArchivedData(const QByteArray& data)
{
    QMResult<QVariant> read = PropertyList::read(data);
    if (!read || read->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = read->toMap();
    const QVariant store = map.value(kStoreKey);
    const QVariant number = map.value(kNumberKey);
    // The marker rejects other property lists that happen to have the same keys, and the store
    // must parse as a non-null UUID.
    if (map.value(kKindKey).toString() != kKind || store.typeId() != QMetaType::QString
        || QUuid::fromString(store.toString()).isNull() || !number.canConvert<qint64>())
        return std::nullopt;
    // canConvert judges only the type, so a string like "abc" passes it and is caught by ok here.
    // Zero is accepted, as it stands for a store without transactions; negative numbers are not.
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return PersistentHistoryToken(store.toString(), n);
}

QString PersistentHistoryToken::description() const
{
    if (!isValid())
        return QStringLiteral("<no history token>");
    return QStringLiteral("<history token %1 #%2>").arg(m_storeIdentifier).arg(m_transactionNumber);
}

} // namespace platform
