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
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# qm_add_test(NAME SOURCES ... LINKS ... [WITH_SESSION_BUS])
# One GoogleTest executable, each test registered with CTest. Tests run in a
# private container directory so they never touch the real home.
function(qm_add_test name)
  cmake_parse_arguments(ARG "WITH_SESSION_BUS" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock qm_test_support)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  set(launcher "")
  if(ARG_WITH_SESSION_BUS)
    find_program(DBUS_RUN_SESSION dbus-run-session)
    if(DBUS_RUN_SESSION)
      set(launcher ${DBUS_RUN_SESSION} --)
    endif()
  endif()
  # The emulator property wraps both discovery and each test run, so a test
  # that needs a session bus gets a private one.
  if(launcher)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${launcher})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 LABELS ${name}
    TEST_PREFIX "${name}.")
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
