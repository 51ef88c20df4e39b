# The UI font, embedded in the engine core: the renderer draws with it and the UI model
# measures text with it (wrapping, keeping labels on screen), headless builds included.
set(COIL_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "TrueType font embedded for UI and labels")
if(NOT EXISTS ${COIL_FONT_FILE})
  message(FATAL_ERROR "Font ${COIL_FONT_FILE} is missing: install the Debian package fonts-dejavu-core")
endif()
find_path(COIL_STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb)
if(NOT COIL_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_truetype.h not found: install the Debian package libstb-dev")
endif()

set(COIL_FONT_SOURCE ${PROJECT_BINARY_DIR}/generated/CoilFontData.c)
add_custom_command(
  OUTPUT ${COIL_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${COIL_FONT_FILE} -DOUTPUT=${COIL_FONT_SOURCE} -DSYMBOL=coilFontData
          -P ${PROJECT_SOURCE_DIR}/cmake/WindowExtra.cmake
  DEPENDS ${COIL_FONT_FILE} ${PROJECT_SOURCE_DIR}/cmake/WindowExtra.cmake
  COMMENT "Embedding ${COIL_FONT_FILE}"
  VERBATIM)
target_sources(coil_platform PRIVATE ${COIL_FONT_SOURCE})
target_include_directories(coil_platform SYSTEM PRIVATE ${COIL_STB_INCLUDE_DIR})

# The characters of the game's texts and bot names, for the atlas and text measuring.
set(COIL_TEXT_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/CoilTextGlyphs.c)
add_custom_command(
  OUTPUT ${COIL_TEXT_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DTEXTS=${PROJECT_SOURCE_DIR}/assets/game.json
          -DNAMES=${PROJECT_SOURCE_DIR}/src/bots/BotNames.cpp -DOUTPUT_C=${COIL_TEXT_GLYPHS_SOURCE}
          -P ${PROJECT_SOURCE_DIR}/cmake/TextGlyphs.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/game.json ${PROJECT_SOURCE_DIR}/src/bots/BotNames.cpp
          ${PROJECT_SOURCE_DIR}/cmake/TextGlyphs.cmake
  COMMENT "Listing the characters of the game's texts"
  VERBATIM)
target_sources(coil_platform PRIVATE ${COIL_TEXT_GLYPHS_SOURCE})
