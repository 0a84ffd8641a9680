# Recorded days: the program that records test days, the fuzz test of the replay reader, and
# the check that the days this build records play back alike in it (tools/replay_cross_test.sh
# does the same against the other builds).
if(NOT STUDYROOM_TESTS OR STUDYROOM_LIBS_ONLY)
  return()
endif()

add_executable(studyroom_replay_days ${CMAKE_SOURCE_DIR}/tests/replay_days/replay_days.cpp)
target_link_libraries(studyroom_replay_days PRIVATE studyroom_driver)

add_executable(studyroom_replay_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_fuzz.cpp)
target_link_libraries(studyroom_replay_fuzz PRIVATE studyroom_driver)
add_test(NAME fuzz.replay COMMAND studyroom_replay_fuzz)
set_tests_properties(fuzz.replay PROPERTIES TIMEOUT 300)

add_test(NAME replay.days_play_back
  COMMAND ${CMAKE_SOURCE_DIR}/tools/replay_cross_test.sh $<TARGET_FILE:studyroom_replay_days>
    $<TARGET_FILE:studyroom>)
set_tests_properties(replay.days_play_back PROPERTIES TIMEOUT 600)

add_test(NAME replay.program_flags
  COMMAND ${CMAKE_SOURCE_DIR}/tests/replay_cli.sh $<TARGET_FILE:studyroom>)

add_test(NAME replay.version_follows_the_rules
  COMMAND ${CMAKE_SOURCE_DIR}/tests/game_version_test.sh ${CMAKE_SOURCE_DIR} ${RULES_FOLDERS_LISTED})
