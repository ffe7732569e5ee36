// One completion for a PDF layout request's contents: counting them, each content's completion,
// finishing and the report.
#include "core/services/PDFContext/QMPDFCompletionManager.h"

#include "core/foundation/Logging/QMLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

// Joins two events that can come in either order: the count of queued contents falling to zero,
// and finish() being called. Each of them tests for the other, and the later one triggers the
// report. The caller must count a content before queuing it and call finish() after the last one,
// otherwise the count could reach zero too early. Errors are collected on the way and decide what
// the completion receives.
QMPDFCompletionManager::QMPDFCompletionManager(std::weak_ptr<QMPDFContext> context, Completion completion)
    : m_context(std::move(context))
    , m_completion(std::move(completion))
{
}

QString QMPDFCompletionManager::contentDescription(const QMPDFContent& content)
{
    const char* mangled = typeid(content).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free. If demangling
    // fails, the mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

void QMPDFCompletionManager::contentCompleted(
    const QMPDFContent& content, const std::optional<QMPDFContextError>& error)
{
    if (error) {
        const QString message = content.isEntryContent()
            ? QStringLiteral("Could not append entry (") + content.entryUUID().value_or(QStringLiteral("with nil uuid"))
                + QStringLiteral(") to PDF due to error (") + error->description() + QStringLiteral(").")
            : QStringLiteral("Could not append content (") + contentDescription(content)
                + QStringLiteral(") to PDF due to error (") + error->description() + QStringLiteral(").");
        QMLogError("%@", message);
        m_errors.append(*error);
    }
    --m_queuedCount;
    // A count of zero before finish() means only that the contents so far are done; more may
    // follow.
    if (m_queuedCount > 0 || !m_finished)
        return;
    m_queuedCount = 0;
    report();
}

void QMPDFCompletionManager::finish()
{
    // Set before the count is tested, so that completions still to come can report. With nothing
    // outstanding, the report runs right here.
    m_finished = true;
    if (m_queuedCount > 0)
        return;
    m_queuedCount = 0;
    report();
}

void QMPDFCompletionManager::report()
{
    if (!m_completion)
        return;
    // One error is passed on unwrapped, so the caller sees its own kind; two or more are wrapped
    // together.
    if (m_errors.isEmpty())
        m_completion(std::nullopt);
    else if (m_errors.size() == 1)
        m_completion(m_errors.first());
    else
        m_completion(QMPDFContextError::multipleErrors(m_errors));
}
