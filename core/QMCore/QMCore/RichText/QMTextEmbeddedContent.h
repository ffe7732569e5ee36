#pragma once
// One embedded-content node of a body document: its embedded URLs, and the
// node's own JSON for the keys this value does not model.

#include "QMCore/Body/QMEmbeddedURL.h"

#include <QList>

class QMTextEmbeddedContent {
public:
    QMTextEmbeddedContent() = default;
    explicit QMTextEmbeddedContent(const QList<QMEmbeddedURL>& embeddedURLs) : m_embeddedURLs(embeddedURLs) {}

    const QList<QMEmbeddedURL>& embeddedURLs() const { return m_embeddedURLs; }

private:
    QList<QMEmbeddedURL> m_embeddedURLs;
};
