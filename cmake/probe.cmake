# The script driver's own test program: the game's program with the probe components of
# tests/probe in place of the game's, on the probe scene of tests/data. Its driver scripts in
# tests/probe_scripts run as tests, like the game's scripts in tests/scripts.
if(NOT STUDYROOM_TESTS OR STUDYROOM_LIBS_ONLY)
  return()
endif()

add_executable(studyroom_probe
  ${CMAKE_SOURCE_DIR}/tests/probe/probe_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/probe/probe_components.cpp
  ${CMAKE_SOURCE_DIR}/app/options.cpp)
target_link_libraries(studyroom_probe PRIVATE studyroom_driver studyroom_game studyroom_platform)
target_compile_definitions(studyroom_probe PRIVATE
  STUDYROOM_PROBE_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")

file(GLOB PROBE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/probe_scripts/*.txt)
foreach(script ${PROBE_SCRIPTS})
  get_filename_component(sname ${script} NAME_WE)
  add_test(NAME probe_script.${sname}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/run_script_test.sh $<TARGET_FILE:studyroom_probe> ${script})
endforeach()

# The flags are the programs' own (app/options.cpp is built into each executable), so their unit
# tests are a program of their own too.
find_package(GTest REQUIRED)
add_executable(studyroom_options_tests
  ${CMAKE_SOURCE_DIR}/tests/probe/options_test.cpp
  ${CMAKE_SOURCE_DIR}/app/options.cpp)
target_link_libraries(studyroom_options_tests PRIVATE studyroom_driver GTest::gtest GTest::gtest_main)
gtest_discover_tests(studyroom_options_tests DISCOVERY_TIMEOUT 60)
