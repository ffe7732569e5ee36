# Helpers that give every library, program and test the same shape.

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
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# qm_add_test(NAME SOURCES ... LINKS ... [SHARDS n] [WITH_SESSION_BUS] [WIDGETS])
# One GoogleTest program, registered with CTest as SHARDS entries (default 2)
# that each run every n-th test in one process: starting an instrumented test
# program costs far more than most tests, so one process per test would spend
# the run starting processes. A failing shard's output names the failed tests
# ("[  FAILED  ] Suite.Test"); run one alone with --gtest_filter. Tests run in
# a private container directory so they never touch the real home.
# WIDGETS: the program's main makes a QApplication (offscreen by default).
# Does nothing when QM_BUILD_TESTS is off.
function(qm_add_test name)
  cmake_parse_arguments(ARG "WITH_SESSION_BUS;WIDGETS" "SHARDS" "SOURCES;LINKS" ${ARGN})
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    set(test_main qm_widget_test_support)
  else()
    set(test_main qm_test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock ${test_main})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # The sanitizers watch the libraries and programs; the test code that
  # drives them is compiled without instrumentation (half the compile time of
  # an instrumented test file) and only linked with the sanitizer runtimes.
  if(QM_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all)
  endif()
  set(launcher "")
  if(ARG_WITH_SESSION_BUS)
    find_program(DBUS_RUN_SESSION dbus-run-session)
    if(DBUS_RUN_SESSION)
      # A private session bus per shard.
      set(launcher ${DBUS_RUN_SESSION} --)
    endif()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.shard${index} COMMAND ${launcher} $<TARGET_FILE:${name}> --gtest_brief=1)
    set_tests_properties(${name}.shard${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};GTEST_OUTPUT=json:${CMAKE_BINARY_DIR}/test-results/${name}.shard${index}.json"
      LABELS ${name}
      TIMEOUT 1200)
  endforeach()
endfunction()

# qm_add_resources(TARGET [BASE dir] FILES ...): copies resource files into the
# target's bundle resource directory, share/quillmark/<target>/. With BASE,
# each file keeps its path relative to that folder (sub-folders such as
# "en.lproj" or "Model"); without it, files land flat.
function(qm_add_resources target)
  cmake_parse_arguments(ARG "" "BASE" "FILES" ${ARGN})
  set(dest ${QM_RESOURCE_ROOT}/${target})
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
endfunction()
