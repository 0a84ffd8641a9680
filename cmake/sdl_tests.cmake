# The desktop window's own checks, for the top-level CMakeLists.txt to include after its tests:
# the window under a virtual X server (skipped, exit 77, where xvfb-run is missing).
if(STUDYROOM_WITH_SDL AND STUDYROOM_TESTS AND TARGET studyroom)
  add_test(NAME window.smoke
    COMMAND ${CMAKE_SOURCE_DIR}/tests/window_smoke.sh $<TARGET_FILE:studyroom> ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
# The headless program without the window's libraries, and its screenshots through the module.
if(STUDYROOM_WITH_SDL AND STUDYROOM_TESTS AND TARGET studyroom)
  add_test(NAME headless.no_window_libraries
    COMMAND ${CMAKE_SOURCE_DIR}/tests/headless_program.sh $<TARGET_FILE:studyroom>)
endif()
# A day recorded in the window plays back headless to the same outcome.
if(STUDYROOM_WITH_SDL AND STUDYROOM_TESTS AND TARGET studyroom)
  add_test(NAME window.replay
    COMMAND ${CMAKE_SOURCE_DIR}/tests/window_replay.sh $<TARGET_FILE:studyroom> ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.replay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
# A verified day of the online board played back in the window, and the board after it.
if(STUDYROOM_WITH_SDL AND STUDYROOM_TESTS AND TARGET studyroom AND TARGET studyroom-server)
  add_test(NAME window.watch
    COMMAND ${CMAKE_SOURCE_DIR}/tests/window_watch.sh $<TARGET_FILE:studyroom> ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.watch PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
