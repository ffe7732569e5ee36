#pragma once
// The composition root of QMWidgetsExtension: the process services of every program
// (QMXProcessComposition.h), installed in order when main() starts and removed
// in reverse when it returns. Its code reaches no other shared object; the data model comes with the first widget that
// reads the store.

#include "QMXKit/DataModel/QMXProcessComposition.h"

class QMWidgetsExtensionComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit QMWidgetsExtensionComposition(const std::function<void()>& startLogging = {});
};
