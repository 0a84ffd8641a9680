# Mutated copies of the game's scenes fed to the scene loader (tests/fuzz/scene_fuzz.cpp).
# A bounded run is a test; STUDYROOM_FUZZ_ITERATIONS makes it longer.
if(NOT STUDYROOM_TESTS OR STUDYROOM_LIBS_ONLY)
  return()
endif()

add_executable(studyroom_scene_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz/scene_fuzz.cpp)
target_link_libraries(studyroom_scene_fuzz PRIVATE studyroom_game studyroom_platform)
add_test(NAME fuzz.scene COMMAND studyroom_scene_fuzz)
# A hang is a failure, not a stuck pipeline.
set_tests_properties(fuzz.scene PROPERTIES TIMEOUT 300)

# The same for the story, tutorial and stage tables and the services file (tests/fuzz/table_fuzz.cpp).
add_executable(studyroom_table_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz/table_fuzz.cpp)
target_link_libraries(studyroom_table_fuzz PRIVATE studyroom_game)
add_test(NAME fuzz.tables COMMAND studyroom_table_fuzz)
set_tests_properties(fuzz.tables PROPERTIES TIMEOUT 300)
