// The nodes of previews' markdown outside the simple form, parsed on a background queue until the
// parser's engine is there, then where they are asked for.
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

// Enough for several screens of previews; each text is at most twice a
// preview's length.
constexpr qsizetype kKeptTexts = 2000;

} // namespace

QMPreviewMarkdownNodes& QMPreviewMarkdownNodes::shared()
{
    // Never destroyed: a parse may still be under way as the process ends.
    static QMPreviewMarkdownNodes* const nodes = new QMPreviewMarkdownNodes(
        [](const QString& markdown) { return Remarkable::sharedWithCheckboxParsing()->parse(markdown); });
    return *nodes;
}

QMPreviewMarkdownNodes::QMPreviewMarkdownNodes(Parse parse)
    : m_parse(std::move(parse))
    , m_queue(platform::DispatchQueue::serial(
          QStringLiteral("QMPreviewMarkdownNodes"), platform::QualityOfService::Utility))
{
}

QMPreviewMarkdownNodes::~QMPreviewMarkdownNodes()
{
    waitUntilParsed();
}

std::optional<QList<MarkdownNode>> QMPreviewMarkdownNodes::nodesOrRequest(const QString& markdown)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto kept = m_kept.constFind(markdown); kept != m_kept.constEnd())
            return *kept;
        if (!m_ready) {
            if (m_queued.contains(markdown))
                return std::nullopt;
            m_queued.insert(markdown);
        }
    }
    if (m_ready) {
        QList<MarkdownNode> nodes = m_parse(markdown);
        keep(markdown, nodes);
        return nodes;
    }
    // The process's end (QMStoreWork.h) waits for a parse under way, which
    // reads the parser's statics; one not begun by then does not begin.
    m_queue.async([this, markdown, hold = QMStoreWork::hold()] {
        if (QMStoreWork::ending()) {
            std::lock_guard lock(m_mutex);
            m_queued.remove(markdown);
            return;
        }
        keep(markdown, m_parse(markdown));
        m_ready = true;
        bool drained = false;
        {
            std::lock_guard lock(m_mutex);
            m_queued.remove(markdown);
            drained = m_queued.isEmpty();
        }
        // One arrival for what was asked together.
        if (drained) {
            platform::DispatchQueue::main().async([] {
                platform::NotificationCenter::defaultCenter().post(QMPreviewMarkdownNodesArrivedNotification, nullptr);
            });
        }
    });
    return std::nullopt;
}

void QMPreviewMarkdownNodes::keep(const QString& markdown, const QList<MarkdownNode>& nodes)
{
    std::lock_guard lock(m_mutex);
    if (m_kept.contains(markdown))
        return;
    if (m_keptOrder.size() >= kKeptTexts) {
        for (const QString& old : m_keptOrder.mid(0, kKeptTexts / 2))
            m_kept.remove(old);
        m_keptOrder.remove(0, kKeptTexts / 2);
    }
    m_kept.insert(markdown, nodes);
    m_keptOrder.append(markdown);
}

void QMPreviewMarkdownNodes::waitUntilParsed() const
{
    m_queue.sync([] {});
}
