# The browser build's compiler settings, before any target: Emscripten (through emcmake).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "STUDYROOM_WEB needs Emscripten: configure with emcmake cmake ...")
endif()
# Without them a throw aborts the module, and the game's clear error messages become crashes.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
add_compile_definitions(STUDYROOM_WEB=1)

# The header-only JSON library under its own include prefix: the host's package config would
# add all of /usr/include, whose C library headers break every compile for wasm.
find_path(STUDYROOM_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH REQUIRED)
set(json_prefix ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_prefix})
file(CREATE_LINK ${STUDYROOM_JSON_INCLUDE}/nlohmann ${json_prefix}/nlohmann SYMBOLIC)
add_library(studyroom_json INTERFACE)
target_include_directories(studyroom_json SYSTEM INTERFACE ${json_prefix})
add_library(nlohmann_json::nlohmann_json ALIAS studyroom_json)

# A phone downloads and compiles the page's module before its first frame: the size-optimised
# build is optimised for size as one program at link time (about 170 KB less wasm, 14 KB less
# as brotli, than each file optimised on its own).
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  add_compile_options(-Oz -flto)
  add_link_options(-Oz -flto)
endif()
