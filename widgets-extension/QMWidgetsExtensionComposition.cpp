// The composition root of QMWidgetsExtension: the process services installed in order and removed
// in reverse.
#include "widgets-extension/QMWidgetsExtensionComposition.h"

QMWidgetsExtensionComposition::QMWidgetsExtensionComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("QMWidgetsExtension"), startLogging)
{
}
