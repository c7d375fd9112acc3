# The demo's two text activity scenes, "Lacunas" and "Escolha": their
# pictures drawn by draw_activities2 and made animations and a palette by
# aseqtool, their fonts made by nfnttool from DejaVu Sans, their texts
# converted from UTF-8 to Mac Roman with CR LF between lines, all packed by
# rsctool into RSC/atividades2.rsc (ids 3400 to 3499, and the ids the
# fill-in-the-blanks activity reads: its tiles 12141 to 12144 and font 1160);
# their scripts go to Scripts/ with the garden's. Included from the demo's
# CMakeLists.txt, whose `tree`, `work` and `texts` it uses.
set(activities2_source ${CMAKE_CURRENT_SOURCE_DIR}/atividades2)
set(activities2_work ${work}/atividades2)
file(MAKE_DIRECTORY ${activities2_work})

find_file(DEMO_TEXT_FACE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

add_executable(draw_activities2 ${activities2_source}/draw_activities2.cpp)
target_link_libraries(draw_activities2 PRIVATE tamsel_png)

set(activities2_pictures lacunas escolha faixa_esquerda faixa_direita)
foreach(kind palavra substantivo verbo adjetivo anterior proxima verificar)
  foreach(i RANGE 2)
    list(APPEND activities2_pictures ${kind}_${i})
  endforeach()
endforeach()
list(TRANSFORM activities2_pictures PREPEND ${activities2_work}/ OUTPUT_VARIABLE activities2_pngs)
list(TRANSFORM activities2_pngs APPEND .png)
add_custom_command(
  OUTPUT ${activities2_pngs}
  COMMAND draw_activities2 ${activities2_work}
  DEPENDS draw_activities2
  COMMENT "Drawing the text activity scenes' pictures"
  VERBATIM)

set(activities2_resources ${activities2_work}/atividades2.rrgb)
add_custom_command(
  OUTPUT ${activities2_work}/atividades2.rrgb
  COMMAND aseqtool palette ${activities2_work}/lacunas.png ${activities2_work}/atividades2.rrgb
  DEPENDS aseqtool ${activities2_work}/lacunas.png
  VERBATIM)
foreach(scene lacunas escolha)
  add_custom_command(
    OUTPUT ${activities2_work}/${scene}.aseq
    COMMAND aseqtool picture ${activities2_work}/${scene}.png ${activities2_work}/${scene}.aseq
    DEPENDS aseqtool ${activities2_work}/${scene}.png
    VERBATIM)
  list(APPEND activities2_resources ${activities2_work}/${scene}.aseq)
endforeach()
foreach(animation palavra substantivo verbo adjetivo anterior proxima verificar faixa_esquerda faixa_direita)
  configure_file(${activities2_source}/${animation}.manifest ${activities2_work}/${animation}.manifest COPYONLY)
  add_custom_command(
    OUTPUT ${activities2_work}/${animation}.aseq
    COMMAND aseqtool build ${activities2_work}/${animation}.manifest ${activities2_work}/${animation}.aseq
    DEPENDS aseqtool ${activities2_work}/${animation}.manifest ${activities2_pngs}
    VERBATIM)
  list(APPEND activities2_resources ${activities2_work}/${animation}.aseq)
endforeach()
demo_fonts(${activities2_work} activities2_resources palavras:${DEMO_TEXT_FACE}:15 titulo:${DEMO_TITLE_FACE}:26
           texto:${DEMO_TEXT_FACE}:17 escolhas:${DEMO_TITLE_FACE}:24)
# TEXT resources: Mac Roman, lines joined by CR LF, no line end after the last.
foreach(text banco historia respostas escolha parabens tente instrucao_lacunas instrucao_escolha)
  add_custom_command(
    OUTPUT ${activities2_work}/${text}.txt
    COMMAND sh -c "tr -d '\\r' < \"$0\" | ${ICONV} -f UTF-8 -t MACINTOSH | awk 'NR > 1 { printf \"\\r\\n\" } { printf \"%s\", $0 }' > \"$1\""
            ${activities2_source}/textos/${text}.txt ${activities2_work}/${text}.txt
    DEPENDS ${activities2_source}/textos/${text}.txt
    VERBATIM)
  list(APPEND activities2_resources ${activities2_work}/${text}.txt)
endforeach()

configure_file(${activities2_source}/atividades2.manifest ${activities2_work}/atividades2.manifest COPYONLY)
add_custom_command(
  OUTPUT ${tree}/RSC/atividades2.rsc
  COMMAND rsctool build ${activities2_work}/atividades2.manifest ${tree}/RSC/atividades2.rsc
  DEPENDS rsctool ${activities2_work}/atividades2.manifest ${activities2_resources}
  COMMENT "Packing the text activity scenes' resource file"
  VERBATIM)
list(APPEND texts ${tree}/RSC/atividades2.rsc)

foreach(script lacunas escolha)
  demo_text(${activities2_source}/${script}.mps ${tree}/Scripts/${script}.mps)
endforeach()
