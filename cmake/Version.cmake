# The version and, in a git checkout, the commit, as a generated source of the given target:
# coil_version_source(target version source_dir). The commit is read at every build, and the file is
# rewritten only when it changes, so a new commit relinks but recompiles nothing else.
# Also run as a script: cmake -DVERSION=.. -DSOURCE_DIR=.. -DOUTPUT=.. -P Version.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  set(commit "")
  find_program(git_program git)
  if(git_program AND EXISTS ${SOURCE_DIR}/.git)
    execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(commit "")
    else()
      execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
        OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(changes)
        string(APPEND commit "-modified")
      endif()
    endif()
  endif()
  set(text "/* Generated at build time; do not edit. */\nconst char* const coilVersion = \"${VERSION}\";\nconst char* const coilCommit = \"${commit}\";\n")
  set(old "")
  if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
  endif()
  return()
endif()

set(COIL_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(coil_version_source target version source_dir)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_version.c)
  add_custom_target(${target}_version_info
    COMMAND ${CMAKE_COMMAND} -DVERSION=${version} -DSOURCE_DIR=${source_dir} -DOUTPUT=${out}
            -P ${COIL_VERSION_SCRIPT}
    BYPRODUCTS ${out}
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} ${target}_version_info)
endfunction()
