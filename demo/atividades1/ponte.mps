; Ponte: the player lays three moments of Brazil's history on the places of
; a bridge, over the years they happened; "Abolição" is one plank too many.
; Esc goes back to the garden.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3300 3300
; Colours of the activities' palette: 70 white, 71 dark ink.
titulo=RText Ponte 70 320 24 1
set titulo font 3301
instrucao=RText "Arraste cada acontecimento para cima do seu ano." 71 320 58 1
set instrucao font 3300
; The answers name the places from the last (1889) to the first (1500).
ponte=Bridge 3310 3312 3300 "@República@ @Independência@ @Descobrimento@"
set ponte locations 3311
play ponte addDistractors "@Independência@ @Abolição@ @República@ @Descobrimento@" 4
play ponte addDates "@1889@ @1822@ @1500@" 3
set ponte completedProblem onpronta
set ponte incompletedProblem onerrada
teclas=REvent
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure onpronta
[
  say "A ponte está pronta!"
]

procedure onerrada
[
  say "Ainda não: as tábuas erradas voltaram."
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
