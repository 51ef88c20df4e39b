# The sources of the game's libraries, for the desktop build and the web build alike.
# COIL_ROOT is the repository's root. The game folders in floor order, bottom first: each
# library links only the floors below it, so an upward call does not link.
set(COIL_GAME_FLOORS grid services match snake food bots flow hud game)
set(COIL_FLOOR_LINKS_grid "")
set(COIL_FLOOR_LINKS_services "")
set(COIL_FLOOR_LINKS_match grid services)
set(COIL_FLOOR_LINKS_snake match)
set(COIL_FLOOR_LINKS_food snake)
# The bots' nearest-food search reads the food registries.
set(COIL_FLOOR_LINKS_bots snake food)
set(COIL_FLOOR_LINKS_flow snake)
set(COIL_FLOOR_LINKS_hud flow food bots)
set(COIL_FLOOR_LINKS_game hud)
foreach(floor ${COIL_GAME_FLOORS})
  file(GLOB_RECURSE COIL_SOURCES_${floor} CONFIGURE_DEPENDS ${COIL_ROOT}/src/${floor}/*.cpp)
endforeach()

# The engine core: everything under src/platform but the window, GL and page back ends. Each
# build drops the one file its platform lacks.
file(GLOB_RECURSE COIL_PLATFORM_CORE_SOURCES CONFIGURE_DEPENDS ${COIL_ROOT}/src/platform/*.cpp)
list(FILTER COIL_PLATFORM_CORE_SOURCES EXCLUDE REGEX "/src/platform/(sdl|gl|web)/")

# The app's files that both hosts use; main() and the window loop are the desktop's own, the
# headless runner and its tools need no page, and the page's own files are in src/app/web.
file(GLOB COIL_APP_SHARED_SOURCES CONFIGURE_DEPENDS ${COIL_ROOT}/src/app/*.cpp)
list(FILTER COIL_APP_SHARED_SOURCES EXCLUDE REGEX "/src/app/(main|WindowApp|Headless|Soak|Survival|BotDeathCount)\\.cpp$")
set(COIL_APP_TOOL_SOURCES ${COIL_ROOT}/src/app/Headless.cpp ${COIL_ROOT}/src/app/Soak.cpp
  ${COIL_ROOT}/src/app/Survival.cpp ${COIL_ROOT}/src/app/BotDeathCount.cpp)
file(GLOB COIL_APP_WEB_SOURCES CONFIGURE_DEPENDS ${COIL_ROOT}/src/app/web/*.cpp)

# One static library per game folder (coil_grid, coil_match, ...), on top of `base`.
function(coil_game_libraries base)
  foreach(floor ${COIL_GAME_FLOORS})
    add_library(coil_${floor} STATIC ${COIL_SOURCES_${floor}})
    set(links ${base})
    foreach(below ${COIL_FLOOR_LINKS_${floor}})
      list(APPEND links coil_${below})
    endforeach()
    target_link_libraries(coil_${floor} PUBLIC ${links})
  endforeach()
endfunction()

# For each floor, a program that takes in every object of its library and links only the
# floors below: a call to a higher floor is an undefined reference there.
function(coil_floor_link_checks)
  set(main ${CMAKE_BINARY_DIR}/generated/floor_check_main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  foreach(floor ${COIL_GAME_FLOORS})
    add_executable(coil_floor_check_${floor} ${main})
    target_link_libraries(coil_floor_check_${floor} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,coil_${floor}>")
  endforeach()
endfunction()
