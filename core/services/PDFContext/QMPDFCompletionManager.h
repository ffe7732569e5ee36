#pragma once
// One completion for the many contents a PDF layout request queues. The
// director counts each content right before it queues it (queuedCount()
// raised by one), hands contentCompleted() to the context as that content's
// completion, and calls finish() once the last content is queued. The
// request's completion runs exactly once, when both happened: no error, the
// single error, or multipleErrors with every failure in arrival order.
// Each failure is logged as it arrives.
//
// Main thread only, no locks.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFContent.h"
#include "core/services/PDFContext/QMPDFContextError.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMPDFContext;

class QMCORESERVICES_TESTING_EXPORT QMPDFCompletionManager {
public:
    using Completion = std::function<void(const std::optional<QMPDFContextError>& error)>;

    QMPDFCompletionManager(std::weak_ptr<QMPDFContext> context, Completion completion);

    // The context that draws the counted contents; null once it is gone.
    std::shared_ptr<QMPDFContext> context() const { return m_context.lock(); }
    qint64 queuedCount() const { return m_queuedCount; }
    void setQueuedCount(qint64 count) { m_queuedCount = count; }
    // Raised by the caller right before it queues a counted content.
    void countQueuedContent() { ++m_queuedCount; }
    bool finished() const { return m_finished; }
    const QList<QMPDFContextError>& errors() const { return m_errors; }

    // The completion of one counted content; a content that failed still
    // counts as completed.
    void contentCompleted(const QMPDFContent& content, const std::optional<QMPDFContextError>& error);
    // Nothing more will be counted.
    void finish();

    // A content's textual form in log lines: its type's name.
    static QString contentDescription(const QMPDFContent& content);

private:
    void report();

    std::weak_ptr<QMPDFContext> m_context;
    Completion m_completion;
    QList<QMPDFContextError> m_errors;
    qint64 m_queuedCount = 0;
    bool m_finished = false;
};
