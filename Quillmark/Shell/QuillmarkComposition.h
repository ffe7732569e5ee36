#pragma once
// The composition root of the main application: every process-wide object
// its code reaches, installed in order when main() starts and removed in
// reverse when main() returns.
//   1-8. the process services of every program (QMXProcessComposition.h);
//   9.   the application's platform support (QMAppPlatform): its state and
//        opening URLs, our own scheme through the running delegate;
//   10.  the widgets' reload manager (QMWidgetManager), which the launch
//        starts observing saves once the store is open;
//   11.  what the diagnostics report reads of sync and encryption (the
//        sync-status file, whether the master key is here);
//   12.  the marketing messages' manager (QMXBrazeManager).
// Installed by the launch, not here: the data model and the net services
// (see QMXProcessComposition.h); the window manager's journal-window
// interface and the Preferences window controller come with their windows
// (QMXWindowWiring, QMXPreferencePanes).

#include "QMXKit/DataModel/QMXProcessComposition.h"

class QuillmarkComposition : public QMXProgramComposition {
public:
    // `startLogging` as in QMXInstallProcessServices.
    explicit QuillmarkComposition(const std::function<void()>& startLogging = {});
};
