#pragma once
// The link-preview reader of one embedded URL: its title, description and
// image, each with a fetch state. This is the least the body document needs:
// a reader bound to its embedded URL whose facts are all "not fetched"; the
// editor's content model fills in fetching.

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMEmbeddedURL;

enum class QMEmbeddedURLAttributeFetchState { notFetched, fetching, fetched, failed };

class QMEmbeddedURLAttributeFinder {
public:
    // Bound weakly: the embedded URL owns its reader.
    explicit QMEmbeddedURLAttributeFinder(const std::shared_ptr<QMEmbeddedURL>& embeddedURL)
        : m_embeddedURL(embeddedURL)
    {
    }

    // The embedded URL this reader belongs to; null once it is gone.
    std::shared_ptr<QMEmbeddedURL> embeddedURL() const { return m_embeddedURL.lock(); }

    QMEmbeddedURLAttributeFetchState titleFetchState() const { return m_titleFetchState; }
    QMEmbeddedURLAttributeFetchState descriptionFetchState() const { return m_descriptionFetchState; }
    QMEmbeddedURLAttributeFetchState imageFetchState() const { return m_imageFetchState; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QString>& urlDescription() const { return m_description; }
    const std::optional<QUrl>& imageURL() const { return m_imageURL; }

private:
    std::weak_ptr<QMEmbeddedURL> m_embeddedURL;
    QMEmbeddedURLAttributeFetchState m_titleFetchState = QMEmbeddedURLAttributeFetchState::notFetched;
    QMEmbeddedURLAttributeFetchState m_descriptionFetchState = QMEmbeddedURLAttributeFetchState::notFetched;
    QMEmbeddedURLAttributeFetchState m_imageFetchState = QMEmbeddedURLAttributeFetchState::notFetched;
    std::optional<QString> m_title;
    std::optional<QString> m_description;
    std::optional<QUrl> m_imageURL;
};
