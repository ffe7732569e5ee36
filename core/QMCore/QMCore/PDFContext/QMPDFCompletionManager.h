#pragma once
// One completion for the many contents a PDF layout request queues. The
// director counts each content right before it queues it (queuedCount()
// raised by one), hands contentCompleted() to the context as that content's
// completion, and calls finish() once the last content is queued. The
// request's completion runs exactly once, when both happened: no error, the
// single error, or the combined error of every failure in arrival order.
// Each failure is logged as it arrives.
//
// Errors travel as QMError values; the combined error is
// multipleErrors(list). Main thread only, no locks.

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMPDFCompletionManager {
public:
    using Completion = std::function<void(const std::optional<QMError>& error)>;

    // What the manager needs to know of a completed content: whether it is
    // an entry's (and that entry's uuid) and its text for the log.
    struct CompletedContent {
        bool isEntry = false;
        std::optional<QString> entryUUID;
        QString description;

        static CompletedContent entry(const std::optional<QString>& uuid) { return { true, uuid, {} }; }
        static CompletedContent content(const QString& description) { return { false, std::nullopt, description }; }
    };

    // The error domain of the renderer's errors, and the code of the
    // several-failures case; its list is under multipleErrorsKey().
    static const QString& pdfErrorDomain();
    static constexpr int multipleErrorsCode = 4;
    static const QString& multipleErrorsKey();
    static QMError multipleErrors(const QList<QMError>& errors);
    // The list of a combined error; empty for any other error.
    static QList<QMError> errorsOfMultipleErrors(const QMError& error);

    explicit QMPDFCompletionManager(Completion completion);

    qint64 queuedCount() const { return m_queuedCount; }
    void setQueuedCount(qint64 count) { m_queuedCount = count; }
    // Raised by the caller right before it queues a counted content.
    void countQueuedContent() { ++m_queuedCount; }
    bool finished() const { return m_finished; }
    const QList<QMError>& errors() const { return m_errors; }

    // The completion of one counted content; a content that failed still
    // counts as completed.
    void contentCompleted(const CompletedContent& content, const std::optional<QMError>& error);
    // Nothing more will be counted.
    void finish();

private:
    void report();

    Completion m_completion;
    QList<QMError> m_errors;
    qint64 m_queuedCount = 0;
    bool m_finished = false;
};
