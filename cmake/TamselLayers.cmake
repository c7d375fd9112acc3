# The layer rules' two hooks into the build: the forced header that keeps
# engine and game code off the C library's files, clock, randomness and exit,
# and the list of every target's sources and linked libraries, which the
# boundary test (tests/layers) checks against the table of layers.

# Forces engine/platform/forbidden_calls.h into every C++ source of the targets
# that the calling folder declares after the call. host/ never calls it: the
# calls that this header forbids are what host/ is for.
function(tamsel_forbid_host_calls)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/engine/platform/forbidden_calls.h>")
endfunction()

function(_tamsel_targets_of_folder folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _tamsel_targets_of_folder(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes FILE: for each target a line "target NAME", then one line per source
# ("source PATH", relative to the source tree; "objects TARGET" for the object
# files of another target) and per directly linked library ("link NAME").
function(tamsel_write_target_links file)
  _tamsel_targets_of_folder(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    string(APPEND text "target ${target}\n")
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        string(APPEND text "objects ${CMAKE_MATCH_1}\n")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
      file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
      string(APPEND text "source ${source}\n")
    endforeach()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      foreach(link IN LISTS links)
        string(APPEND text "link ${link}\n")
      endforeach()
    endif()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
