# Helpers that give every library, program and test the same shape.

include(GenerateExportHeader)

# qm_add_library(NAME SOURCES ... [LINKS ...] [INCLUDE_ROOT dir])
# A shared library whose headers are included relative to INCLUDE_ROOT
# (default: the repository root).
function(qm_add_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT ${PROJECT_SOURCE_DIR})
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  # Calls inside a library bind to its own functions when it is linked, so a
  # starting program resolves a fraction of the symbols (most of a fresh
  # process's first store open was lazy binding). Data stays shared.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  # In the optimised builds its type information and virtual tables too
  # (QuillmarkLocalTypeBinding.cmake).
  qm_bind_types_locally(${name})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
  qm_export_macros(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# qm_export_macros(NAME)
# Everything is compiled with hidden visibility (QuillmarkOptions.cmake): a
# library offers only what its headers mark with <NAME>_EXPORT, from the
# generated "<name>_export.h". <NAME>_TESTING_EXPORT marks what only the
# tests reach in an internal header. scripts/check-exports.py checks the
# headers.
function(qm_export_macros name)
  string(TOUPPER ${name} upper)
  string(TOLOWER ${name} lower)
  set(testing_export "#define ${upper}_TESTING_EXPORT ${upper}_EXPORT")
  generate_export_header(${name} BASE_NAME ${name}
    EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/exports/${lower}_export.h
    CUSTOM_CONTENT_FROM_VARIABLE testing_export)
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/exports)
endfunction()

# qm_load_at_start_when_sanitized(TARGET item...)
# In sanitized builds, TARGET loads the given libraries (targets, -l: names,
# or -Wl,FILE for a file without a library name, such as a Qt plugin) when
# the program starts, even those it would otherwise open with
# dlopen() or that a Qt plugin brings. LeakSanitizer takes a small thread
# storage block of a library opened later for an older C library's layout,
# reads a bogus range from the bytes before it and its tracer dies with
# signal 11 at the leak check; a library loaded at start keeps its thread
# storage in the static block, which it reads correctly. dlopen() then finds
# the library already there. A static library passes the links on.
function(qm_load_at_start_when_sanitized target)
  if(NOT QM_SANITIZE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PRIVATE)
  endif()
  # CMake moves libraries away from flags around them, so the whole link
  # keeps what it names, referenced or not.
  target_link_options(${target} ${scope} -Wl,--no-as-needed)
  target_link_libraries(${target} ${scope} ${ARGN})
endfunction()

# qm_add_test(NAME SOURCES ... LINKS ... [SHARDS n] [WITH_SESSION_BUS] [WIDGETS])
# One GoogleTest program, registered with CTest as SHARDS entries (default 2)
# that each run every n-th test in one process: starting an instrumented test
# program costs far more than most tests, so one process per test would spend
# the run starting processes. A failing shard's output names the failed tests
# ("[  FAILED  ] Suite.Test"); run one alone with --gtest_filter. Tests run in
# a private container directory so they never touch the real home, and with
# the media back end the programs are built for (QM_MEDIA_BACKEND), whatever
# GStreamer plugins the machine has.
# WIDGETS gives the program a QApplication (on the offscreen platform unless
# QT_QPA_PLATFORM says otherwise) instead of a QCoreApplication.
# Does nothing when QM_BUILD_TESTS is off.
function(qm_add_test name)
  cmake_parse_arguments(ARG "WITH_SESSION_BUS;WIDGETS;XVFB" "SHARDS" "SOURCES;LINKS" ${ARGN})
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS OR ARG_XVFB)
    set(test_main qm_test_main_widgets)
  else()
    set(test_main qm_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock ${test_main} qm_test_support)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # The sanitizers watch the libraries and programs; the test code that
  # drives them is compiled without instrumentation (half the compile time of
  # an instrumented test file) and only linked with the sanitizer runtimes.
  # Nor does it need line tables: a failure names its test, file and line,
  # and a sanitizer's report points into the libraries.
  if(QM_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all -g0)
  endif()
  set(launcher "")
  if(ARG_WITH_SESSION_BUS)
    find_program(DBUS_RUN_SESSION dbus-run-session)
    if(DBUS_RUN_SESSION)
      # A private session bus per shard.
      set(launcher ${DBUS_RUN_SESSION} --)
    endif()
  endif()
  set(labels ${name})
  if(ARG_XVFB)
    list(APPEND labels xvfb)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.shard${index} COMMAND ${launcher} $<TARGET_FILE:${name}> --gtest_brief=1)
    set_tests_properties(${name}.shard${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};GTEST_OUTPUT=json:${CMAKE_BINARY_DIR}/test-results/${name}.shard${index}.json;QT_MEDIA_BACKEND=${QM_MEDIA_BACKEND}"
      LABELS "${labels}"
      TIMEOUT 1200)
    if(ARG_XVFB)
      # Windows on one display take each other's focus: each test has a
      # display of its own while it runs (scripts/xvfb-run-tests.sh offers
      # ctest one X server per display; AllottedDisplay.h). The largest
      # shard takes 270 s of a quiet 2-core machine, so the time-out, there
      # to end a hung shard, leaves room for a loaded one.
      set_tests_properties(${name}.shard${index} PROPERTIES RESOURCE_GROUPS "displays:1" TIMEOUT 900)
    endif()
  endforeach()
