# studyroom-server, the online game service: HTTP through Debian's cpp-httplib, SQLite or
# PostgreSQL (libpq), SHA-256 from OpenSSL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)

file(GLOB SERVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
list(REMOVE_ITEM SERVER_SOURCES ${CMAKE_SOURCE_DIR}/server/main.cpp)
add_library(studyroom_server_lib STATIC ${SERVER_SOURCES})
target_include_directories(studyroom_server_lib PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(studyroom_server_lib PUBLIC studyroom_game studyroom_rules PkgConfig::HTTPLIB
  PkgConfig::LIBPQ SQLite::SQLite3 OpenSSL::Crypto Threads::Threads studyroom_driver)

add_executable(studyroom-server ${CMAKE_SOURCE_DIR}/server/main.cpp)
target_link_libraries(studyroom-server PRIVATE studyroom_server_lib)

if(STUDYROOM_TESTS)
  file(GLOB SERVER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/server/*.cpp)
  add_executable(studyroom_server_tests ${SERVER_TEST_SOURCES})
  target_link_libraries(studyroom_server_tests PRIVATE studyroom_server_lib GTest::gtest
    GTest::gtest_main)
  target_compile_definitions(studyroom_server_tests PRIVATE
    STUDYROOM_SERVER_BINARY="$<TARGET_FILE:studyroom-server>")
  add_dependencies(studyroom_server_tests studyroom-server)
  # Two runs, so each store's tests share one program (and the PostgreSQL run one throwaway
  # cluster) and the two run side by side.
  add_test(NAME server.sqlite COMMAND studyroom_server_tests "--gtest_filter=*/sqlite:Site*")
  add_test(NAME server.postgresql COMMAND studyroom_server_tests "--gtest_filter=*/postgresql:StoreOutage.*")
endif()

if(STUDYROOM_BENCH)
  # On demand, never in CI: bench/service/service_bench (see its opening comment).
  add_executable(service_bench ${CMAKE_SOURCE_DIR}/bench/service/service_bench.cpp)
  target_link_libraries(service_bench PRIVATE studyroom_server_lib)
  target_compile_definitions(service_bench PRIVATE
    STUDYROOM_SERVER_BINARY="$<TARGET_FILE:studyroom-server>")
  add_dependencies(service_bench studyroom-server)
endif()
