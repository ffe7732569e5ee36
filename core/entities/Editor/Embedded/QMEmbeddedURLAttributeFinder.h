#pragma once
// The reader of a link preview's stored attributes for the card that shows
// it: the service's answer ("info") with its title and description, the
// preview image and the states of the fetch and of its image step. Each
// value is read from the embedded URL's attributes on first use and kept;
// the setters replace the kept value and write nothing back.
//
// The embedded URL owns its finder (QMEmbeddedURL::attrFinder()); the
// finder refers to it without owning it.
//
// Thread: not thread-safe; used on the main thread by the card.

#include "qmcoreentities_export.h"
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMEmbeddedURL;

// The "imageState" attribute.
enum class QMEmbeddedURLImageState { unknown = 0, fetchingImage = 1, noImage = 2, hasImage = 3 };

// The "fetchState" attribute.
enum class QMPreviewFetcherFetchState { unknown = 0, fetching = 1, failed = 2, successful = 3 };

// The state for a stored text: unknown for any text but the named ones
// (compared exactly) and for a value that is no text.
QMCOREENTITIES_EXPORT QMEmbeddedURLImageState QMEmbeddedURLImageStateFromValue(const QVariant& value);
QMCOREENTITIES_EXPORT QMPreviewFetcherFetchState QMPreviewFetcherFetchStateFromValue(const QVariant& value);
// The state of a raw value; nothing outside 0...3.
QMCOREENTITIES_EXPORT std::optional<QMEmbeddedURLImageState> QMEmbeddedURLImageStateFromRawValue(qint64 raw);
QMCOREENTITIES_EXPORT std::optional<QMPreviewFetcherFetchState> QMPreviewFetcherFetchStateFromRawValue(qint64 raw);

class QMCOREENTITIES_EXPORT QMEmbeddedURLAttributeFinder {
public:
    explicit QMEmbeddedURLAttributeFinder(const std::shared_ptr<QMEmbeddedURL>& url)
        : m_url(url)
    {
    }

    // The embedded URL read; null once it is gone.
    std::shared_ptr<QMEmbeddedURL> url() const { return m_url.lock(); }

    // The "info" attribute when it is a dictionary, else empty.
    const QVariantMap& info() const;
    // The "title" / "description" entries of info() when they are text, else "".
    const QString& title() const;
    void setTitle(const QString& title) { m_title = title; }
    const QString& description() const;
    void setDescription(const QString& description) { m_description = description; }
    // The "image" attribute (Base64 of JPEG data) decoded; none when it is
    // no text, not Base64 or no JPEG image.
    const std::optional<QImage>& image() const;
    void setImage(const std::optional<QImage>& image) { m_image = image; }
    QMEmbeddedURLImageState imageState() const;
    void setImageState(QMEmbeddedURLImageState state) { m_imageState = state; }
    QMPreviewFetcherFetchState fetchState() const;
    void setFetchState(QMPreviewFetcherFetchState state) { m_fetchState = state; }

private:
    // The embedded URL's stored attribute `key` (invalid when absent).
    QVariant storedAttribute(const QString& key) const;

    std::weak_ptr<QMEmbeddedURL> m_url;
    mutable std::optional<QVariantMap> m_info;
    mutable std::optional<QString> m_title;
    mutable std::optional<QString> m_description;
    mutable std::optional<std::optional<QImage>> m_image;
    mutable std::optional<QMEmbeddedURLImageState> m_imageState;
    mutable std::optional<QMPreviewFetcherFetchState> m_fetchState;
};
