# The glyphs the game draws, cut from the UI font at build time with fontTools: what the
# atlas bakes (src/platform/gl/FontAtlas.cpp) and what text is measured with
# (src/platform/ui/TextMetrics.cpp, Latin up to U+024F), and every character of TEXT_FILE (the
# game's texts and bot names, from cmake/TextGlyphs.cmake). Metrics, kerning and outlines stay
# as they are, so text lays out and draws as with the whole font.
#   coil_font_subset(INPUT font.ttf OUTPUT subset.ttf [TEXT_FILE words.txt])
set(COIL_FONT_UNICODES
  "U+0020-007E,U+00A0-024F,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,U+2026,U+20AC,U+2122")

# Debian's fontTools belongs to Debian's Python, which may not be the first python3 on PATH.
find_program(COIL_FONTTOOLS_PYTHON NAMES python3 HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT COIL_FONTTOOLS_PYTHON)
  find_program(COIL_FONTTOOLS_PYTHON NAMES python3)
endif()
if(COIL_FONTTOOLS_PYTHON)
  execute_process(COMMAND ${COIL_FONTTOOLS_PYTHON} -c "import fontTools.subset"
    RESULT_VARIABLE COIL_FONTTOOLS_MISSING OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT COIL_FONTTOOLS_PYTHON OR COIL_FONTTOOLS_MISSING)
  message(FATAL_ERROR "fontTools not found for python3: install the Debian package python3-fonttools")
endif()

function(coil_font_subset)
  cmake_parse_arguments(ARG "" "INPUT;OUTPUT;TEXT_FILE" "" ${ARGN})
  set(text "")
  if(ARG_TEXT_FILE)
    set(text --text-file=${ARG_TEXT_FILE})
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${COIL_FONTTOOLS_PYTHON} -m fontTools.subset ${ARG_INPUT} --unicodes=${COIL_FONT_UNICODES} ${text}
            --layout-features=kern --no-hinting --notdef-outline --drop-tables+=FFTM,GSUB,MATH --name-IDs=
            --output-file=${ARG_OUTPUT}
    DEPENDS ${ARG_INPUT} ${ARG_TEXT_FILE} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Cutting the glyphs the game draws from ${ARG_INPUT}"
    VERBATIM)
endfunction()
