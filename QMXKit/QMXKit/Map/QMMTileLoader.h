#pragma once
// Map tiles from the tile server a template names: kept in memory (a bounded
// cache) and on disk below a cache folder (one folder per template, named by
// its MD5, tiles as "<z>/<x>/<y>" files, reused for a week and pruned after
// it), fetched through the core's HTTP transport (redirects only within the
// server, TLS verified, a deadline and a size cap). At most eight requests are out at once; the
// newest wishes go first, and a tile that failed is not asked for again
// while the loader lives.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMMapGeometry.h"
#include "QMXKit/Map/QMMTileURLTemplate.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>

#include <optional>

class QMHTTPTransport;
class QNetworkReply;

class QMXKIT_TESTING_EXPORT QMMTileLoader : public QObject {
    Q_OBJECT
public:
    explicit QMMTileLoader(const QString& cacheDirectory, const QList<QSslCertificate>& additionalAuthorities = {},
        QObject* parent = nullptr);
    ~QMMTileLoader() override;

    // The process's loader, caching in "MapTiles" beside the kit's image
    // cache.
    static QMMTileLoader* shared();

    // The tile when it is in memory or on disk; otherwise none, and the tile
    // is asked for (once) and announced with tileLoaded when it arrives.
    std::optional<QImage> tile(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key);
    // The tile only when it is in memory: nothing read, nothing asked.
    std::optional<QImage> cachedTile(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const;

    int requestsInFlight() const { return int(m_inFlight.size()); }

    // Removes the tiles below `cacheDirectory` last written more than a
    // week before `now`, and the folders that leaves empty; the shared
    // loader runs it once in the background when first made. Any thread.
    static void pruneCache(const QString& cacheDirectory, const QDateTime& now);

signals:
    void tileLoaded(const QString& templateText, int z, int x, int y);

private:
    struct Wish {
        QMMTileURLTemplate urlTemplate;
        QMMTileKey key;
        QString cacheKey;
    };
    QString cacheKey(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const;
    QString filePath(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const;
    void startNext();
    void finished(QNetworkReply* reply, const Wish& wish);

    QString m_cacheDirectory;
    QMHTTPTransport* m_transport;
    mutable QCache<QString, QImage> m_memory;
    QList<Wish> m_queue;
    QSet<QString> m_wanted; // queued or in flight
    QSet<QString> m_failed;
    QHash<QNetworkReply*, Wish> m_inFlight;
};
