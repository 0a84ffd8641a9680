# The browser build (STUDYROOM_WEB, through emcmake), included by the top-level CMakeLists.txt
# after the engine and game libraries:
#   studyroom.js    the headless game under node, the same flags and scripts as the desktop's
#                   program (tools/web_build.sh wraps it as studyroom-node)
#   studyroom_page  the page: canvas, touch, WebAudio and the browser's storage
file(GLOB SYNTH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/synth/*.cpp)
file(GLOB HEADLESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/headless/*.cpp)
file(GLOB COMMON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/common/*.cpp)
file(GLOB WEB_STORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
# Where the player's data folder is by default (no SQLite in it).
set(DATA_DIR_SOURCES ${CMAKE_SOURCE_DIR}/platform/sqlite/data_dir.cpp)
add_library(studyroom_platform STATIC ${SYNTH_SOURCES} ${HEADLESS_SOURCES} ${COMMON_SOURCES}
  ${WEB_STORE_SOURCES} ${DATA_DIR_SOURCES})
target_link_libraries(studyroom_platform PUBLIC studyroom_core)

# The online game service's client, through the browser's fetch.
add_library(studyroom_online STATIC ${CMAKE_SOURCE_DIR}/services/fetch_http.cpp)
target_link_libraries(studyroom_online PUBLIC studyroom_services)

file(GLOB DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/driver/*.cpp ${CMAKE_SOURCE_DIR}/app/session/*.cpp)
add_library(studyroom_driver STATIC ${DRIVER_SOURCES})
target_link_libraries(studyroom_driver PUBLIC studyroom_replay studyroom_game studyroom_platform studyroom_online)

# The desktop's window module and its loader are no part of this build.
set(APP_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/options.cpp)
add_executable(studyroom ${APP_SOURCES})
target_link_libraries(studyroom PRIVATE studyroom_driver studyroom_game studyroom_platform)
# The real file system (scripts, data, --data-dir) and the real exit status.
target_link_options(studyroom PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 --pre-js ${CMAKE_SOURCE_DIR}/platform/web/node_env.js)
set_property(TARGET studyroom APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/node_env.js)

file(GLOB PAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/page/*.cpp)
if(PAGE_SOURCES)
  # The flags are the desktop program's, read from the page's address.
  add_executable(studyroom_page ${PAGE_SOURCES} ${CMAKE_SOURCE_DIR}/app/options.cpp)
  target_link_libraries(studyroom_page PRIVATE studyroom_driver studyroom_game studyroom_platform)
  # The game's data goes into the module's package (the browser decodes the sprites from it);
  # the fonts are converted by tools/web_build.sh.
  set(page_data ${CMAKE_SOURCE_DIR}/data)
  # emmalloc: a smaller allocator than the default, and as quick for the game's allocations.
  target_link_options(studyroom_page PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
    -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,ccall] -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    "SHELL:--preload-file ${page_data}@/data"
    "SHELL:--exclude-file *.ttf" "SHELL:--exclude-file *.otf")
  file(GLOB_RECURSE page_data_files CONFIGURE_DEPENDS ${page_data}/*.json ${page_data}/*.csv
    ${page_data}/*.svg)
  set_property(TARGET studyroom_page APPEND PROPERTY LINK_DEPENDS ${page_data_files})
endif()
