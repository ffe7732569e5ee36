#pragma once
// A program's answer to "--help" (or "-h") and "--version" (or "-v"),
// given before it makes its application object, opens a store or needs a
// display: the help text, or "<name> <version> (<build>)" from the
// program's bundle, on standard output.

#include "platform_foundation_export.h"

#include <optional>

namespace platform {

// The status to end with (0, or 74 when standard output took less than the
// text) when one of `argv` before a "--" asks for the help or the version;
// none otherwise.
PLATFORM_FOUNDATION_EXPORT std::optional<int> answerHelpOrVersion(
    int argc, const char* const* argv, const char* programName, const char* help);

} // namespace platform
