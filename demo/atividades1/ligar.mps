; Ligar: the player connects three countries with their capitals, a click on
; a country and one on a capital for each line (the same pair again, or a
; double click on the line, takes it away), and asks "Verificar" (or Return)
; whether they are right. Esc goes back to the map.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3302 3300
; Colours of the activities' palette: 71 dark ink.
titulo=RText Ligar 71 320 40 1
set titulo font 3301
instrucao=RText "Clique num país e depois na sua capital." 71 320 90 1
set instrucao font 3300
; Rows of three, 60 pixels high; answers pair the rows from 0: Brasil with
; Brasília, Portugal with Lisboa, Argentina with Buenos Aires.
ligar=KVTMatch 60 140 260 320 380 140 580 320 3 3300 71
set ligar connection 3330
set ligar correctConnection 3331
play ligar leftEntries "3 Brasil Portugal Argentina"
play ligar rightEntries "3 Lisboa Buenos@Aires Brasília"
play ligar answers "3 0 2 1 0 2 1"
set ligar lineCreated onlinha
set ligar lineDeleted onsemlinha
; The button's word lies above the button.
botao=RAnimation 250 380 3340
rotulo=RText Verificar 71 320 400 1
set rotulo font 3300
get botao z fundo
set rotulo z fundo+1
verificar=RHotSpot 250 380 390 420 20
set verificar mouseDown onverificar
resolvida=0
teclas=REvent
set teclas keyPressed ontecla
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure onlinha
[
  say "Ligação feita."
]

procedure onsemlinha
[
  say "Ligação desfeita."
]

; Return checks the lines as the button does.
procedure ontecla
[
  get teclas key tecla
  if tecla=Enter
  call onverificar
]

; What the check found shows between the columns and the button, and is
; said as well.
procedure onverificar
[
  play ligar checkAnswers
  resultado=RESULT
  say "checkAnswers:" resultado
  if resultado=1
  achado="Muito bem! Cada país está com a sua capital."
  if resultado=2
  achado="Certo até aqui, mas faltam ligações."
  if resultado=0
  achado="Há uma ligação errada."
  say achado
  resultadotexto=RText achado 71 320 356 1
  set resultadotexto font 3300
  certo=(resultado=1)
  call terminar
]

; The guide says how it went and the text shows it.
procedure terminar
[
  if certo=1
  [
    PlaySFX 3501 0
    resposta=RTextID 3430 71 60 430 520 26 0
  ]
  else
  [
    PlaySFX 3502 0
    resposta=RTextID 3431 71 60 430 520 26 0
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
