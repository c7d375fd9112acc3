# The demo's journey scene, the game's first (demo/startup.mps): the map and
# the star token drawn by draw_journey and made pictures and a palette by
# aseqtool, its fonts made by nfnttool from DejaVu Sans, all packed by
# rsctool into RSC/jornada.rsc (ids 3200 to 3299). Included from the demo's
# CMakeLists.txt, whose `tree`, `work` and `texts` it uses.
set(journey_source ${CMAKE_CURRENT_SOURCE_DIR}/jornada)
set(journey_work ${work}/jornada)
file(MAKE_DIRECTORY ${journey_work})

find_file(DEMO_LABEL_FACE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

add_executable(draw_journey ${journey_source}/draw_journey.cpp)
target_link_libraries(draw_journey PRIVATE tamsel_png)
add_custom_command(
  OUTPUT ${journey_work}/mapa.png ${journey_work}/ficha.png
  COMMAND draw_journey ${journey_work}
  DEPENDS draw_journey
  COMMENT "Drawing the journey scene's pictures"
  VERBATIM)
add_custom_command(
  OUTPUT ${journey_work}/mapa.aseq ${journey_work}/mapa.rrgb ${journey_work}/ficha.aseq
  COMMAND aseqtool picture ${journey_work}/mapa.png ${journey_work}/mapa.aseq
  COMMAND aseqtool palette ${journey_work}/mapa.png ${journey_work}/mapa.rrgb
  COMMAND aseqtool picture --transparent 0 ${journey_work}/ficha.png ${journey_work}/ficha.aseq
  DEPENDS aseqtool ${journey_work}/mapa.png ${journey_work}/ficha.png
  VERBATIM)
set(journey_resources ${journey_work}/mapa.aseq ${journey_work}/mapa.rrgb ${journey_work}/ficha.aseq)
demo_fonts(${journey_work} journey_resources text:${DEMO_LABEL_FACE}:16 title:${DEMO_TITLE_FACE}:26)

configure_file(${journey_source}/jornada.manifest ${journey_work}/jornada.manifest COPYONLY)
add_custom_command(
  OUTPUT ${tree}/RSC/jornada.rsc
  COMMAND rsctool build ${journey_work}/jornada.manifest ${tree}/RSC/jornada.rsc
  DEPENDS rsctool ${journey_work}/jornada.manifest ${journey_resources}
  COMMENT "Packing the journey scene's resource file"
  VERBATIM)
list(APPEND texts ${tree}/RSC/jornada.rsc)

