#pragma once
// The image cache's disk work as operations: populating the files of an
// identifier (the "original" link and one type's file) and evicting them.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"

#include "platform/dispatch/Operation.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QMImageCache;

class QMCOREENTITIES_TESTING_EXPORT QMImageCachePopulateDiskOperation : public platform::Operation {
public:
    // Called once, at the end of main(), with whether the files are in place.
    using PopulateCompletion = std::function<void(bool)>;

    QMImageCachePopulateDiskOperation(std::weak_ptr<QMImageCache> imageCache, const QUrl& cacheDir,
        const QUrl& imageFile, const QString& identifier, const QMCacheImageType& imageType);

    void setPopulateCompletionBlock(PopulateCompletion block) { m_populateCompletionBlock = std::move(block); }
    // Starts the operation on this thread unless it was started already
    // (by the queue or by a waiter); the first caller runs it.
    void startUnlessStarted();
    const QString& identifier() const { return m_identifier; }
    const QMCacheImageType& imageType() const { return m_imageType; }
    const QUrl& imageFile() const { return m_imageFile; }

protected:
    void main() override;

private:
    bool populate(QMImageCache& cache);

    std::weak_ptr<QMImageCache> m_imageCache;
    const QUrl m_cacheDir;
    const QUrl m_imageFile;
    const QString m_identifier;
    const QMCacheImageType m_imageType;
    PopulateCompletion m_populateCompletionBlock;
    std::atomic<bool> m_startClaimed { false };
};

class QMCOREENTITIES_TESTING_EXPORT QMImageCacheEvictDiskOperation : public platform::Operation {
public:
    QMImageCacheEvictDiskOperation(
        std::weak_ptr<QMImageCache> imageCache, const QUrl& cacheDir, const QString& identifier);

protected:
    void main() override;

private:
    std::weak_ptr<QMImageCache> m_imageCache;
    const QUrl m_cacheDir;
    const QString m_identifier;
};
