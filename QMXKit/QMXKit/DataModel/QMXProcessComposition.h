#pragma once
// The process-wide objects every program of the group installs first, in
// this order (each removed again, in reverse, when the composition ends),
// once what an earlier version left below the cache and state roots is the
// user's alone (platform/foundation/Process/PrivateFolders.h):
//   1. the kit's preferences (QMXPrefs, as the core's QMPrefs): all below
//      may read them;
//   2. the switches of this run (QMTempPrefs);
//   3. the keychain's backend: the session's Secret Service when a keyring
//      answers, else the file store, chosen at the keychain's first use;
//   4. the sync keys' folder in the group container (CryptoKeyManager),
//      with the keys a program kept in its own folder moved there once;
//   5. the markdown parsers (Remarkable: the shared one, the one with
//      checkbox parsing, the text-only one for exported pages), each made at
//      its first use since loading its scripts is slow;
//   6. the network monitor (the platform's path);
//   7. the built-in reverse geocoding (zones from the offline table);
//   8. the error reporter (reported errors go to the process's log);
//   9. the image cache (QuillmarkConfig's folder, the kit's data source).
// `startLogging` runs right after the preferences, which it reads, so that
// what the later steps log reaches the program's log. Each program's
// composition adds its own objects after these.
//
// Installed later by the launch, once the store is open, and empty until
// then (callers handle their absence): the data model (QMXDataModel's
// preparation) and, when an account is signed in, the net services with
// their crypto service (QMNetServices::setQuillmarkServices).

#include "qmxkitbase_export.h"
#include "platform/foundation/SharedObjects.h"

#include <functional>

QMXKITBASE_EXPORT void QMXInstallProcessServices(
    platform::Composition& composition, const std::function<void()>& startLogging = {});

// The one end of the process's background store work (core/model/Store/
// QMStoreWork.h), which every program's exit takes before exit destroys
// statics: the composition's end runs it, and so must a program that ends
// without returning from main (std::exit, _exit). Work under way stops at
// its next step and is waited for (at most a minute, then logged), while
// the main queue runs; then the shared data model ends
// (QMDataModel::endSharedDataModel). Work may begin again afterwards (a
// test's next composition). Main thread.
QMXKITBASE_EXPORT void QMXEndStoreWork();

// A program's composition root: the media back end the program is built for
// (platform/player/MediaBackend.h) and the process services at
// construction, then whatever the program adds through composition(); when
// it ends, the store work ends first (QMXEndStoreWork), then all of it is
// removed in reverse.
class QMXKITBASE_EXPORT QMXProgramComposition {
public:
    explicit QMXProgramComposition(const QString& program, const std::function<void()>& startLogging = {});
    ~QMXProgramComposition();
    QMXProgramComposition(const QMXProgramComposition&) = delete;
    QMXProgramComposition& operator=(const QMXProgramComposition&) = delete;

    platform::Composition& composition() { return m_composition; }
    QStringList installed() const { return m_composition.installed(); }

private:
    platform::Composition m_composition;
};
