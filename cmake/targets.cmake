# Helpers that give every target of ours the same flags.

# Warnings are errors in CI and in contributors' builds. The player's start (scripts/run.sh) turns
# that off, so a warning that only a newer compiler or one optimiser level reports never keeps the
# game from starting; it is still printed.
option(CADENZA_WERROR "Treat compiler warnings as errors" ON)
set(CADENZA_WARNINGS -Wall -Wextra -Wpedantic $<$<BOOL:${CADENZA_WERROR}>:-Werror> -Wno-missing-field-initializers)
# -O0: half the compile time of -O1 for a third more test time, the better trade on two cores.
set(CADENZA_SANITIZE_OPT -O0 CACHE STRING "Optimisation level of sanitized builds")
if(CADENZA_SANITIZE)
  add_compile_options(${CADENZA_SANITIZE_OPT} -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Compressed debug sections: a sanitized build is about a third of the disk it would take otherwise,
# and CI machines can be short of disk.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<CONFIG:Debug>:-gz>)
  add_link_options($<$<CONFIG:Debug>:-gz>)
endif()

# Heavy headers almost every file includes, parsed once for the whole build: one precompiled header
# for libraries and one (with GoogleTest) for tests, each reused by every target of its kind. One per
# target would cost ~150 MB of disk each.
set(CADENZA_PCH_HEADERS <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <variant> <vector> <spdlog/spdlog.h> <nlohmann/json.hpp>)
# SDL's flags define _REENTRANT, and a precompiled header is only used where the macros it saw match.
add_compile_definitions(_REENTRANT)
# Written only when its text changes, so a configure with nothing changed rebuilds nothing.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_owner.cpp CONTENT "// Owns the shared precompiled header.\n")
add_library(cadenza_pch STATIC ${CMAKE_BINARY_DIR}/pch_owner.cpp)
target_compile_options(cadenza_pch PRIVATE ${CADENZA_WARNINGS})
target_link_libraries(cadenza_pch PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
target_precompile_headers(cadenza_pch PRIVATE ${CADENZA_PCH_HEADERS})
# Shared libraries compile with -fPIC, and so must the header they reuse.
if(BUILD_SHARED_LIBS)
  set_target_properties(cadenza_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
add_library(cadenza_test_pch STATIC ${CMAKE_BINARY_DIR}/pch_owner.cpp)
target_compile_options(cadenza_test_pch PRIVATE ${CADENZA_WARNINGS})
target_link_libraries(cadenza_test_pch PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json GTest::gtest
                      GTest::gmock)
target_precompile_headers(cadenza_test_pch PRIVATE ${CADENZA_PCH_HEADERS} <gtest/gtest.h>)

# Include roots per layer: folders of links into the source tree, so a library sees only its own
# layer and the ones below it (scripts/check-layers.sh checks the finer order inside a layer).
set(CADENZA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)
function(cadenza_link_root root)
  foreach(tree ${ARGN})
    file(MAKE_DIRECTORY ${CADENZA_INCLUDE_ROOTS}/${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${tree} ${CADENZA_INCLUDE_ROOTS}/${root}/${tree} SYMBOLIC)
  endforeach()
endfunction()
cadenza_link_root(engine engine)
cadenza_link_root(game engine src board_messages)

# The include root for the library defined in the current folder.
function(cadenza_include_root out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^engine(/|$)")
    set(${out} ${CADENZA_INCLUDE_ROOTS}/engine PARENT_SCOPE)
  elseif(rel MATCHES "^src(/|$)")
    set(${out} ${CADENZA_INCLUDE_ROOTS}/game PARENT_SCOPE)
  else()
    set(${out} ${CMAKE_SOURCE_DIR} PARENT_SCOPE)
  endif()
endfunction()

# cadenza_library(NAME [SOURCES files...] [DEPS targets...])
# A library for one module folder (static unless BUILD_SHARED_LIBS); sources default to the folder's *.cpp.
function(cadenza_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # Back ends sit in sub-folders of their module (engine/audio/backends/sdl, ...).
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CADENZA_WARNINGS})
  # Includes are rooted at the layer: #include "engine/core/node.hpp", "src/gameplay/sliders.hpp".
  # An engine library sees only engine/, so an include of the game does not compile there.
  cadenza_include_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} spdlog::spdlog nlohmann_json::nlohmann_json)
  target_precompile_headers(${name} REUSE_FROM cadenza_pch)
  set_property(GLOBAL APPEND PROPERTY CADENZA_LIBRARIES ${name})
endfunction()

# cadenza_test(NAME [SOURCES files...] DEPS targets...)
# One GoogleTest program per test folder; every TEST is its own ctest entry, so ctest -j runs them in parallel.
function(cadenza_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CADENZA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                        spdlog::spdlog nlohmann_json::nlohmann_json)
  target_precompile_headers(${name} REUSE_FROM cadenza_test_pch)
  target_compile_definitions(${name} PRIVATE
    CADENZA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CADENZA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The game's own pack lookup (headless play, journeys) finds the configured pack, not whatever
  # lies above the build folder.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
                       ENVIRONMENT "CADENZA_CONTENT_DIR=${CADENZA_PACK_DIR}")
endfunction()

# cadenza_bench(NAME SOURCES files... DEPS targets...)
function(cadenza_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # Every benchmark counts its heap allocations (tests/support/alloc_count.hpp).
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/bench/support/bench_main.cpp)
  target_compile_options(${name} PRIVATE ${CADENZA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cadenza_alloc_count benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE CADENZA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             CADENZA_PACK_DIR="${CADENZA_PACK_DIR}")
endfunction()

# cadenza_fuzz(NAME SOURCE file DEPS targets...)
# With clang and CADENZA_LIBFUZZER the target is a libFuzzer program; otherwise it is linked
# with a small driver that replays the committed corpus, and that replay runs as a test.
function(cadenza_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_compile_options(${name} PRIVATE ${CADENZA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(CADENZA_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(ARG_CORPUS)
      add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
    endif()
  endif()
endfunction()
