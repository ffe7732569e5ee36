// Property lists read and written in XML and binary form as QVariant trees, after the structural
// pre-check.
#include "platform/foundation/Archives/PropertyList.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Archives/PropertyListScanner.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSequentialIterable>
#include <QStringList>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {

namespace {

// Milliseconds between the Unix epoch and 2001-01-01T00:00:00Z, the
// reference date of property-list dates.
constexpr qint64 kReferenceDateMSecs = Q_INT64_C(978307200000);
constexpr int kMaxWriteDepth = 512;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QMError readError(const QString& detail)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
        QStringLiteral("The data couldn't be read because it isn't in the correct format (%1).").arg(detail));
}

QMError writeError(const QString& detail)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError,
        QStringLiteral("The property list cannot hold this value (%1).").arg(detail));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// ---- reading ---------------------------------------------------------------

// libplist 2.2 keeps every integer as 64 bits plus a width: 8 bytes means a
// signed value, 16 bytes an unsigned one above INT64_MAX. The width is not
// exposed, but comparison includes it, and a freshly made node is 8 bytes.
bool isWideUnsigned(plist_t node, quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return false;
    PlistPtr narrow(plist_new_uint(value));
    return !plist_compare_node_value(node, narrow.get());
}

// libplist splits a date into whole seconds truncated towards 2001 and a
// non-negative microsecond part, so the sign of the fraction follows the
// seconds; within the first second before 2001 only comparison tells.
qint64 dateMSecsSinceReference(plist_t node)
{
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    bool negative = seconds < 0;
    if (seconds == 0 && micros > 0) {
        PlistPtr positive(plist_new_date(0, micros));
        negative = !plist_compare_node_value(node, positive.get());
    }
    const qint64 totalMicros = negative ? qint64(seconds) * 1000000 - micros : qint64(seconds) * 1000000 + micros;
    return floorDiv(totalMicros + 500, 1000);
}

QMResult<QVariant> toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        if (isWideUnsigned(node, value))
            return QVariant::fromValue(quint64(value));
        return QVariant::fromValue(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return QVariant(QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + dateMSecsSinceReference(node), Qt::UTC));
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(PropertyListUID { value });
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        // Walked in turn: the library finds an item of a read array by
        // counting from the first, so asking for each by its index took
        // 9 s for a list of 100,000 strings.
        plist_array_iter walk = nullptr;
        plist_array_new_iter(node, &walk);
        if (!walk)
            return readError(QStringLiteral("no memory to read an array"));
        const std::unique_ptr<void, decltype(&std::free)> walkOwner(walk, &std::free);
        for (plist_t child = nullptr;;) {
            plist_array_next_item(node, walk, &child);
            if (!child)
                break;
            QMResult<QVariant> item = toVariant(child);
            if (!item)
                return item.error();
            list.append(std::move(item).value());
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        // XML has no UID element; references are written as a dictionary
        // with the single integer entry "CF$UID".
        if (plist_dict_get_size(node) == 1) {
            plist_t uid = plist_dict_get_item(node, "CF$UID");
            if (uid && plist_get_node_type(uid) == PLIST_UINT) {
                uint64_t value = 0;
                plist_get_uint_val(uid, &value);
                return QVariant::fromValue(PropertyListUID { value });
            }
        }
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            QMResult<QVariant> converted = toVariant(value);
            if (!converted) {
                std::free(it);
                return converted.error();
            }
            map.insert(name, std::move(converted).value());
        }
        std::free(it);
        return QVariant(map);
    }
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    return readError(QStringLiteral("unexpected node"));
}

// ---- writing ---------------------------------------------------------------

class Writer {
public:
    explicit Writer(PropertyListFormat format)
        : m_format(format)
    {
    }

    QMResult<PlistPtr> node(const QVariant& value, int depth);

private:
    QMResult<QByteArray> utf8(const QString& text) const;
    QMResult<PlistPtr> dictionary(const QVariant& value, int depth);
    QMResult<PlistPtr> array(const QVariant& value, int depth);
    static QMResult<PlistPtr> unsignedInteger(quint64 value);
    QMResult<PlistPtr> date(const QDateTime& value) const;

