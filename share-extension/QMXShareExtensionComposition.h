#pragma once
// The composition root of Quillmark_Share_Extension: the process services of every program
// (QMXProcessComposition.h), installed in order when main() starts and removed
// in reverse when it returns. Its code reaches no other shared object; the data model comes with the share sheet once
// the store is open.

#include "QMXKit/DataModel/QMXProcessComposition.h"

class QMXShareExtensionComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit QMXShareExtensionComposition(const std::function<void()>& startLogging = {});
};
