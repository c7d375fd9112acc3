; Ponte: the player lays three moments of Brazil's history on the places of
; a bridge, over the years they happened; "Abolição" is one plank too many.
; Esc goes back to the map.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3300 3300
; Colours of the activities' palette: 70 the title's blue, 71 dark ink.
titulo=RText Ponte 70 320 24 1
set titulo font 3301
instrucao=RText "Arraste cada acontecimento para cima do seu ano." 71 320 58 1
set instrucao font 3300
; The answers name the places from the last (1889) to the first (1500).
ponte=Bridge 3310 3312 3300 "@República@ @Independência@ @Descobrimento@"
set ponte locations 3311
play ponte addDistractors "@Independência@ @Abolição@ @República@ @Descobrimento@" 4
play ponte addDates "@1889@ @1822@ @1500@" 3
set ponte plankLaid ontabua
set ponte filledSlot onlugar
set ponte completedProblem onpronta
set ponte incompletedProblem onerrada
resolvida=0
teclas=REvent
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure ontabua
[
  say "Tábua colocada."
]

; A place checked right: RESULT is its number, from 0.
procedure onlugar
[
  say "filledSlot" RESULT
]

procedure onpronta
[
  say "A ponte está pronta!"
  certo=1
  call terminar
]

procedure onerrada
[
  say "Ainda não: as tábuas erradas voltaram."
  certo=0
  call terminar
]

; The guide says how it went and the text shows it.
procedure terminar
[
  if certo=1
  [
    PlaySFX 3501 0
    resposta=RTextID 3430 71 60 444 520 26 0
  ]
  else
  [
    PlaySFX 3502 0
    resposta=RTextID 3431 71 60 444 520 26 0
  ]
  set resposta font 3300
  get resposta text frase
  say frase
  call contar
]

; When the map opened the activity, each attempt up to the first right one
; counts: the place is marked visited (reading it marks it), the first right
; answer earns its token, and the player's progress is saved.
procedure contar
[
  painel=RLedger
  get painel location aqui
  if aqui>10
  [
    if resolvida=0
    [
      play painel addAttempt 1 certo
      get painel locationVisited visto
      if certo=1
      play painel rewardToken
      play painel saveData
      say "Progresso salvo."
    ]
  ]
  if certo=1
  resolvida=1
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
