# Writes the header that names this build's rules: one hash over the path and the contents of
# every file under the folders that decide a game day. Run at build time (cmake -P) with
# ROOT (the source tree), FOLDERS (those folders, comma-separated: the top-level CMakeLists.txt's
# RULES_FOLDERS, whose files the build watches) and OUT (the header); the header is rewritten
# only when the hash moves, so an unchanged tree rebuilds nothing.
string(REPLACE "," ";" folders "${FOLDERS}")
if(NOT folders)
  message(FATAL_ERROR "game_version.cmake: no FOLDERS given")
endif()
set(listing "")
foreach(folder ${folders})
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*)
  list(SORT files)
  foreach(f ${files})
    file(SHA256 ${ROOT}/${f} h)
    string(APPEND listing "${f} ${h}\n")
  endforeach()
endforeach()
string(SHA256 all "${listing}")
string(SUBSTRING ${all} 0 16 version)
set(text "#pragma once\n// Made by cmake/game_version.cmake: do not edit.\ninline constexpr const char* kGameVersion = \"${version}\";\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
