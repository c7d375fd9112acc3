# The demo's three activity scenes, "Ponte", "Notação" and "Ligar": their
# pictures drawn by draw_activities and made animations and a palette by
# aseqtool, their fonts made by nfnttool from DejaVu Sans, all packed by
# rsctool into RSC/atividades1.rsc (ids 3300 to 3399); their scripts and the
# board sum's dataset file go to Scripts/. Included from the demo's
# CMakeLists.txt, whose `tree`, `work` and `texts` it uses.
set(activities_source ${CMAKE_CURRENT_SOURCE_DIR}/atividades1)
set(activities_work ${work}/atividades1)
file(MAKE_DIRECTORY ${activities_work})

find_file(DEMO_LABEL_FACE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

add_executable(draw_activities ${activities_source}/draw_activities.cpp)
target_link_libraries(draw_activities PRIVATE tamsel_png)

set(activity_pictures ponte plank date_sign mark notacao bracket ligar check)
foreach(i RANGE 4)
  list(APPEND activity_pictures link_${i} right_${i})
endforeach()
list(TRANSFORM activity_pictures PREPEND ${activities_work}/ OUTPUT_VARIABLE activity_pngs)
list(TRANSFORM activity_pngs APPEND .png)
add_custom_command(
  OUTPUT ${activity_pngs}
  COMMAND draw_activities ${activities_work}
  DEPENDS draw_activities
  COMMENT "Drawing the activity scenes' pictures"
  VERBATIM)

# Scenes and stills are pictures of one frame; the rest are built from manifests.
set(activity_resources ${activities_work}/atividades.rrgb)
add_custom_command(
  OUTPUT ${activities_work}/atividades.rrgb
  COMMAND aseqtool palette ${activities_work}/ponte.png ${activities_work}/atividades.rrgb
  DEPENDS aseqtool ${activities_work}/ponte.png
  VERBATIM)
foreach(scene ponte notacao ligar)
  add_custom_command(
    OUTPUT ${activities_work}/${scene}.aseq
    COMMAND aseqtool picture ${activities_work}/${scene}.png ${activities_work}/${scene}.aseq
    DEPENDS aseqtool ${activities_work}/${scene}.png
    VERBATIM)
  list(APPEND activity_resources ${activities_work}/${scene}.aseq)
endforeach()
foreach(still bracket check)
  add_custom_command(
    OUTPUT ${activities_work}/${still}.aseq
    COMMAND aseqtool picture --transparent 0 ${activities_work}/${still}.png ${activities_work}/${still}.aseq
    DEPENDS aseqtool ${activities_work}/${still}.png
    VERBATIM)
  list(APPEND activity_resources ${activities_work}/${still}.aseq)
endforeach()
foreach(animation plank start date link right)
  configure_file(${activities_source}/${animation}.manifest ${activities_work}/${animation}.manifest COPYONLY)
  add_custom_command(
    OUTPUT ${activities_work}/${animation}.aseq
    COMMAND aseqtool build ${activities_work}/${animation}.manifest ${activities_work}/${animation}.aseq
    DEPENDS aseqtool ${activities_work}/${animation}.manifest ${activity_pngs}
    VERBATIM)
  list(APPEND activity_resources ${activities_work}/${animation}.aseq)
endforeach()
demo_fonts(${activities_work} activity_resources label:${DEMO_LABEL_FACE}:14 title:${DEMO_TITLE_FACE}:22
           notation:${DEMO_LABEL_FACE}:26 subscript:${DEMO_LABEL_FACE}:16)

configure_file(${activities_source}/atividades1.manifest ${activities_work}/atividades1.manifest COPYONLY)
add_custom_command(
  OUTPUT ${tree}/RSC/atividades1.rsc
  COMMAND rsctool build ${activities_work}/atividades1.manifest ${tree}/RSC/atividades1.rsc
  DEPENDS rsctool ${activities_work}/atividades1.manifest ${activity_resources}
  COMMENT "Packing the activity scenes' resource file"
  VERBATIM)
list(APPEND texts ${tree}/RSC/atividades1.rsc)

foreach(file ponte.mps notacao.mps ligar.mps notacao.txt)
  demo_text(${activities_source}/${file} ${tree}/Scripts/${file})
endforeach()
