# The heavy headers nearly every test includes (GoogleTest, GoogleMock, the JSON reader, glm,
# the standard containers), compiled once and shared by every test program.
add_library(coil_test_pch OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/support/Precompiled.cpp)
target_link_libraries(coil_test_pch PRIVATE coil_platform GTest::gtest GTest::gmock)
target_precompile_headers(coil_test_pch PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
  <algorithm> <filesystem> <functional> <map> <memory> <sstream> <string> <vector>)
get_property(coil_test_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${coil_test_targets})
  if(target MATCHES "^test_")
    target_precompile_headers(${target} REUSE_FROM coil_test_pch)
    # GCC 12 at -O3 then sees std::string copies it warns about wrongly (its bug 105329).
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow -Wno-stringop-overread>)
  endif()
endforeach()
