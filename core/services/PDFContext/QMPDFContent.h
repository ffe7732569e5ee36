#pragma once
// The content items of the PDF renderer and their queued form.
//
// Callers never draw directly: they hand an item to a QMPDFContext, which
// wraps it in a QMPDFQueuedContent (the item, a copy of the context's style,
// an identifier and the completions) and runs it in turn on the main queue.
// Items are immutable values, shared between copies of a queued item.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFContextError.h"
#include "core/services/PDFContext/QMPDFContextStyle.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QMPDFContext;
struct QMPDFQueuedContent;

class QMCORESERVICES_EXPORT QMPDFContent {
public:
    virtual ~QMPDFContent() = default;

    // Default: drawContent(context); on success calls queued.completion once
    // with no error; a failure is returned unchanged and nothing is called.
    // An item whose drawing outlives this call (an entry) overrides it and
    // reports through queued.completion itself.
    virtual QMPDFStatus drawQueued(const QMPDFQueuedContent& queued, QMPDFContext& context) const;
    // Draws everything the item contributes before it returns, through the
    // context's page operations and current style; never calls the queued
    // item's callbacks. Default: fails with noContentToDraw.
    virtual QMPDFStatus drawContent(QMPDFContext& context) const;
    // True only for the entry item; the runner remembers the last one.
    virtual bool isEntryContent() const { return false; }
    // The uuid of an entry item's entry; none for other items and for an
    // entry without one. Read for log lines.
    virtual std::optional<QString> entryUUID() const { return std::nullopt; }
};

using QMPDFContentRef = std::shared_ptr<const QMPDFContent>;

struct QMPDFQueuedContent {
    // The context's item-finished step; a failed drawQueued is reported
    // through it by the runner.
    using Completion = std::function<void(
        const QMPDFQueuedContent& queued, QMPDFContext& context, const std::optional<QMPDFContextError>& error)>;
    // The caller's completion.
    using OriginalCompletion = std::function<void(const std::optional<QMPDFContextError>& error)>;

    QMPDFContentRef content;
    // The context's style when the item was enqueued.
    QMPDFContextStyle style;
    QUuid id() const { return m_id; }
    Completion completion;
    OriginalCompletion completionOriginal;

    QMPDFQueuedContent(
        QMPDFContentRef content, QMPDFContextStyle style, Completion completion, OriginalCompletion completionOriginal)
        : content(std::move(content))
        , style(std::move(style))
        , completion(std::move(completion))
        , completionOriginal(std::move(completionOriginal))
        , m_id(QUuid::createUuid())
    {
    }

private:
    QUuid m_id;
};
