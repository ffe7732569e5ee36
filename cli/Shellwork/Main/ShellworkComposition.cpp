// The composition root of quillmark2: the process services installed in order and removed in
// reverse.
#include "Shellwork/Main/ShellworkComposition.h"

ShellworkComposition::ShellworkComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("quillmark2"), startLogging)
{
}