    PropertyListFormat m_format;
};

QMResult<QByteArray> Writer::utf8(const QString& text) const
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return writeError(QStringLiteral("string with a NUL character"));
        if (m_format == PropertyListFormat::XML && u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return writeError(
                QStringLiteral("string with control character U+%1 in XML").arg(int(u), 4, 16, QLatin1Char('0')));
    }
    return text.toUtf8();
}

QMResult<PlistPtr> Writer::unsignedInteger(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return PlistPtr(plist_new_uint(value));
    // A made node would be read as negative; the parser makes the 16-byte
    // unsigned form (see isWideUnsigned).
    const QByteArray xml = "<plist><integer>" + QByteArray::number(value) + "</integer></plist>";
    plist_t parsed = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_UINT) {
        plist_free(parsed);
        return writeError(QStringLiteral("unsigned integer %1").arg(value));
    }
    return PlistPtr(parsed);
}

QMResult<PlistPtr> Writer::date(const QDateTime& value) const
{
    if (!value.isValid())
        return writeError(QStringLiteral("invalid date"));
    const qint64 msecs = value.toMSecsSinceEpoch() - kReferenceDateMSecs;
    const qint64 seconds = floorDiv(msecs, 1000);
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return writeError(QStringLiteral("date %1 out of range").arg(value.toString(Qt::ISODate)));
    const qint64 micros = m_format == PropertyListFormat::XML ? 0 : (msecs - seconds * 1000) * 1000;
    return PlistPtr(plist_new_date(int32_t(seconds), int32_t(micros)));
}

QMResult<PlistPtr> Writer::dictionary(const QVariant& value, int depth)
{
    PlistPtr dict(plist_new_dict());
    auto insert = [&](const QString& key, const QVariant& item) -> QMStatus {
        QMResult<QByteArray> name = utf8(key);
        if (!name)
            return name.error();
        QMResult<PlistPtr> child = node(item, depth + 1);
        if (!child)
            return child.error();
        plist_dict_set_item(dict.get(), name->constData(), child->release());
        return {};
    };

    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (QMStatus s = insert(it.key(), it.value()); !s)
                return s.error();
        return dict;
    }
    if (value.metaType() == QMetaType::fromType<QVariantHash>()) {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            if (QMStatus s = insert(it.key(), it.value()); !s)
                return s.error();
        return dict;
    }
    const QAssociativeIterable iterable = value.value<QAssociativeIterable>();
    if (iterable.metaContainer().keyMetaType() != QMetaType::fromType<QString>())
        return writeError(QStringLiteral("dictionary with keys of type %1")
                              .arg(QString::fromLatin1(iterable.metaContainer().keyMetaType().name())));
    for (auto it = iterable.begin(); it != iterable.end(); ++it)
        if (QMStatus s = insert(it.key().toString(), it.value()); !s)
            return s.error();
    return dict;
}

QMResult<PlistPtr> Writer::array(const QVariant& value, int depth)
{
    PlistPtr list(plist_new_array());
    const QSequentialIterable iterable = value.value<QSequentialIterable>();
    for (const QVariant& item : iterable) {
        QMResult<PlistPtr> child = node(item, depth + 1);
        if (!child)
            return child.error();
        plist_array_append_item(list.get(), child->release());
    }
    return list;
}

