// The user-interface kit library; its code lives in the feature folders beside this file.

#include "core/entities/Preview/QMEmbeddedURLPreviewStarter.h"

#include "platform/capture/QtAudioRecorder.h"
#include "platform/capture/QtVideoRecorder.h"
#include "platform/quicklook/QuickLookPreviews.h"

namespace {

// Every process of the kit previews text, PDF pages, pictures, sound and
// movies in the shared panel, records with the microphone and camera, and
// fetches the link previews the editor asks for.
const bool quickLookPreviewsInstalled = [] {
    platform::installQuickLookPreviews();
    // Recording from the microphone, where the machine has one.
    platform::QtAudioRecorder::install();
    platform::QtVideoRecorder::install();
    // Link previews the editor's links ask for are fetched.
    installEmbeddedURLPreviewStarter();
    return true;
}();

} // namespace
