// The process-wide stack of current PDF contexts and the debug log.

#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include <vector>

namespace {

// What popContext needs to undo one activation. Holding the context by shared pointer keeps it
// alive while it is current.
struct ContextStackItem {
    std::shared_ptr<QMPDFContext> pdf;
    // The context's style before it was activated.
    QMPDFContextStyle style;
    // The surface that was current before.
    QMPDFGraphicsContext* graphics = nullptr;
};

// Main thread only, like every drawing step; no lock.
std::vector<ContextStackItem>& contextStack()
{
    static std::vector<ContextStackItem> stack;
    return stack;
}

// Returns a reference to the pointer itself, so callers assign the current surface through it.
QMPDFGraphicsContext*& currentGraphicsSlot()
{
    static QMPDFGraphicsContext* current = nullptr;
    return current;
}

} // namespace

// The pointer is not owning; the stack entry keeps the context alive only until it is popped.
QMPDFContext* QMPDFContext::currentContext()
{
    const std::vector<ContextStackItem>& stack = contextStack();
    return stack.empty() ? nullptr : stack.back().pdf.get();
}

bool QMPDFContext::isActive()
{
    return !contextStack().empty();
}

QMPDFGraphicsContext* QMPDFContext::currentGraphicsContext()
{
    return currentGraphicsSlot();
}

// Leaves the stack alone, so the next popContext that removes an entry puts back the surface saved
// there, whatever was set here.
void QMPDFContext::setCurrentGraphicsContext(QMPDFGraphicsContext* graphics)
{
    currentGraphicsSlot() = graphics;
}

QMPDFStatus QMPDFContext::pushContext()
{
    // The editor's fixer adds no code-block buttons to text laid out for a page.
    QMEditorContentFixer::setPDFDrawingQuery(&QMPDFContext::isActive);
    // Taken before the style and surface change, so that it holds the values to restore.
    ContextStackItem item { shared_from_this(), m_style, currentGraphicsSlot() };
    if (m_state.currentQueuedContentStyle)
        m_style = *m_state.currentQueuedContentStyle;
    QMPDFGraphicsContext* graphics = nullptr;
    const QMPDFStatus status = graphicsContext(&graphics);
    if (!status.ok())
        return status;
    if (currentGraphicsSlot() != graphics)
        currentGraphicsSlot() = graphics;
    // Pushed only once there is a surface, so a failed call leaves no entry and must not be
    // matched by popContext.
    contextStack().push_back(std::move(item));
    return {};
}

// Undoes the latest push, whichever context it is called on, so pushes and pops must nest
// strictly.
void QMPDFContext::popContext()
{
    std::vector<ContextStackItem>& stack = contextStack();
    if (stack.empty())
        return;
    ContextStackItem item = std::move(stack.back());
    stack.pop_back();
    item.pdf->m_style = item.style;
    if (currentGraphicsSlot() != item.graphics)
        currentGraphicsSlot() = item.graphics;
}

QString QMPDFContext::debugLine(const QString& message) const
{
    const int level = m_state.currentLogIndentLevel;
    QString prefix;
    // Level 2 indents by 6 spaces. A negative level cannot indent, so -1 is written out as "-1 *
    // ".
    if (level > 0)
        prefix = QString(3 * level, QLatin1Char(' '));
    else if (level < 0)
        prefix = QString::number(level) + QStringLiteral(" * ");
    QString text = message;
    // Keeps each message on one log line and makes the object replacement character visible.
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QChar(0xFFFC), QStringLiteral("{FFFC}"));
    return prefix + text + QStringLiteral(" - Page ") + QString::number(m_state.pageNum) + QStringLiteral(" - Entry ")
        + QString::number(m_state.entryNum);
}

void QMPDFContext::debugLog(const QString& message) const
{
    // Probe contexts have this switched off, so their passes do not mix into the real context's
    // lines.
    if (!m_state.log)
        return;
    QMLogDebug("%@", debugLine(message));
}
