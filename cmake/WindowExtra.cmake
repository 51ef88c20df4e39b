# Build-time pieces of the window back end: the GL loader. Included from cmake/Window.cmake
# once coil_platform_sdl exists; also run as a script (cmake -DINPUT=.. -DOUTPUT=.. -DSYMBOL=..
# -P WindowExtra.cmake) to turn a file into a C array, as the embedded font (cmake/Font.cmake) is.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${INPUT} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  # 32 bytes per line keeps the generated file readable by editors and diff tools.
  string(REPEAT "[0-9a-f]" 64 line)
  string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  file(WRITE ${OUTPUT}.tmp "/* Generated from ${INPUT}; do not edit. */\n"
    "#include <stddef.h>\n"
    "const unsigned char ${SYMBOL}[${size}] = {\n${hex}\n};\n"
    "const size_t ${SYMBOL}Size = ${size};\n")
  file(RENAME ${OUTPUT}.tmp ${OUTPUT})
  return()
endif()

find_program(COIL_GLAD_EXECUTABLE glad)
if(NOT COIL_GLAD_EXECUTABLE)
  message(FATAL_ERROR "glad not found: install the Debian package python3-glad (it provides /usr/bin/glad)")
endif()

find_path(COIL_STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb)
if(NOT COIL_STB_INCLUDE_DIR OR NOT EXISTS ${COIL_STB_INCLUDE_DIR}/stb_image_write.h)
  message(FATAL_ERROR "stb_truetype.h / stb_image_write.h not found: install the Debian package libstb-dev")
endif()

# One merged loader serves desktop core 3.3 and GLES 3.0; the renderer uses no extensions.
# --reproducible keeps glad on the Khronos XML it ships (no network at build time).
set(COIL_GLAD_DIR ${PROJECT_BINARY_DIR}/glad)
set(COIL_GLAD_OUTPUTS
  ${COIL_GLAD_DIR}/src/gl.c
  ${COIL_GLAD_DIR}/include/glad/gl.h
  ${COIL_GLAD_DIR}/include/KHR/khrplatform.h)
add_custom_command(
  OUTPUT ${COIL_GLAD_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${COIL_GLAD_DIR}
  COMMAND ${COIL_GLAD_EXECUTABLE} --quiet --reproducible --api gl:core=3.3,gles2=3.0 --extensions ""
          --merge --out-path ${COIL_GLAD_DIR} c
  COMMENT "Generating the glad GL 3.3 core / GLES 3.0 loader"
  VERBATIM)

# The font itself is embedded in the core (cmake/Font.cmake).
target_sources(coil_platform_sdl PRIVATE ${COIL_GLAD_OUTPUTS})
target_include_directories(coil_platform_sdl PRIVATE ${COIL_GLAD_DIR}/include ${COIL_STB_INCLUDE_DIR})
