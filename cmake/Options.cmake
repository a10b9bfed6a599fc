# Strict options for our own code; third-party headers come in as system includes.
add_library(tessano_options INTERFACE)
target_compile_options(tessano_options INTERFACE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
target_compile_definitions(tessano_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(tessano_options INTERFACE -Wno-unused-private-field)
endif()

if(TESSANO_FUZZ)
  # Coverage for the fuzzers in every library; clang's warnings differ, so no -Werror here.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  target_compile_options(tessano_options INTERFACE -Wno-error)
elseif(TESSANO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessano_add_gtest(name SOURCES ... LIBS ... [MAIN core|gui|widgets]): one test executable,
# run by ctest. Tests run headless; the main creates the matching Qt application object.
function(tessano_add_gtest name)
  cmake_parse_arguments(T "" "MAIN" "SOURCES;LIBS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN core)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tessano_options tessano_test_main_${T_MAIN} tessano_test_support ${T_LIBS}
    GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSANO_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
