# The renderer's GLSL (src/platform/gl/shaders/*.glsl), embedded at build time as one source of
# string constants, kShadersFileName for each file (src/platform/gl/Shaders.h declares them).
# Included by the native and the browser builds; run as a script
# (cmake -DSHADER_DIR=.. -DOUTPUT=.. -P Shaders.cmake) to write that source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB shaders ${SHADER_DIR}/*.glsl)
  list(SORT shaders)
  set(text "// Generated from src/platform/gl/shaders; do not edit.\n#include \"platform/gl/Shaders.h\"\n\nnamespace coil::shaders {\n")
  foreach(shader ${shaders})
    get_filename_component(name ${shader} NAME_WE)
    file(READ ${shader} body)
    string(FIND "${body}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${shader} holds the text )glsl\" that ends the embedded string")
    endif()
    string(APPEND text "\nconst char* const k${name} = R\"glsl(\n${body})glsl\";\n")
  endforeach()
  string(APPEND text "\n}  // namespace coil::shaders\n")
  file(WRITE ${OUTPUT}.tmp "${text}")
  file(RENAME ${OUTPUT}.tmp ${OUTPUT})
  return()
endif()

set(COIL_SHADER_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Sets VAR to the generated source, to be compiled with the renderer.
function(coil_embed_shaders var source_root)
  set(dir ${source_root}/src/platform/gl/shaders)
  file(GLOB shaders CONFIGURE_DEPENDS ${dir}/*.glsl)
  set(output ${CMAKE_BINARY_DIR}/generated/Shaders.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSHADER_DIR=${dir} -DOUTPUT=${output} -P ${COIL_SHADER_SCRIPT}
    DEPENDS ${shaders} ${COIL_SHADER_SCRIPT}
    COMMENT "Embedding the renderer's shaders"
    VERBATIM)
  set(${var} ${output} PARENT_SCOPE)
endfunction()
