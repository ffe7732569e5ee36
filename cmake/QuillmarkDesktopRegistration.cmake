# Run by `cmake --install` after the desktop files are in place: the
# desktop's caches learn of the installed programs and file kinds, and
# Quillmark becomes the handler of its two link schemes. Each tool runs
# where it is present; a staged install (DESTDIR, for packages) leaves the
# registration to the package's own scripts.
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install: desktop registration skipped")
  return()
endif()

set(share "${CMAKE_INSTALL_PREFIX}/share")

find_program(QM_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(QM_UPDATE_DESKTOP_DATABASE)
  execute_process(COMMAND ${QM_UPDATE_DESKTOP_DATABASE} -q "${share}/applications" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "update-desktop-database failed (${status})")
  endif()
endif()

find_program(QM_UPDATE_MIME_DATABASE update-mime-database)
if(QM_UPDATE_MIME_DATABASE)
  execute_process(COMMAND ${QM_UPDATE_MIME_DATABASE} "${share}/mime" RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(WARNING "update-mime-database failed (${status})")
  endif()
endif()

find_program(QM_XDG_MIME xdg-mime)
if(QM_XDG_MIME)
  foreach(scheme quillmark quillmark2)
    execute_process(COMMAND ${QM_XDG_MIME} default quillmark.desktop x-scheme-handler/${scheme} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(WARNING "xdg-mime could not make Quillmark the handler of ${scheme}: links (${status})")
    endif()
  endforeach()
endif()
