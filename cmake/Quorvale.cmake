# Shared helpers for the code folders.

set(QUORVALE_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# GCC 12's string headers raise a false -Wrestrict for "text" + std::string in
# optimised builds (a known fault of that compiler): only it is told to keep
# quiet about that one warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QUORVALE_WARNINGS -Wno-restrict)
endif()

# quorvale_library(NAME [DEPS ...] [SOURCES_DIR dir]): a static library from every
# .cpp in the folder (recursively), warnings on, the repository root as include path.
function(quorvale_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "DEPS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORVALE_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# quorvale_plugin(NAME SOURCES ... DEPS ...): a shared library staged next to the
# program; only the symbols the plug-in marks for export are visible.
function(quorvale_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QUORVALE_STAGE_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORVALE_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  # The shared code is linked in statically and kept private to the plug-in.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()

# quorvale_tests(FOLDER DEPS ...): one GoogleTest executable per code folder from
# every .cpp under tests/<folder>.
function(quorvale_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${folder}_tests)
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${exe} PRIVATE ${QUORVALE_WARNINGS})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} quorvale_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE
    QUORVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORVALE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QUORVALE_STAGE_DIR="${QUORVALE_STAGE_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
    DISCOVERY_TIMEOUT 60)
endfunction()
