// The intents service's composition root: installing the shared process services when main()
// starts.
#include "QMIntentsExtension/QMIntentsExtensionComposition.h"

QMIntentsExtensionComposition::QMIntentsExtensionComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("QMIntentsExtension"), startLogging)
{
}
