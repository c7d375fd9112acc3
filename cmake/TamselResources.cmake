# Compiling Windows resource scripts (.rc) into .res images with windres.
find_program(WINDRES NAMES x86_64-w64-mingw32-windres windres REQUIRED)

# tamsel_compile_resources(OUTPUT file.res SOURCE file.rc [INCLUDES dirs...] [DEPENDS files...])
# Compiles SOURCE with the C preprocessor (RC_INVOKED defined, as resource
# compilers do) into OUTPUT when it or a dependency changes.
function(tamsel_compile_resources)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE" "INCLUDES;DEPENDS" ${ARGN})
  set(include_args "")
  foreach(folder ${ARG_INCLUDES})
    list(APPEND include_args -I ${folder})
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-E --preprocessor-arg=-xc
            --preprocessor-arg=-DRC_INVOKED ${include_args} -i ${ARG_SOURCE} -O res -o ${ARG_OUTPUT}
    DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS}
    COMMENT "Compiling resources ${ARG_SOURCE}"
    VERBATIM)
endfunction()
