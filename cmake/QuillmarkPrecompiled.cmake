# Precompiled headers for every C++ target: the standard library, Qt and
# GoogleTest, parsed once per kind of target instead of once per compiler
# run (a unity batch spends a fifth of its time parsing them; a benchmark or
# a small library most of it).
#
# A precompiled header only serves a compiler run with the same code
# generation flags (-fPIC or -fPIE, the sanitizers), so targets are grouped
# by those and by the outside libraries they see (Qt Widgets, Qt Gui,
# GoogleTest); each group reuses one header, compiled in a
# small target of its own. Programs are compiled -fPIC like the libraries
# (still linked as position-independent executables, the compiler's
# default): one header then serves a library and a program of a kind, where
# -fPIE would need a second one of 110-240 MB for every kind. -Winvalid-pch says so in the log if one is ever
# rejected. Only outside headers are in it: an edit of our own headers
# recompiles what includes them, as without it. CMAKE_DISABLE_PRECOMPILE_HEADERS
# turns it off (a missing include then shows).
#
# Runs once every target exists (deferred to the end of the top directory).

set(QM_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <functional>
  <limits> <map> <memory> <mutex> <optional> <set> <string> <thread> <utility> <variant> <vector>)
set(QM_PCH_QT_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QLocale> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTimeZone> <QTimer> <QUrl> <QUuid> <QVariant> <QVariantMap>)
set(QM_PCH_QT_GUI <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QKeyEvent> <QMouseEvent>
  <QPainter> <QPainterPath> <QPixmap>)
set(QM_PCH_QT_WIDGETS <QAbstractButton> <QApplication> <QBoxLayout> <QLabel> <QLineEdit> <QMenu>
  <QPushButton> <QToolButton> <QWidget>)
set(QM_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# Adds to `out` every library `target` sees the headers of: its own links and,
# through them, what each passes on (a private link's usage stays inside it).
function(_qm_pch_visible_libraries target out)
  set(seen ${${out}})
  set(queue "")
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links)
    list(APPEND queue ${links})
  endif()
  while(queue)
    list(POP_FRONT queue item)
    # $<LINK_ONLY:x> and linker flags bring no headers; "::@" marks the
    # directory a link was made in.
    if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^-" OR item MATCHES "^::@")
      continue()
    endif()
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(passed "${item}" INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND queue ${passed})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(qm_precompile_every_target)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  qm_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    # A target whose libraries' flags define macros the header sees sets
    # DISABLE_PRECOMPILE_HEADERS (their imported targets are not visible here).
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(disabled)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    set(visible "")
    _qm_pch_visible_libraries(${target} visible)

    # The group: code generation flags, then the outside headers it sees.
    set(links "")
    set(headers ${QM_PCH_STD})
    if("Qt6::Widgets" IN_LIST visible)
      set(qt widgets)
      list(APPEND links Qt6::Widgets)
      list(APPEND headers ${QM_PCH_QT_CORE} ${QM_PCH_QT_GUI} ${QM_PCH_QT_WIDGETS})
    elseif("Qt6::Gui" IN_LIST visible)
      set(qt gui)
      list(APPEND links Qt6::Gui)
      list(APPEND headers ${QM_PCH_QT_CORE} ${QM_PCH_QT_GUI})
    elseif("Qt6::Core" IN_LIST visible)
      set(qt core)
      list(APPEND links Qt6::Core)
      list(APPEND headers ${QM_PCH_QT_CORE})
    else()
      set(qt std)
    endif()
    # nlohmann/json stays out: a compiler run that takes it from the header
    # still instantiates what its inline code uses (0.8 CPU s even for a file
    # that never touches JSON), and two thirds of our compiler runs never do;
    # the third that does pays no more by parsing it itself.
    set(gtest "")
    # QM_PCH_LIKE_TESTS: a target compiled like the tests (the benchmarks in
    # the sanitizer build) takes their header, GoogleTest in it or not, with
    # GoogleTest's one compile option; its headers change nothing for code
    # that does not include them.
    get_target_property(like_tests ${target} QM_PCH_LIKE_TESTS)
    set(sees_gtest OFF)
    if("GTest::gtest" IN_LIST visible OR "GTest::gmock" IN_LIST visible)
      set(sees_gtest ON)
    endif()
    if(like_tests AND NOT sees_gtest)
      target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
    endif()
    if(like_tests OR sees_gtest)
      set(gtest _gtest)
      list(APPEND links GTest::gtest GTest::gmock)
      list(APPEND headers ${QM_PCH_GTEST})
    endif()
    set(instrumented _san)
    if(NOT QM_SANITIZE OR "-fno-sanitize=all" IN_LIST options)
      set(instrumented "")
    endif()
    if(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
    # A target's own optimisation and debug levels (a header compiled at
    # another level is refused).
    set(levels "")
    foreach(option ${options})
      if(option MATCHES "^-(O[0-9sgz]?|g[0-9]?)$")
        list(APPEND levels ${option})
      endif()
    endforeach()
    string(REPLACE "-" "_" levels_key "${levels}")
    string(REPLACE ";" "" levels_key "${levels_key}")
    set(group qm_pch${instrumented}_${qt}${gtest}${levels_key})

    if(NOT TARGET ${group})
      # Compiled like its group's targets: an object library that is never
      # linked.
      file(WRITE ${CMAKE_BINARY_DIR}/${group}.cpp "// Holds the precompiled header of ${group}.\n")
      add_library(${group} OBJECT ${CMAKE_BINARY_DIR}/${group}.cpp)
      target_link_libraries(${group} PRIVATE ${links})
      target_compile_options(${group} PRIVATE -Winvalid-pch ${levels})
      if(instrumented STREQUAL "" AND QM_SANITIZE)
        target_compile_options(${group} PRIVATE -fno-sanitize=all)
      endif()
      set_target_properties(${group} PROPERTIES UNITY_BUILD OFF)
      # C sources, if a target ever has some, go without.
      list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
      list(TRANSFORM headers APPEND ">")
      target_precompile_headers(${group} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${group})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qm_precompile_every_target)