endfunction()

# qm_add_xvfb_test(NAME [SHARDS n] SOURCES ... LINKS ...)
# An end-to-end test program of windows: GoogleTest with a QApplication,
# run by scripts/test.sh in its Xvfb phase only (label "xvfb"), on a real X
# server with QT_QPA_PLATFORM=xcb, DISPLAY set and QM_XVFB_TESTS_REQUIRED=1.
# One shard unless SHARDS says more; each shard runs alone on a display of
# its own, so a large program stays within the shard time-out.
# Outside that phase (no DISPLAY, or another platform) its tests skip,
# unless QM_XVFB_TESTS_REQUIRED is set.
function(qm_add_xvfb_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  qm_add_test(${name} XVFB SHARDS ${ARG_SHARDS} SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS})
endfunction()

# qm_browser_engine_test_environment(NAME): the sanitizer settings of a test
# program that runs the browser engine (QtWebEngine). The engine's library
# is not built with the sanitizer: it frees some objects with a delete of
# another size than their new, and at exit leaves blocks of libraries it has
# already unloaded, whose frames no suppression can name. So these programs
# run without those two reports; every other check stays.
function(qm_browser_engine_test_environment name)
  if(TARGET ${name})
    set_property(TEST ${name}.shard0 APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0")
  endif()
endfunction()

# qm_add_resources(TARGET [BUNDLE name] [BASE dir] FILES ...): copies resource
# files into the target's bundle resource directory, share/quillmark/<target>/
# (share/quillmark/<name>/ with BUNDLE). With BASE, each file keeps its path
# relative to that folder (sub-folders such as "en.lproj" or "Model");
# without it, files land flat.
function(qm_add_resources target)
  cmake_parse_arguments(ARG "" "BASE;BUNDLE" "FILES" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${target})
  endif()
  set(dest ${QM_RESOURCE_ROOT}/${ARG_BUNDLE})
  set(outputs "")
  foreach(f ${ARG_FILES})
    if(ARG_BASE)
      file(RELATIVE_PATH rel ${ARG_BASE} ${f})
    else()
      get_filename_component(rel ${f} NAME)
    endif()
    get_filename_component(reldir ${dest}/${rel} DIRECTORY)
    add_custom_command(OUTPUT ${dest}/${rel}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${reldir}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${dest}/${rel}
      DEPENDS ${f} VERBATIM)
    list(APPEND outputs ${dest}/${rel})
  endforeach()
  string(MD5 tag "${ARG_FILES}")
  string(SUBSTRING ${tag} 0 8 tag)
  add_custom_target(${target}_resources_${tag} DEPENDS ${outputs})
  add_dependencies(${target} ${target}_resources_${tag})
endfunction()

# qm_bundle_info(TARGET IDENTIFIER id NAME name)
# Writes the bundle description of a library or program (Info.plist) into its
# resource directory: identifier, display name, version and build number.
set(QM_BUILD_NUMBER "1000" CACHE STRING "Build number stamped into every bundle")
function(qm_bundle_info target)
  cmake_parse_arguments(ARG "" "IDENTIFIER;NAME" "" ${ARGN})
  set(QM_BUNDLE_IDENTIFIER ${ARG_IDENTIFIER})
  set(QM_BUNDLE_NAME ${ARG_NAME})
  set(QM_BUNDLE_EXECUTABLE ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${QM_RESOURCE_ROOT}/${target}/Info.plist @ONLY)
endfunction()

# qm_add_program(NAME SOURCES ... LINKS ... IDENTIFIER id DISPLAY_NAME name)
function(qm_add_program name)
  cmake_parse_arguments(ARG "" "IDENTIFIER;DISPLAY_NAME" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(NOT ARG_DISPLAY_NAME)
    set(ARG_DISPLAY_NAME ${name})
  endif()
  qm_bundle_info(${name} IDENTIFIER ${ARG_IDENTIFIER} NAME ${ARG_DISPLAY_NAME})
  # Gathered into the qm_programs target (the top CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY QM_PROGRAMS ${name})
endfunction()

# qm_targets_in(DIRECTORY OUT): every target made in DIRECTORY and the
# directories below it, for the steps that run once all targets exist.
function(qm_targets_in directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    qm_targets_in(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
