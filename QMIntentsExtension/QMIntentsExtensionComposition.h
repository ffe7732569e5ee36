#pragma once
// The composition root of QMIntentsExtension: the process services of every program
// (QMXProcessComposition.h), installed in order when main() starts and removed
// in reverse when it returns. Its code reaches no other shared object; the data model comes with the first intent that
// needs the store.

#include "QMXKit/DataModel/QMXProcessComposition.h"

class QMIntentsExtensionComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit QMIntentsExtensionComposition(const std::function<void()>& startLogging = {});
};
