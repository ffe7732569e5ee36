#pragma once
// Notes every metadata request of the entries' fetchers instead of doing it,
// so that no place, weather or activity service is reached. Going away, it
// restores the real work and waits until every operation that holds the
// recording work is gone: an operation dies only after its completion has
// reached the entry's context, which must still exist then.

#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"

#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>
#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class QMRecordedMetadataRequests {
public:
    QMRecordedMetadataRequests()
    {
        QMEntryMetadataFetcher::setOperationWork(
            [shared = m_shared](const QMEntryMetadataFetcher::Request& request, const std::function<bool()>&) {
                std::lock_guard guard(shared->lock);
                shared->list.append(request);
            });
    }
    ~QMRecordedMetadataRequests()
    {
        QMEntryMetadataFetcher::setOperationWork({});
        EXPECT_TRUE(testsupport::waitUntil([this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return m_shared.use_count() == 1;
        }));
    }
    QMRecordedMetadataRequests(const QMRecordedMetadataRequests&) = delete;
    QMRecordedMetadataRequests& operator=(const QMRecordedMetadataRequests&) = delete;

    QList<QMEntryMetadataFetcher::Request> requests() const
    {
        std::lock_guard guard(m_shared->lock);
        return m_shared->list;
    }
    QList<QMEntryMetadataFetcher::Kind> kinds() const
    {
        QList<QMEntryMetadataFetcher::Kind> kinds;
        for (const QMEntryMetadataFetcher::Request& request : requests())
            kinds.append(request.kind);
        return kinds;
    }

private:
    struct Shared {
        std::mutex lock;
        QList<QMEntryMetadataFetcher::Request> list;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
