// What loading the command-line framework costs before it runs anything:
// opens it as the launcher does (lazy, local) and exits. The framework's
// link set (the core and the user-interface kit, with Qt Gui) is loaded and
// relocated and its static initialisers run; no store is opened.
//   cli_bench_framework_load <path of the framework's library>

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s framework-library\n", argv[0]);
        return 2;
    }
    if (!::dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL)) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    return 0;
}
