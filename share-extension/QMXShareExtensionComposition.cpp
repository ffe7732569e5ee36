// The composition root of Quillmark_Share_Extension: the process services installed in order and
// removed in reverse.
#include "share-extension/QMXShareExtensionComposition.h"

QMXShareExtensionComposition::QMXShareExtensionComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("Quillmark_Share_Extension"), startLogging)
{
}
