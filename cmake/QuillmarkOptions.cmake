# Build switches shared by every target.
option(QM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# ThreadSanitizer cannot share a build with AddressSanitizer: a tree of its
# own (scripts/tsan-tests.sh), every target instrumented.
option(QM_TSAN "Build with ThreadSanitizer" OFF)
if(QM_SANITIZE AND QM_TSAN)
  message(FATAL_ERROR "QM_SANITIZE and QM_TSAN exclude each other")
endif()
option(QM_BUILD_TESTS "Build the test programs" ON)
option(QM_BUILD_BENCHMARKS "Build the Google Benchmark programs in bench/" ON)
# OFF leaves the benchmarks out of the default target: `--target qm_benchmarks`
# builds them (CI does so beside its window tests, scripts/test.sh).
option(QM_BENCHMARKS_IN_ALL "Build the benchmarks with everything else" ON)
# The QtMultimedia back end the programs use unless QT_MEDIA_BACKEND says
# otherwise, and the one the tests run with (platform/player/MediaBackend.h).
set(QM_MEDIA_BACKEND "ffmpeg" CACHE STRING "QtMultimedia back end of the programs and the tests")
# The object contexts' confinement check (platform/objectstore/context/
# ContextConfinement.h): built into test and sanitizer builds, where it runs
# with QM_CONTEXT_CONFINEMENT=1 in the environment; left out it costs nothing.
if(QM_SANITIZE OR QM_TSAN OR QM_BUILD_TESTS)
  set(QM_CONTEXT_CONFINEMENT_BUILT_IN_DEFAULT ON)
else()
  set(QM_CONTEXT_CONFINEMENT_BUILT_IN_DEFAULT OFF)
endif()
option(QM_CONTEXT_CONFINEMENT "Build in the object contexts' confinement check" ${QM_CONTEXT_CONFINEMENT_BUILT_IN_DEFAULT})
# Whether a build with the check runs it without QM_CONTEXT_CONFINEMENT set
# (=0 still turns it off): every test program and every program of a
# sanitizer build stops at the first use of a context off its queue.
option(QM_CONTEXT_CONFINEMENT_BY_DEFAULT "Run the built-in confinement check unless told otherwise" ON)
option(QM_UNITY_BUILD "Compile each target's sources in batches (one compiler run per batch)" ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  if(QM_SANITIZE OR QM_TSAN)
    set(CMAKE_BUILD_TYPE Sanitize CACHE STRING "Build type" FORCE)
  else()
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
  endif()
endif()
# The sanitizer build is what CI compiles, so it is tuned for compile time:
# unoptimised (optimising instrumented code costs more than the slower test
# run saves) with line tables only, which is all the sanitizers' reports
# need for file and line.
set(CMAKE_C_FLAGS_SANITIZE "-O0 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_SANITIZE "-O0 -g1 -DNDEBUG")

# Batches of 32 files share one parse of Qt, the standard library and our
# common headers (13 % less build CPU than batches of 16). Files are batched
# in the order their target lists them, a folder after its neighbour, so
# file-scope helpers must have names distinct across neighbouring folders.
set(CMAKE_UNITY_BUILD ${QM_UNITY_BUILD})
set(QM_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
# The core library, a quarter of the build, in batches of 64: 14 % less
# compile time than 32, at up to 1.9 GB per compiler run. (Its tests would
# save 9 % but need up to 3.4 GB per run.) A file-scope using-directive
# reaches the files after it in its batch, so the names it brings in must be
# distinct from their file-scope helpers too.
set(QM_CORE_UNITY_BATCH_SIZE 64 CACHE STRING "Source files per unity batch of QMCore")
if(QM_UNITY_BUILD)
  # GCC takes an anonymous namespace of an included .cpp for one in a header
  # and warns about every test fixture and private type in it.
  add_compile_options(-Wno-subobject-linkage)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Compiler runs with a precompiled header (cmake/QuillmarkPrecompiled.cmake)
  # are cached only when ccache may ignore the header's time stamps and
  # __DATE__-like macros in it.
  set(QM_CCACHE ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${QM_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QM_CCACHE})
endif()

# mold links the large test programs in a fraction of ld's time.
find_program(QM_MOLD mold)
if(QM_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)

if(QM_SANITIZE)
  # Three of UndefinedBehaviorSanitizer's checks are left out: together they
  # cost a quarter of a library's compile time. A null dereference still
  # stops the run (AddressSanitizer reports it with its stack), x86 reads
  # misaligned data correctly, and the dynamic-type check (vptr) is the
  # costliest of all while our code casts entity objects with dynamic_cast,
  # which checks the type itself.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr,null,alignment
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Everything lands in one tree so binaries find each other and their resources
# the same way in the build tree as after installation.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(QM_RESOURCE_ROOT ${CMAKE_BINARY_DIR}/share/quillmark)
# The build tree has the installed layout, so both use the installed run
# path. A separate build-tree run path would be rewritten in place at install
# time, and the room reserved for that is an empty entry, which the loader
# reads as "the current directory".
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")

# Every library offers other libraries only what its headers export
# (qm_export_macros): the dynamic linker then has a fraction of the symbols
# to bind and look through at every start. Programs and tests are compiled
# the same way, so each precompiled header serves all of them.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
