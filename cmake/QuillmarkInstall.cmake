# Installing a program of the system: the shared libraries of ours it needs
# and their bundles (Info.plist, resources such as the store model), in the
# build tree's layout: <prefix>/lib and <prefix>/share/quillmark/<bundle>.

# The system's shared libraries `target` needs, itself excluded, directly or
# through others.
function(qm_shared_library_closure out target)
  set(found "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue item)
    if(NOT TARGET ${item} OR item IN_LIST found)
      continue()
    endif()
    # Libraries loaded at run time by a library's loader.
    get_target_property(loaded ${item} QM_LOADED_LIBRARIES)
    if(loaded)
      list(APPEND queue ${loaded})
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    # A library that only brings others in (QMCore) is walked through.
    if(NOT imported AND type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(brought ${item} INTERFACE_LINK_LIBRARIES)
      if(brought)
        list(APPEND queue ${brought})
      endif()
      continue()
    endif()
    # So is a static library, whose links (private ones too) the program
    # that takes it in links.
    if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
      get_target_property(brought ${item} LINK_LIBRARIES)
      if(brought)
        list(APPEND queue ${brought})
      endif()
      continue()
    endif()
    if(imported OR NOT type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    list(APPEND found ${item})
    get_target_property(links ${item} LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Installs the libraries `from` needs (but those named after it) into lib/,
# and their bundles and `program`'s own into share/quillmark/. A library may
# carry another's bundle (QM_BUNDLE_NAME).
function(qm_install_libraries_and_bundles program from)
  qm_shared_library_closure(libraries ${from})
  if(ARGN)
    list(REMOVE_ITEM libraries ${ARGN})
  endif()
  if(libraries)
    install(TARGETS ${libraries} LIBRARY DESTINATION lib)
  endif()
  foreach(item ${libraries} ${program})
    set(bundle ${item})
    if(TARGET ${item})
      get_target_property(named ${item} QM_BUNDLE_NAME)
      if(named)
        set(bundle ${named})
      endif()
    endif()
    install(DIRECTORY ${QM_RESOURCE_ROOT}/${bundle}/ DESTINATION share/quillmark/${bundle} OPTIONAL)
  endforeach()
endfunction()
