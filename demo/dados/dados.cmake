# The demo's data scenes, the fractions quiz and the players' score list
# that the garden's keys 6 and 7 open: the board picture drawn by draw_board
# and made a picture and a palette by aseqtool, their fonts made by nfnttool
# from DejaVu Sans, all packed by rsctool into RSC/dados.rsc (ids 3100 to
# 3199); their scripts and the quiz's dataset file go to Scripts/. Included
# from the demo's CMakeLists.txt, whose `tree`, `work` and `texts` it uses.
set(data_source ${CMAKE_CURRENT_SOURCE_DIR}/dados)
set(data_work ${work}/dados)
file(MAKE_DIRECTORY ${data_work})

find_file(DEMO_LABEL_FACE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

add_executable(draw_board ${data_source}/draw_board.cpp)
target_link_libraries(draw_board PRIVATE tamsel_png)
add_custom_command(
  OUTPUT ${data_work}/quadro.png
  COMMAND draw_board ${data_work}
  DEPENDS draw_board
  COMMENT "Drawing the data scenes' board"
  VERBATIM)
add_custom_command(
  OUTPUT ${data_work}/quadro.aseq ${data_work}/quadro.rrgb
  COMMAND aseqtool picture ${data_work}/quadro.png ${data_work}/quadro.aseq
  COMMAND aseqtool palette ${data_work}/quadro.png ${data_work}/quadro.rrgb
  DEPENDS aseqtool ${data_work}/quadro.png
  VERBATIM)
set(data_resources ${data_work}/quadro.aseq ${data_work}/quadro.rrgb)
demo_fonts(${data_work} data_resources text:${DEMO_LABEL_FACE}:16 title:${DEMO_TITLE_FACE}:26
           whole:${DEMO_LABEL_FACE}:30 fraction:${DEMO_LABEL_FACE}:18)

configure_file(${data_source}/dados.manifest ${data_work}/dados.manifest COPYONLY)
add_custom_command(
  OUTPUT ${tree}/RSC/dados.rsc
  COMMAND rsctool build ${data_work}/dados.manifest ${tree}/RSC/dados.rsc
  DEPENDS rsctool ${data_work}/dados.manifest ${data_resources}
  COMMENT "Packing the data scenes' resource file"
  VERBATIM)
list(APPEND texts ${tree}/RSC/dados.rsc)

foreach(file quiz.mps jogadores.mps quiz.txt)
  demo_text(${data_source}/${file} ${tree}/Scripts/${file})
endforeach()
