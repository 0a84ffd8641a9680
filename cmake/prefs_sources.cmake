# Sources of the preferences store, its SQLite backend, the local game services, the
# game-service identifiers and the save keys. Included by the top-level CMakeLists.txt.

set(STUDYROOM_PREFS_CORE_SOURCES
    ${CMAKE_SOURCE_DIR}/core/memory_storage.cpp
    ${CMAKE_SOURCE_DIR}/core/prefs.cpp
    ${CMAKE_SOURCE_DIR}/core/game_services.cpp
)

# Links SQLite::SQLite3 (find_package(SQLite3)).
set(STUDYROOM_SQLITE_SOURCES
    ${CMAKE_SOURCE_DIR}/platform/sqlite/sqlite_storage.cpp
    ${CMAKE_SOURCE_DIR}/platform/sqlite/data_dir.cpp
)

# Needs nlohmann-json (find_package(nlohmann_json), target nlohmann_json::nlohmann_json).
set(STUDYROOM_CHALLENGES_IDS_SOURCES
    ${CMAKE_SOURCE_DIR}/challenges/gpgs_ids.cpp
)

set(STUDYROOM_SAVE_SOURCES
    ${CMAKE_SOURCE_DIR}/save/keys.cpp
)

# GoogleTest; they need all of the above, core/log.cpp and a POSIX system (one test forks).
# gpgs_ids_test reads STUDYROOM_SOURCE_DATA_DIR/game-services.json.
set(STUDYROOM_PREFS_TEST_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/prefs_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/sqlite_storage_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/game_services_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpgs_ids_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/save_keys_test.cpp
)

