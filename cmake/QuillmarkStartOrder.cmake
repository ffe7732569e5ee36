# The optimised builds link our libraries and programs with the functions a
# start runs side by side. Each function is compiled into a section of its
# own (-ffunction-sections) and lld lays out first the sections of the
# symbols named in cmake/start-order.txt. The kernel maps a library's code in
# 64 KB windows around each page touched, so with the start's code packed
# together most of the rest is never mapped: a start to the settled window
# runs about 2.7 MB of our 21 MB of code, and nearly all of it was resident.
# scripts/start-order.py makes the file from a start's profile; the build
# only reads it; the link skips a name no object defines without a word (a
# stale entry costs locality, never the link), so once the libraries and
# programs are linked the build prints how many of the file's names they
# define, and the first it no longer finds. The test programs and benchmarks
# keep the default linker (mold, faster on the large test programs), and the
# sanitizer build, which CI compiles, is left as it is. Without ld.lld the
# link is the default one, with the functions in the usual order.
#
# Runs once every target exists (deferred to the end of the top directory).

option(QM_START_ORDER "Link the optimised libraries and programs with their start's functions together" ON)
set(QM_START_ORDER_FILE ${PROJECT_SOURCE_DIR}/cmake/start-order.txt)

if(QM_START_ORDER AND NOT QM_SANITIZE)
  find_program(QM_LLD ld.lld)
  add_compile_options(-ffunction-sections)
endif()

# The libraries of every kind and the programs a user runs (qm_add_program).
function(qm_link_every_target_in_start_order)
  if(NOT QM_START_ORDER OR QM_SANITIZE OR NOT QM_LLD OR NOT EXISTS ${QM_START_ORDER_FILE})
    return()
  endif()
  get_property(programs GLOBAL PROPERTY QM_PROGRAMS)
  qm_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(ordered)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR target IN_LIST programs)
      target_link_options(${target} PRIVATE -fuse-ld=lld -Wl,--symbol-ordering-file=${QM_START_ORDER_FILE}
                                            -Wl,--no-warn-symbol-ordering)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QM_START_ORDER_FILE})
      list(APPEND ordered ${target})
    endif()
  endforeach()
  set(files)
  foreach(target ${ordered})
    list(APPEND files $<TARGET_FILE:${target}>)
  endforeach()
  # Again only when one of them is linked anew or the file changes.
  set(stamp ${CMAKE_BINARY_DIR}/start-order-found.txt)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/start-order.py --count
            ${files} > ${stamp}
    COMMAND ${CMAKE_COMMAND} -E cat ${stamp}
    DEPENDS ${ordered} ${QM_START_ORDER_FILE} ${PROJECT_SOURCE_DIR}/scripts/start-order.py
    COMMENT "Counting the start order's names in the linked libraries and programs"
    VERBATIM)
  add_custom_target(qm_start_order_found ALL DEPENDS ${stamp})
  if(TARGET qm_programs)
    add_dependencies(qm_programs qm_start_order_found)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qm_link_every_target_in_start_order)
