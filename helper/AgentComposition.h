#pragma once
// The composition root of QuillmarkAgent: the process services of every program
// (QMXProcessComposition.h), installed in order when main() starts and removed
// in reverse when it returns. Its code reaches no other shared object; the data model comes with the launch once the
// store is open.

#include "QMXKit/DataModel/QMXProcessComposition.h"

class AgentComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit AgentComposition(const std::function<void()>& startLogging = {});
};
