#pragma once
// The composition root of the browser extension's host: the process
// services of every program (QMXProcessComposition.h), with `startLogging`
// after the preferences, when main() starts,
// then the composer's controller (QMSafariExtensionViewController) once its
// window exists; all removed in reverse when main() returns. The data model
// comes with the composer once the store is open.

#include "Quillmark_Safari_Extension/QMSafariExtensionViewController.h"

#include "QMXKit/DataModel/QMXProcessComposition.h"

class QMSafariExtensionComposition : public QMXProgramComposition {
public:
    explicit QMSafariExtensionComposition(const std::function<void()>& startLogging = {});

    void installViewController(QMSafariExtensionViewController::Environment environment);
};
