#pragma once
// Labels show their text as written. A QLabel left to guess reads text that
// looks like markup as rich text, so a journal named "Trips <b>" showed as
// "Trips" and a name with "<img src=…>" drew a picture from the disk. The
// guess covers tool tips too, which Qt shows in labels. Once installed,
// every label that has not been given a format by the time it is first
// shown (polished) takes plain text; a label that shows links or markup
// asks for Qt::RichText itself. Every program that links the window layer
// has it installed as its application object is made, the window tests'
// programs as well.
//
// Main thread only.

#include "platform_ui_export.h"

namespace platform {

// Installs it on the application object now; once however often asked.
PLATFORM_UI_EXPORT void installPlainTextLabels();

} // namespace platform
