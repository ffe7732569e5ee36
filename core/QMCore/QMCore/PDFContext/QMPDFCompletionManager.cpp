/*
 * Collects the outcomes of many queued contents and passes them on as one result. Whichever comes
 * last, the final contentCompleted or finish, calls report directly, so the completion runs inside
 * that call.
 */
#include "QMCore/PDFContext/QMPDFCompletionManager.h"

#include "QMCore/Logging/QMLog.h"

#include <QVariantList>

const QString& QMPDFCompletionManager::pdfErrorDomain()
{
    static const QString domain = QStringLiteral("QMCore.QMPDFContext.Error");
    return domain;
}

const QString& QMPDFCompletionManager::multipleErrorsKey()
{
    static const QString key = QStringLiteral("multipleErrors");
    return key;
}

QMError QMPDFCompletionManager::multipleErrors(const QList<QMError>& errors)
{
    QVariantList list;
    for (const QMError& error : errors)
        list.append(QVariant::fromValue(error));
    return QMError(pdfErrorDomain(), multipleErrorsCode, { { multipleErrorsKey(), list } });
}

// Unpacks what multipleErrors packed: each QMError sits in its own QVariant, and the list order is
// kept.
QList<QMError> QMPDFCompletionManager::errorsOfMultipleErrors(const QMError& error)
{
    QList<QMError> errors;
    if (!error.is(pdfErrorDomain(), multipleErrorsCode))
        return errors;
    for (const QVariant& value : error.userInfo().value(multipleErrorsKey()).toList())
        errors.append(value.value<QMError>());
    return errors;
}

QMPDFCompletionManager::QMPDFCompletionManager(Completion completion)
    : m_completion(std::move(completion))
{
}

void QMPDFCompletionManager::contentCompleted(const CompletedContent& content, const std::optional<QMError>& error)
{
    if (error) {
        const QString message = content.isEntry
            ? QStringLiteral("Could not append entry (") + content.entryUUID.value_or(QStringLiteral("with nil uuid"))
                + QStringLiteral(") to PDF due to error (") + error->description() + QStringLiteral(").")
            : QStringLiteral("Could not append content (") + content.description
                + QStringLiteral(") to PDF due to error (") + error->description() + QStringLiteral(").");
        QMLogError("%@", message);
        m_errors.append(*error);
    }
    // The count drops for failures too, otherwise one failed content would hold back the report
    // for good. Zero alone is not the end: before finish the caller may still queue more, as in
    // count, complete, count, complete, finish.
    --m_queuedCount;
    if (m_queuedCount > 0 || !m_finished)
        return;
    m_queuedCount = 0;
    report();
}

void QMPDFCompletionManager::finish()
{
    // Set before the count is tested, so that when contents are still outstanding the last of them
    // sees the flag and reports.
    m_finished = true;
    if (m_queuedCount > 0)
        return;
    m_queuedCount = 0;
    report();
}

void QMPDFCompletionManager::report()
{
    // An empty completion is allowed; the outcome then shows only in the log and in errors().
    if (!m_completion)
        return;
    if (m_errors.isEmpty())
        m_completion(std::nullopt);
    else if (m_errors.size() == 1)
        m_completion(m_errors.first());
    else
        m_completion(multipleErrors(m_errors));
}
