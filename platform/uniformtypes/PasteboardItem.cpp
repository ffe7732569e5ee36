/*
 * Keeps the representations in one vector searched from the front, so types are reported in the
 * order they were first set. Writes all go through setData(), which holds each type to one entry.
 * The string and URL methods only convert to and from the bytes stored there.
 */
#include "platform/uniformtypes/PasteboardItem.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

namespace platform {

QStringList PasteboardItem::types() const
{
    QStringList types;
    for (const auto& value : m_values)
        types.append(value.first);
    return types;
}

bool PasteboardItem::hasType(const QString& type) const
{
    for (const auto& value : m_values) {
        if (value.first == type)
            return true;
    }
    return false;
}

std::optional<QString> PasteboardItem::availableType(const QStringList& preferred) const
{
    for (const QString& type : preferred) {
        if (hasType(type))
            return type;
    }
    return std::nullopt;
}

QByteArray PasteboardItem::dataForType(const QString& type) const
{
    for (const auto& value : m_values) {
        if (value.first == type)
            return value.second;
    }
    return {};
}

std::optional<QString> PasteboardItem::stringForType(const QString& type) const
{
    // Tells a missing type, which gives nothing, from one held with no bytes, which gives an empty
    // string.
    if (!hasType(type))
        return std::nullopt;
    return QString::fromUtf8(dataForType(type));
}

void PasteboardItem::setData(const QByteArray& data, const QString& type)
{
    for (auto& value : m_values) {
        if (value.first == type) {
            // Replaced where it stands, so a type set again keeps its place in the order.
            value.second = data;
            return;
        }
    }
    m_values.emplace_back(type, data);
}

void PasteboardItem::setString(const QString& string, const QString& type)
{
    setData(string.toUtf8(), type);
}

PasteboardItem PasteboardItem::forURL(const QUrl& url)
{
    PasteboardItem item;
    item.setData(url.toEncoded(), url.isLocalFile() ? TypeIdentifier::FileURL : TypeIdentifier::URL);
    return item;
}

std::optional<QUrl> PasteboardItem::fileURL() const
{
    if (!hasType(TypeIdentifier::FileURL))
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(dataForType(TypeIdentifier::FileURL));
    // The type is only a label: bytes under it that parse to a web address give nothing.
    if (!url.isLocalFile())
        return std::nullopt;
    return url;
}

} // namespace platform
