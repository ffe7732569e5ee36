#pragma once
// The composition root of quillmark2: the process services of every program
// (QMXProcessComposition.h), installed in order when main() starts and removed
// in reverse when it returns. Its code reaches no other shared object; the data model comes with the command once the
// store is open.

#include "shellwork_export.h"
#include "QMXKit/DataModel/QMXProcessComposition.h"

class SHELLWORK_TESTING_EXPORT ShellworkComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit ShellworkComposition(const std::function<void()>& startLogging = {});
};
