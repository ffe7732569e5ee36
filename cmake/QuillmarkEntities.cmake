# qm_generate_entities(TARGET <target> MODEL <model.json>
#                      [BASE_CLASS <class> BASE_HEADER <header>]
#                      [CLASS_INCLUDE_PREFIX <prefix>] [ENTITIES <name>...]
#                      [OUTPUT_DIR_VARIABLE <var>])
#
# Generates the entity base classes (_<Class>.h/.cpp for every entity of the
# model file that has a "class", or only for ENTITIES) into the build tree
# and adds them to TARGET, whose users then include "_<Class>.h". Entities
# without a parent class derive from BASE_CLASS (default
# platform::ManagedObject); a hand-written class <Class> is expected in
# "<CLASS_INCLUDE_PREFIX><Class>.h" for every generated one. The files are
# regenerated when the model file or the generator changes; a file whose
# text is unchanged is left alone, so nothing is rebuilt needlessly.
# With OUTPUT_DIR_VARIABLE, TARGET is made as a custom target that only
# generates, and <var> names the folder of the files: libraries that share
# one model take their classes' "_<Class>.cpp" from there and depend on
# TARGET (qm_add_generated_entities).
function(qm_generate_entities)
  cmake_parse_arguments(ARG "" "TARGET;MODEL;BASE_CLASS;BASE_HEADER;CLASS_INCLUDE_PREFIX;OUTPUT_DIR_VARIABLE" "ENTITIES" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_MODEL)
    message(FATAL_ERROR "qm_generate_entities: TARGET and MODEL are required")
  endif()
  if((ARG_BASE_CLASS AND NOT ARG_BASE_HEADER) OR (ARG_BASE_HEADER AND NOT ARG_BASE_CLASS))
    message(FATAL_ERROR "qm_generate_entities: BASE_CLASS and BASE_HEADER go together")
  endif()
  get_filename_component(model ${ARG_MODEL} ABSOLUTE)
  get_filename_component(model_name ${model} NAME_WE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/generated_entities/${ARG_TARGET}_${model_name})

  # The output names come from the model, so a changed model reconfigures.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${model})
  file(READ ${model} model_text)
  string(JSON entity_count ERROR_VARIABLE json_error LENGTH "${model_text}" entities)
  if(json_error)
    message(FATAL_ERROR "qm_generate_entities: ${model}: no \"entities\" array: ${json_error}")
  endif()
  set(outputs "")
  set(args --model ${model} --output ${out_dir})
  if(entity_count GREATER 0)
    math(EXPR last "${entity_count} - 1")
    foreach(i RANGE ${last})
      string(JSON entity_name ERROR_VARIABLE json_error GET "${model_text}" entities ${i} name)
      string(JSON class_name ERROR_VARIABLE class_missing GET "${model_text}" entities ${i} class)
      if(class_missing OR class_name STREQUAL "")
        continue()
      endif()
      if(ARG_ENTITIES AND NOT entity_name IN_LIST ARG_ENTITIES)
        continue()
      endif()
      list(APPEND outputs ${out_dir}/_${class_name}.h ${out_dir}/_${class_name}.cpp)
    endforeach()
  endif()
  if(NOT outputs)
    message(FATAL_ERROR "qm_generate_entities: ${model}: no entity with a \"class\" to generate")
  endif()
  foreach(entity ${ARG_ENTITIES})
    list(APPEND args --entity ${entity})
  endforeach()
  if(ARG_BASE_CLASS)
    list(APPEND args --base-class ${ARG_BASE_CLASS} --base-header ${ARG_BASE_HEADER})
  endif()
  if(ARG_CLASS_INCLUDE_PREFIX)
    list(APPEND args --class-include-prefix ${ARG_CLASS_INCLUDE_PREFIX})
  endif()

  add_custom_command(OUTPUT ${outputs}
    COMMAND qm_entitygen ${args}
    DEPENDS ${model} qm_entitygen
    COMMENT "Generating entity classes from ${model_name}"
    VERBATIM)
  if(ARG_OUTPUT_DIR_VARIABLE)
    add_custom_target(${ARG_TARGET} DEPENDS ${outputs})
    set(${ARG_OUTPUT_DIR_VARIABLE} ${out_dir} PARENT_SCOPE)
    return()
  endif()
  target_sources(${ARG_TARGET} PRIVATE ${outputs})
  target_include_directories(${ARG_TARGET} PUBLIC ${out_dir})
endfunction()

# qm_add_generated_entities(TARGET <target> GENERATOR <generation target>
#                           DIR <folder> CLASSES <class>...)
# Adds the generated sources of CLASSES, made by a qm_generate_entities call
# with OUTPUT_DIR_VARIABLE, to TARGET.
function(qm_add_generated_entities)
  cmake_parse_arguments(ARG "" "TARGET;GENERATOR;DIR" "CLASSES" ${ARGN})
  set(sources "")
  foreach(class ${ARG_CLASSES})
    list(APPEND sources ${ARG_DIR}/_${class}.cpp)
  endforeach()
  set_source_files_properties(${sources} PROPERTIES GENERATED TRUE)
  target_sources(${ARG_TARGET} PRIVATE ${sources})
  add_dependencies(${ARG_TARGET} ${ARG_GENERATOR})
endfunction()
