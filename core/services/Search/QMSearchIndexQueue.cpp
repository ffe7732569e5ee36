// The serial queue owning one index file connection: one queue per file, reopening after a rebuild,
// and blocks in the index.
#include "core/services/Search/QMSearchIndexQueue.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QFile>

#include <sys/stat.h>

std::shared_ptr<QMSearchIndexQueue> QMSearchIndexQueue::queueWithIndexFileURL(const QString& indexFileURL)
{
    // Taken first: a file replaced while this opens is read again at the next block.
    const FileIdentity identity = identityOf(indexFileURL);
    QMResult<std::unique_ptr<platform::SQLiteConnection>> opened = platform::SQLiteConnection::open(indexFileURL);
    if (!opened) {
        QMLogError("Failed to open search DB at path %@ - %@", indexFileURL, opened.error().description());
        return nullptr;
    }
    std::shared_ptr<QMSearchIndexQueue> queue(
        new QMSearchIndexQueue(indexFileURL, std::move(opened).value(), identity));
    // The first block builds the index, which registers the tokenizer.
    queue->inSearchIndex([](QMSearchIndex*) {});
    return queue;
}

QMSearchIndexQueue::QMSearchIndexQueue(
    const QString& indexFileURL, std::shared_ptr<platform::SQLiteConnection> database, FileIdentity opened)
    : m_indexFileURL(indexFileURL)
    , m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.search-index")))
    , m_database(std::move(database))
    , m_opened(opened)
{
}

QMSearchIndexQueue::FileIdentity QMSearchIndexQueue::identityOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

void QMSearchIndexQueue::reopenIfReplaced() const
{
    if (!m_database)
        return; // closed
    const FileIdentity now = identityOf(m_indexFileURL);
    // No file (a rebuild between removing and making it): the old
    // connection answers until the new file is there.
    if (!now || now == m_opened)
        return;
    QMResult<std::unique_ptr<platform::SQLiteConnection>> opened = platform::SQLiteConnection::open(m_indexFileURL);
    if (!opened) {
        QMLogError("Failed to reopen search DB at path %@ - %@", m_indexFileURL, opened.error().description());
        return;
    }
    QMLogInfo("The search index at %@ was replaced; reading the new file.", m_indexFileURL);
    m_index.reset();
    m_database = std::move(opened).value();
    m_opened = now;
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
    m_queue.sync([&] {
        reopenIfReplaced();
        block(searchIndexForDatabase());
    });
}

void QMSearchIndexQueue::close()
{
    m_queue.sync([&] {
        m_index.reset();
        m_database.reset();
    });
}
