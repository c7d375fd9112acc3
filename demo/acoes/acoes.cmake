# The guide's greeting in the garden: the whole guide walking in and
# pointing, composed by compose_guide from the pictures of its parts and made
# animations by aseqtool, and a chime, packed by rsctool into RSC/acoes.rsc
# (ids 3000 to 3099). Included from the demo's CMakeLists.txt, whose `tree`,
# `work`, `guide_pictures` and `texts` it uses.
set(greeting_source ${CMAKE_CURRENT_SOURCE_DIR}/acoes)
set(greeting_work ${work}/acoes)
file(MAKE_DIRECTORY ${greeting_work})

add_executable(compose_guide ${greeting_source}/compose_guide.cpp)
target_link_libraries(compose_guide PRIVATE tamsel_png tamsel_smk_writer)

add_custom_command(
  OUTPUT ${greeting_work}/guide_walking.png ${greeting_work}/guide_pointing.png ${greeting_work}/chime.wav
  COMMAND compose_guide ${work} ${greeting_work}
  DEPENDS compose_guide ${guide_pictures}
  COMMENT "Composing the guide's greeting"
  VERBATIM)
set(greeting_resources ${greeting_work}/chime.wav)
foreach(animation walk point)
  configure_file(${greeting_source}/${animation}.manifest ${greeting_work}/${animation}.manifest COPYONLY)
  add_custom_command(
    OUTPUT ${greeting_work}/${animation}.aseq
    COMMAND aseqtool build ${greeting_work}/${animation}.manifest ${greeting_work}/${animation}.aseq
    DEPENDS aseqtool ${greeting_work}/${animation}.manifest ${greeting_work}/guide_walking.png
            ${greeting_work}/guide_pointing.png
    VERBATIM)
  list(APPEND greeting_resources ${greeting_work}/${animation}.aseq)
endforeach()

configure_file(${greeting_source}/acoes.manifest ${greeting_work}/acoes.manifest COPYONLY)
add_custom_command(
  OUTPUT ${tree}/RSC/acoes.rsc
  COMMAND rsctool build ${greeting_work}/acoes.manifest ${tree}/RSC/acoes.rsc
  DEPENDS rsctool ${greeting_work}/acoes.manifest ${greeting_resources}
  COMMENT "Packing the guide's greeting"
  VERBATIM)
list(APPEND texts ${tree}/RSC/acoes.rsc)
