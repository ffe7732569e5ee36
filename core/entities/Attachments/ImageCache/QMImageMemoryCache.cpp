// The memory tier of the image cache: keyed images with costs under a cap, evicting least recently
// used first, safe from any thread.
#include "core/entities/Attachments/ImageCache/QMImageMemoryCache.h"

#include <limits>

namespace {

qsizetype clampedImageCost(std::uint64_t cost)
{
    constexpr auto largest = std::uint64_t(std::numeric_limits<qsizetype>::max());
    return qsizetype(cost > largest ? largest : cost);
}

} // namespace

QMImageMemoryCache::QMImageMemoryCache(std::uint64_t totalCostLimit)
    : m_limit(totalCostLimit)
    , m_cache(clampedImageCost(totalCostLimit))
{
}

std::optional<QImage> QMImageMemoryCache::object(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (const QImage* image = m_cache.object(key))
        return *image;
    return std::nullopt;
}

bool QMImageMemoryCache::contains(const QString& key)
{
    std::lock_guard lock(m_mutex);
    return m_cache.contains(key);
}

bool QMImageMemoryCache::setObject(const QString& key, const QImage& image, std::uint64_t cost)
{
    std::lock_guard lock(m_mutex);
    // QCache takes the image and deletes it itself when it will not keep it.
    return m_cache.insert(key, new QImage(image), clampedImageCost(cost));
}

void QMImageMemoryCache::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_cache.remove(key);
}

void QMImageMemoryCache::removeAll()
{
    std::lock_guard lock(m_mutex);
    m_cache.clear();
}

std::uint64_t QMImageMemoryCache::totalCost()
{
    std::lock_guard lock(m_mutex);
    return std::uint64_t(m_cache.totalCost());
}

qsizetype QMImageMemoryCache::count()
{
    std::lock_guard lock(m_mutex);
    return m_cache.count();
}
