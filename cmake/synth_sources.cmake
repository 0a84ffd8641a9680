# The sound synthesiser, its recipes' reader and the sound bank (no SDL, no audio device).
set(STUDYROOM_SYNTH_SOURCES
    ${CMAKE_SOURCE_DIR}/platform/synth/synth.cpp
    ${CMAKE_SOURCE_DIR}/platform/synth/music.cpp
    ${CMAKE_SOURCE_DIR}/platform/synth/sound_bank.cpp
)

# Reads data/sounds and data/music next to the test's own source file.
set(STUDYROOM_SYNTH_TEST_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/synth_test.cpp
)
