// The composition root of QuillmarkAgent: the process services installed in order and removed in
// reverse.
#include "AgentComposition.h"

AgentComposition::AgentComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("QuillmarkAgent"), startLogging)
{
}
