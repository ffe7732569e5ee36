#pragma once
// Locates the core framework's bundle (its resource directory,
// share/quillmark/QMCore beside the library).

namespace platform {
class Bundle;
}

class QMCoreBundle {
public:
    // The bundle of the library that contains this class. Should the
    // installation lack the directory, the main bundle stands in (with a
    // warning) so that callers still get a bundle, one without the core's
    // resources.
    static platform::Bundle& bundle();
};
