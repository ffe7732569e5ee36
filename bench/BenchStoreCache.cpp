// The cached benchmark store: its folder cleared and remade unless the ".ready" marker says an
// earlier run finished it.
#include "BenchStoreCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace benchcache {

namespace {

QString readyMarker(const QString& file)
{
    return file + QStringLiteral(".ready");
}

} // namespace

CachedStoreFile cachedStoreFile(const QString& cacheDirectory, const QString& folder, const QString& fileName)
{
    const QString directory = cacheDirectory + QLatin1Char('/') + folder;
    CachedStoreFile store;
    store.file = directory + QLatin1Char('/') + fileName;
    store.cached = QFile::exists(readyMarker(store.file));
    if (!store.cached) {
        QDir(directory).removeRecursively();
        if (!QDir().mkpath(directory))
            benchStoreFailure(QStringLiteral("cannot make %1").arg(directory));
    }
    return store;
}

void markCachedStoreReady(const CachedStoreFile& store)
{
    QFile marker(readyMarker(store.file));
    if (!marker.open(QIODevice::WriteOnly))
        benchStoreFailure(QStringLiteral("cannot mark %1 ready").arg(store.file));
}

void benchStoreFailure(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    std::exit(1);
}

} // namespace benchcache
