#pragma once
// One embedded object found in a text: its URL and its kind ("image",
// "audio", "video", "pdfAttachment", ...).

#include <QString>
#include <QUrl>

class QMEmbeddedURL {
public:
    QMEmbeddedURL() = default;
    QMEmbeddedURL(const QUrl& url, const QString& urlType) : m_url(url), m_urlType(urlType) {}

    const QUrl& url() const { return m_url; }
    const QString& urlType() const { return m_urlType; }
    // The attachment identifier named by the URL.
    QString momentID() const;
    // The same embed pointing at `momentURL`.
    QMEmbeddedURL copyToNewMomentURL(const QUrl& momentURL) const;

    bool operator==(const QMEmbeddedURL&) const = default;

private:
    QUrl m_url;
    QString m_urlType;
};
