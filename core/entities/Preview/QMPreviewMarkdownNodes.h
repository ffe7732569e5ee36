#pragma once
// Markdown outside the simple form (QMSimpleMarkdown.h), parsed for previews
// off the main thread: the parser's script engine is a large library, and a
// list's first screen must not wait for it to load nor keep it resident
// when none of its rows needs it. The nodes of a text asked for before the
// parser has run here are made on a background queue (the engine loads
// there, once), kept, and announced by
// QMPreviewMarkdownNodesArrivedNotification on the main queue, after which
// a list draws those previews again; once the parser has run, texts are
// parsed where they are asked for, as the engine is there.
// The end of the process's background work (QMStoreWork.h) waits for a
// background parse under way; one not begun by then never runs.
//
// Thread-safe.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Posted on the main queue once queued texts have been parsed; no object,
// no user info.
inline const QString QMPreviewMarkdownNodesArrivedNotification
    = QStringLiteral("QMPreviewMarkdownNodesArrivedNotification");

class QMCOREENTITIES_EXPORT QMPreviewMarkdownNodes {
public:
    using Parse = std::function<QList<MarkdownNode>(const QString& markdown)>;

    // The process's instance, over the shared parser with task boxes (the
    // one the markdown renderer reads with).
    static QMPreviewMarkdownNodes& shared();

    // Parses with `parse` (on its background queue until the first parse
    // has run).
    explicit QMPreviewMarkdownNodes(Parse parse);
    ~QMPreviewMarkdownNodes();
    QMPreviewMarkdownNodes(const QMPreviewMarkdownNodes&) = delete;
    QMPreviewMarkdownNodes& operator=(const QMPreviewMarkdownNodes&) = delete;

    // The nodes of `markdown`: kept from an earlier parse, or parsed now
    // when the parser has run before; otherwise none, and `markdown` is
    // queued for the background parse.
    std::optional<QList<MarkdownNode>> nodesOrRequest(const QString& markdown);
    // Whether the parser has run here (so its engine is loaded).
    bool parserReady() const { return m_ready; }
    // Returns once every text queued so far has been parsed and kept (the
    // arrival may still be on its way to the main queue). Not on the
    // background queue.
    void waitUntilParsed() const;

private:
    void keep(const QString& markdown, const QList<MarkdownNode>& nodes);

    const Parse m_parse;
    const platform::DispatchQueue m_queue;
    mutable std::mutex m_mutex;
    QHash<QString, QList<MarkdownNode>> m_kept;
    // In the order kept, so that the oldest go first.
    QList<QString> m_keptOrder;
    QSet<QString> m_queued;
    std::atomic<bool> m_ready { false };
};
