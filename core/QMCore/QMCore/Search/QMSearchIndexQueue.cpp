#include "QMCore/Search/QMSearchIndexQueue.h"

#include "platform/foundation/Container.h"

#include <QDir>

QMSearchIndexQueue::QMSearchIndexQueue() : m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.search-index"))) { }

QMSearchIndexQueue::~QMSearchIndexQueue()
{
    closeIndex();
}

QMResult<QString> QMSearchIndexQueue::defaultIndexPath()
{
    const QMResult<QString> root = platform::Container::root();
    if (!root)
        return root.error();
    return QDir(*root).filePath(QStringLiteral("Search/SearchIndex.sqlite"));
}

QMStatus QMSearchIndexQueue::openIndexAtPath(const QString& path)
{
    return m_queue.sync([&]() -> QMStatus {
        m_index.reset();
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

void QMSearchIndexQueue::inSearchIndex(const std::function<void(QMSearchIndex*)>& block) const
{
    m_queue.sync([&] { block(m_index.get()); });
}
