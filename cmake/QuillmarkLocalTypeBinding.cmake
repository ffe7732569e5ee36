# The optimised builds (those linked with lld in the start's order, see
# QuillmarkStartOrder.cmake) link each of our shared libraries with a
# dynamic list of its variables (scripts/preemptible-data.py, run before the
# link): they stay preemptible, one copy of each in a process, and the rest
# the library defines binds to its own definition. Its functions did already
# (-Bsymbolic-functions); its type information and virtual tables now do
# too, which were most of what the loader looked up at every start through
# every library loaded before them (`quillmark2 new`: 4,400 of the 9,800
# relocations of our libraries that are resolved at load). mold reads a
# dynamic list otherwise, so the sanitizer build, linked by mold, keeps its
# default binding.

option(QM_LOCAL_TYPE_BINDING "Bind each library's type information and virtual tables to its own copies" ON)

# qm_bind_types_locally(TARGET): in the optimised builds, the dynamic list
# of a shared library of ours.
function(qm_bind_types_locally target)
  if(NOT QM_LOCAL_TYPE_BINDING OR NOT QM_START_ORDER OR QM_SANITIZE OR NOT QM_LLD OR NOT EXISTS ${QM_START_ORDER_FILE}
     OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  set(list ${CMAKE_BINARY_DIR}/dynamic-lists/${target}.list)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dynamic-lists
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/preemptible-data.py ${CMAKE_NM} ${list}
            "$<TARGET_OBJECTS:${target}>"
    COMMAND_EXPAND_LISTS VERBATIM)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${list})
endfunction()
