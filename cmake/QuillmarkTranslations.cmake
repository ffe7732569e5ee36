# Translations. English is the source language: every user text is its own
# key. `cmake --build <dir> --target lupdate` collects the texts into
# translations/quillmark.ts (scripts/extract-texts.py over lupdate); a
# translator copies it to translations/quillmark_<language>.ts, fills it in
# with Qt Linguist and adds the language to QM_TRANSLATION_LANGUAGES below;
# each such file becomes translations/quillmark_<language>.qm in the core's
# bundle, which QMInstallTranslations loads for the user's languages.
#
# qm_pseudo_translation(TARGET): makes <build>/pseudo-translation/quillmark_eo.qm
# before TARGET builds, every text pseudo-translated, for tests that check a
# window's texts all pass through a translator.

find_package(Qt6 6.4 QUIET COMPONENTS LinguistTools)
find_package(Python3 COMPONENTS Interpreter)
set(QM_TRANSLATIONS_DIR ${PROJECT_SOURCE_DIR}/translations)
# The languages with a translation, sorted: translations/quillmark_<language>.ts each.
set(QM_TRANSLATION_LANGUAGES)

if(TARGET Qt6::lupdate AND Python3_Interpreter_FOUND)
  add_custom_target(lupdate
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/extract-texts.py
      --lupdate $<TARGET_FILE:Qt6::lupdate> --source-dir ${PROJECT_SOURCE_DIR}
      --work-dir ${CMAKE_BINARY_DIR}/lupdate/sources --ts ${QM_TRANSLATIONS_DIR}/quillmark.ts
    COMMENT "Collecting the user texts into translations/quillmark.ts"
    VERBATIM)
endif()

# qm_add_translations(TARGET [BUNDLE name]): the compiled translations go
# into TARGET's bundle (or the named one).
function(qm_add_translations target)
  cmake_parse_arguments(ARG "" "BUNDLE" "" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${target})
  endif()
  set(languages "")
  foreach(language ${QM_TRANSLATION_LANGUAGES})
    list(APPEND languages ${QM_TRANSLATIONS_DIR}/quillmark_${language}.ts)
  endforeach()
  if(NOT languages)
    return()
  endif()
  if(NOT TARGET Qt6::lrelease)
    message(FATAL_ERROR "Translations need Qt's lrelease (Debian: qt6-l10n-tools, qt6-tools-dev)")
  endif()
  set(output ${CMAKE_BINARY_DIR}/translations-qm)
  set_source_files_properties(${languages} PROPERTIES OUTPUT_LOCATION ${output}/translations)
  qt_add_lrelease(${target} TS_FILES ${languages} QM_FILES_OUTPUT_VARIABLE compiled)
  qm_add_resources(${target} BUNDLE ${ARG_BUNDLE} BASE ${output} FILES ${compiled})
endfunction()

function(qm_pseudo_translation target)
  if(NOT TARGET Qt6::lupdate OR NOT TARGET Qt6::lrelease OR NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "The pseudo-translation of ${target} needs Qt's lupdate and lrelease "
                        "(Debian: qt6-l10n-tools, qt6-tools-dev) and Python 3")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/pseudo-translation)
  if(NOT TARGET qm_pseudo_translation)
    # Runs at every build of its users: the texts of any source may have changed.
    add_custom_target(qm_pseudo_translation
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/extract-texts.py
        --lupdate $<TARGET_FILE:Qt6::lupdate> --source-dir ${PROJECT_SOURCE_DIR}
        --work-dir ${dir}/sources --ts ${dir}/quillmark.ts
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/pseudo-translate.py ${dir}/quillmark.ts
        ${dir}/quillmark_eo.ts
      COMMAND $<TARGET_FILE:Qt6::lrelease> -silent ${dir}/quillmark_eo.ts -qm ${dir}/quillmark_eo.qm
      BYPRODUCTS ${dir}/quillmark_eo.qm
      VERBATIM)
  endif()
  add_dependencies(${target} qm_pseudo_translation)
  target_compile_definitions(${target} PRIVATE QM_PSEUDO_TRANSLATION_DIR="${dir}")
endfunction()
