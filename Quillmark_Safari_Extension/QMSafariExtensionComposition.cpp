// The extension host's composition root: the process services, then the composer's controller once
// its window exists.
#include "Quillmark_Safari_Extension/QMSafariExtensionComposition.h"

QMSafariExtensionComposition::QMSafariExtensionComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("Quillmark_Safari_Extension"), startLogging)
{
}

void QMSafariExtensionComposition::installViewController(QMSafariExtensionViewController::Environment environment)
{
    composition().install(
        QStringLiteral("QMSafariExtensionViewController"),
        [&environment] {
            QMSafariExtensionViewController::setShared(
                std::make_unique<QMSafariExtensionViewController>(std::move(environment)));
        },
        [] { QMSafariExtensionViewController::setShared(nullptr); });
}
