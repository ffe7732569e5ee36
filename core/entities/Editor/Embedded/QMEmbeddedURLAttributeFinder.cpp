// Reading a link preview's stored attributes once each: the service info, title, description, image
// and fetch states.
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <QByteArray>

namespace {

// A text value's characters; nothing for any other value.
std::optional<QString> finderTextValue(const QVariant& value)
{
    // The type is tested first because toString() also converts numbers and booleans: a title
    // stored as the number 5 counts as no text, not as "5".
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Preview images are stored as JPEG. Untrusted bytes go only to that
// decoder, and only when they start like a JPEG file, never through a probe
// of every installed image plug-in.
bool finderLooksLikeJPEG(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

} // namespace

QMEmbeddedURLImageState QMEmbeddedURLImageStateFromValue(const QVariant& value)
{
    const std::optional<QString> text = finderTextValue(value);
    // A value of another type and a text not listed below both end as unknown, so a caller cannot
    // tell the two apart.
    if (!text)
        return QMEmbeddedURLImageState::unknown;
    if (*text == QLatin1String("fetchingImage"))
        return QMEmbeddedURLImageState::fetchingImage;
    if (*text == QLatin1String("noImage"))
        return QMEmbeddedURLImageState::noImage;
    if (*text == QLatin1String("hasImage"))
        return QMEmbeddedURLImageState::hasImage;
    return QMEmbeddedURLImageState::unknown;
}

QMPreviewFetcherFetchState QMPreviewFetcherFetchStateFromValue(const QVariant& value)
{
    const std::optional<QString> text = finderTextValue(value);
    if (!text)
        return QMPreviewFetcherFetchState::unknown;
    if (*text == QLatin1String("fetching"))
        return QMPreviewFetcherFetchState::fetching;
    if (*text == QLatin1String("failed"))
        return QMPreviewFetcherFetchState::failed;
    if (*text == QLatin1String("successful"))
        return QMPreviewFetcherFetchState::successful;
    return QMPreviewFetcherFetchState::unknown;
}

std::optional<QMEmbeddedURLImageState> QMEmbeddedURLImageStateFromRawValue(qint64 raw)
{
    // The bounds are the first and last enumerator, so a new state needs the upper one raised. The
    // test runs on all 64 bits before the cast: 3 gives hasImage, while 4294967297 gives nothing
    // instead of being cut down to 1.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<QMEmbeddedURLImageState>(raw);
}

std::optional<QMPreviewFetcherFetchState> QMPreviewFetcherFetchStateFromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<QMPreviewFetcherFetchState>(raw);
}

QVariant QMEmbeddedURLAttributeFinder::storedAttribute(const QString& key) const
{
    // The strong reference keeps the embedded URL alive until the value has been read.
    const std::shared_ptr<QMEmbeddedURL> embedded = m_url.lock();
    // The invalid QVariant returned here sends each reader to its own default: an empty map, an
    // empty string, no image or unknown.
    if (!embedded || !embedded->attributes())
        return {};
    return embedded->attributes()->value(key);
}

const QVariantMap& QMEmbeddedURLAttributeFinder::info() const
{
    // The first answer is kept even when it is the empty map, so attributes stored later do not
    // show up here, nor in a title or description first read afterwards.
    if (!m_info) {
        const QVariant value = storedAttribute(QStringLiteral("info"));
        m_info = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    }
    return *m_info;
}

const QString& QMEmbeddedURLAttributeFinder::title() const
{
    // A title set before the first read fills m_title, and then info() is not consulted at all.
    if (!m_title)
        m_title = finderTextValue(info().value(QStringLiteral("title"))).value_or(QString());
    return *m_title;
}

const QString& QMEmbeddedURLAttributeFinder::description() const
{
    if (!m_description)
        m_description = finderTextValue(info().value(QStringLiteral("description"))).value_or(QString());
    return *m_description;
}

const std::optional<QImage>& QMEmbeddedURLAttributeFinder::image() const
{
    // The outer optional tells whether the attribute was looked at, the inner one whether it gave
    // a picture. Assigning an empty `decoded` still fills the outer one, so a failed decode is not
    // tried again on the next call.
    if (!m_image) {
        std::optional<QImage> decoded;
        if (const std::optional<QString> text = finderTextValue(storedAttribute(QStringLiteral("image")))) {
            const std::optional<QByteArray> data = QMBase64Decode(*text);
            QImage picture;
            if (data && finderLooksLikeJPEG(*data) && picture.loadFromData(*data, "JPEG"))
                decoded = picture;
        }
        m_image = decoded;
    }
    return *m_image;
}

QMEmbeddedURLImageState QMEmbeddedURLAttributeFinder::imageState() const
{
    // The state comes from its own attribute, not from image(): hasImage does not promise that the
    // stored picture decodes.
    if (!m_imageState)
        m_imageState = QMEmbeddedURLImageStateFromValue(storedAttribute(QStringLiteral("imageState")));
    return *m_imageState;
}

QMPreviewFetcherFetchState QMEmbeddedURLAttributeFinder::fetchState() const
{
    if (!m_fetchState)
        m_fetchState = QMPreviewFetcherFetchStateFromValue(storedAttribute(QStringLiteral("fetchState")));
    return *m_fetchState;
}
