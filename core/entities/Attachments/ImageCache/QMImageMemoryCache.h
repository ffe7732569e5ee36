#pragma once
// The image cache's memory tier: images by key, each with a cost, the total
// held under a cap; adding past the cap drops the least recently used
// images first, and an image costing more than the cap is not kept. Safe
// from any thread.

#include "qmcoreentities_export.h"
#include <QCache>
#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

class QMCOREENTITIES_EXPORT QMImageMemoryCache {
public:
    explicit QMImageMemoryCache(std::uint64_t totalCostLimit);

    std::optional<QImage> object(const QString& key);
    bool contains(const QString& key);
    // False when the image alone costs more than the cap (it is not kept,
    // and an older image under the key is dropped).
    bool setObject(const QString& key, const QImage& image, std::uint64_t cost);
    void remove(const QString& key);
    void removeAll();

    std::uint64_t totalCost();
    std::uint64_t totalCostLimit() const { return m_limit; }
    qsizetype count();

private:
    const std::uint64_t m_limit;
    std::mutex m_mutex;
    QCache<QString, QImage> m_cache;
};
