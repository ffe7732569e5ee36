#pragma once
// Finding, checking and loading the command-line framework.
//
// A framework is accepted only when its library and its Info.plist carry
// detached Ed25519 signatures (".sig" beside each) by the maker's key and
// its identifier begins with "com.fernwright.". The library is loaded from
// the very descriptor whose bytes were checked (/proc/self/fd/N), so it
// cannot be swapped between the check and the load.

#include <string>
#include <vector>

namespace launcher {

using PrincipalMain = int (*)(int count, const char* const* arguments);

struct FrameworkBundle {
    std::string path;
    std::string principalClass;
    int libraryDescriptor = -1; // kept open for the life of the process
};

// QUILLMARK_APP_PATH (when not empty), the standard installation, then the
// installed application found beside this program; each with
// "Contents/Frameworks" appended. Not de-duplicated.
std::vector<std::string> shellworkSearchPaths();
// The accepted public key: a root-owned override file that no one else can
// write, else the key built in. Empty when the override is unreadable hex.
std::string acceptedPublicKey();

// Nothing (silently) when there is no framework folder; nothing after the
// "Could not validate code signature" message when it fails the checks.
bool loadShellworkFrameworkInDirPath(const std::string& directory, FrameworkBundle& bundle);
// The principal class's entry point, loading the library; null when missing.
PrincipalMain principalMainOfBundle(const FrameworkBundle& bundle);

} // namespace launcher
