; Lacunas: the player drags the words of the bank at the top into the blanks
; of a short story about a cat, each word onto a blank of its colour (nouns
; blue, verbs green, adjectives orange); "late" is one word too many. Every
; text of the scene is a TEXT resource. Esc goes back to the map.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3400 3400
; Colours of the scene's palette: 41 the title, 42 ink, 43 right, 44 wrong.
titulo=RText Lacunas 41 320 102 1
set titulo font 3400
instrucao=RTextID 3432 42 60 440 520 26 0
set instrucao font 3401
; The bank in the box at the top, the story on the page's lines from y 130,
; lines 26 pixels apart and the third and fifth 12 lower still.
lacunas=Paragraph 3420 170 26 306 3421 60 130 520 3422 12
set lacunas placedBlock oncolocada
set lacunas returnedBlock ondevolvida
set lacunas filledSlot onlacuna
set lacunas completedProblem onpronta
set lacunas incompletedProblem onerrada
resolvida=0
teclas=REvent
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure oncolocada
[
  say "Palavra colocada."
]

procedure ondevolvida
[
  say "Palavra devolvida."
]

; A blank checked right.
procedure onlacuna
[
  say "filledSlot"
]

procedure onpronta
[
  certo=1
  PlaySFX 3501 0
  resposta=RTextID 3430 43 60 380 520 30 0
  call dizer
]

procedure onerrada
[
  certo=0
  PlaySFX 3502 0
  resposta=RTextID 3431 44 60 380 520 30 0
  call dizer
]

; The answer's text shows below the story, and is said as well; then the
; attempt counts.
procedure dizer
[
  set resposta font 3401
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