QMResult<PlistPtr> Writer::node(const QVariant& value, int depth)
{
    if (depth > kMaxWriteDepth)
        return writeError(QStringLiteral("nesting deeper than %1 levels").arg(kMaxWriteDepth));

    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return writeError(QStringLiteral("null value"));
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return PlistPtr(plist_new_uint(uint64_t(value.toLongLong())));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return unsignedInteger(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QString: {
        QMResult<QByteArray> text = utf8(value.toString());
        if (!text)
            return text.error();
        return PlistPtr(plist_new_string(text->constData()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return PlistPtr(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime:
        return date(value.toDateTime());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return dictionary(value, depth);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return array(value, depth);
    default:
        break;
    }
    if (type == QMetaType::fromType<PropertyListUID>())
        return PlistPtr(plist_new_uid(value.value<PropertyListUID>().value));
    if (QMetaType::canView(type, QMetaType::fromType<QAssociativeIterable>()))
        return dictionary(value, depth);
    if (QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>()))
        return array(value, depth);
    return writeError(QStringLiteral("value of type %1").arg(QString::fromLatin1(type.name() ? type.name() : "?")));
}

} // namespace

PropertyListFormat PropertyList::formatOf(const QByteArray& data)
{
    return data.startsWith("bplist") ? PropertyListFormat::Binary : PropertyListFormat::XML;
}

QMResult<QVariant> PropertyList::read(const QByteArray& data, const PropertyListReadLimits& limits)
{
    if (data.isEmpty())
        return readError(QStringLiteral("no data"));
    const qint64 maxSize = std::min<qint64>(limits.maxInputSize, std::numeric_limits<uint32_t>::max());
    if (data.size() > maxSize)
        return readError(QStringLiteral("%1 bytes exceed the limit of %2").arg(data.size()).arg(maxSize));

    const detail::PropertyListShape shape = formatOf(data) == PropertyListFormat::Binary
        ? detail::scanBinaryPropertyList(data, limits)
        : detail::scanXmlPropertyList(data, limits);
    if (!shape.wellFormed)
        return readError(shape.problem);

    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return readError(QStringLiteral("malformed property list"));
    PlistPtr owner(root);
    return toVariant(root);
}

QMResult<QVariant> PropertyList::readFile(const QString& path, const PropertyListReadLimits& limits)
{
    QFile file(path);
    if (!file.exists()) {
        return QMError(QMCocoaErrorDomain, QMFileReadNoSuchFileError,
            { { QMLocalizedDescriptionKey,
                  QStringLiteral("The file “%1” couldn't be opened because there is no such file.")
                      .arg(QFileInfo(path).fileName()) },
                { QMFilePathErrorKey, path } });
    }
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int savedErrno = errno;
        QMError error(QMCocoaErrorDomain, QMFileReadUnknownError,
            { { QMLocalizedDescriptionKey,
                  QStringLiteral("The file “%1” couldn't be opened: %2")
                      .arg(QFileInfo(path).fileName(), file.errorString()) },
                { QMFilePathErrorKey, path } });
        if (savedErrno != 0)
            error.setUnderlyingError(QMError::fromErrno(savedErrno, path));
        return error;
    }
    if (file.size() > limits.maxInputSize)
        return readError(
            QStringLiteral("file of %1 bytes exceeds the limit of %2").arg(file.size()).arg(limits.maxInputSize));
    const QByteArray data = file.readAll();
    QMResult<QVariant> value = read(data, limits);
    if (!value) {
        QMError error = value.error();
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    return value;
}

QMResult<QVariantMap> PropertyList::readDictionaryFile(const QString& path)
{
    QMResult<QVariant> value = readFile(path);
    if (!value)
        return value.error();
    if (value->metaType() != QMetaType::fromType<QVariantMap>()) {
        QMError error = readError(QStringLiteral("the root is not a dictionary"));
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    return value->toMap();
}

QMResult<QByteArray> PropertyList::write(const QVariant& value, PropertyListFormat format)
{
    Writer writer(format);
    QMResult<PlistPtr> root = writer.node(value, 1);
    if (!root)
        return root.error();

    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::XML) {
        plist_to_xml(root->get(), &bytes, &length);
        if (!bytes)
            return writeError(QStringLiteral("serialization failed"));
        QByteArray out(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
        return out;
    }
    plist_to_bin(root->get(), &bytes, &length);
    if (!bytes)
        return writeError(QStringLiteral("serialization failed"));
    QByteArray out(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return out;
}

QMStatus PropertyList::writeFile(const QString& path, const QVariant& value, PropertyListFormat format)
{
    QMResult<QByteArray> data = write(value, format);
    if (!data)
        return data.error();
    return AtomicFile::write(path, *data);
}

} // namespace platform
