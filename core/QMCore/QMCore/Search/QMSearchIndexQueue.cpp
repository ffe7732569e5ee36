#include "QMCore/Search/QMSearchIndexQueue.h"


QMSearchIndexQueue::QMSearchIndexQueue() : m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.search-index"))) { }

QMSearchIndexQueue::~QMSearchIndexQueue()
{
    closeIndex();
}

QMResult<QString> QMSearchIndexQueue::defaultIndexPath()
{
    return QMSearchIndex::defaultSearchIndexURL();
}

QMStatus QMSearchIndexQueue::openIndexAtPath(const QString& path)
{
    return m_queue.sync([&]() -> QMStatus {
        m_index.reset();
        m_path = path;
        QMResult<std::unique_ptr<QMSearchIndex>> opened = QMSearchIndex::openAtPath(path);
        if (!opened)
            return opened.error();
        m_index = std::move(opened).value();
        return {};
    });
}

void QMSearchIndexQueue::closeIndex()
{
    m_queue.sync([&] { m_index.reset(); });
}

bool QMSearchIndexQueue::isOpen() const
{
    return m_queue.sync([&] { return m_index != nullptr; });
}

QString QMSearchIndexQueue::indexFilePath() const
{
    return m_queue.sync([&] { return m_path; });
}

void QMSearchIndexQueue::inSearchIndex(const std::function<void(QMSearchIndex*)>& block) const
{
    m_queue.sync([&] { block(m_index.get()); });
}
