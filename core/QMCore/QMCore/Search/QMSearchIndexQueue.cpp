#include "QMCore/Search/QMSearchIndexQueue.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

std::shared_ptr<QMSearchIndexQueue> QMSearchIndexQueue::queueWithIndexFileURL(const QString& indexFileURL)
{
    QMResult<std::unique_ptr<platform::SQLiteConnection>> opened = platform::SQLiteConnection::open(indexFileURL);
    if (!opened) {
        QMLogError("Failed to open search DB at path %@ - %@", indexFileURL, opened.error().description());
        return nullptr;
    }
    std::shared_ptr<QMSearchIndexQueue> queue(new QMSearchIndexQueue(indexFileURL, std::move(opened).value()));
    // The first block builds the index, which registers the tokenizer.
    queue->inSearchIndex([](QMSearchIndex*) {});
    return queue;
}

QMSearchIndexQueue::QMSearchIndexQueue(
    const QString& indexFileURL, std::shared_ptr<platform::SQLiteConnection> database)
    : m_indexFileURL(indexFileURL)
    , m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.search-index")))
    , m_database(std::move(database))
{
}

QMSearchIndexQueue::~QMSearchIndexQueue()
{
    close();
}

QMSearchIndex* QMSearchIndexQueue::searchIndexForDatabase() const
{
    if (!m_index && m_database)
        m_index = std::make_unique<QMSearchIndex>(m_database, m_indexFileURL);
    return m_index.get();
}

void QMSearchIndexQueue::inSearchIndex(const std::function<void(QMSearchIndex*)>& block) const
{
    m_queue.sync([&] { block(searchIndexForDatabase()); });
}

void QMSearchIndexQueue::close()
{
    m_queue.sync([&] {
        m_index.reset();
        m_database.reset();
    });
}
