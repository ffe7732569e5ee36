// quillmark2: finds the command-line framework in an installed Quillmark
// application, checks that the maker signed it, loads it and hands it the
// whole argument list; the framework's result is the exit status. Status 72
// when no framework could be found, checked and loaded.

#include "FrameworkLoader.h"
#include "LauncherText.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef QM_STANDARD_APP_PATH
#define QM_STANDARD_APP_PATH "/usr/local/lib/quillmark/Quillmark.app"
#endif

// A standard stream the program was started without (a shell's `<&-`,
// `>&-`) becomes /dev/null. Else the next file opened takes its number: the
// framework's library would be read as the entry's text, and the messages
// would go into whatever the process opened next.
static void openMissingStandardStreams()
{
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the missing stream's.
        const int opened = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream)
            ::close(opened);
    }
}

static int realMain(int argc, char** argv)
{
    openMissingStandardStreams();
    if (sodium_init() < 0)
        return 72;
    const std::vector<std::string> searchPaths = launcher::shellworkSearchPaths();
    launcher::FrameworkBundle bundle;
    bool found = false;
    for (const std::string& directory : searchPaths) {
        if (launcher::loadShellworkFrameworkInDirPath(directory, bundle)) {
            found = true;
            break;
        }
    }
    const launcher::PrincipalMain principalMain = found ? launcher::principalMainOfBundle(bundle) : nullptr;
    if (!principalMain) {
        std::fprintf(stderr, "\nCould not find needed 'Shellwork' in searchPaths (%s)\n",
            launcher::describeStringList(searchPaths).c_str());
        std::fputs("This is needed for CLI utility to run. You can set environmental\n", stderr);
        std::fputs(
            "variable QUILLMARK_APP_PATH to the Quillmark installation folder to help utility find it.\n", stderr);
        std::string folder = QM_STANDARD_APP_PATH;
        if (const size_t slash = folder.rfind('/'); slash != std::string::npos)
            folder.erase(slash);
        std::fprintf(stderr, "(Example: export QUILLMARK_APP_PATH=\"%s\")\n", folder.c_str());
        return 72;
    }

    // Every argument as given: the framework refuses those that are not
    // UTF-8 text, so that no word is lost silently.
    return principalMain(argc, argv);
}

int main(int argc, char** argv)
{
    return realMain(argc, argv);
}
