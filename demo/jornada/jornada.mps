; Jornada: who plays, and how far the player's journey has come. First the
; players who played on this computer are in a list (the player index);
; typing a new name and Enter adds that player, Enter on a name chooses it.
; Then the map shows the three activities with the level each is at and a
; star on those visited, and the tokens earned; keys 1, 2 and 3 open them,
; and coming back from one raises its level, earns its token and saves the
; player's progress, which the next run finds. Esc goes back to the garden.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3200 3200
; Colours of the map's palette: 20 white, 21 yellow, 22 and 23 the list's
; ground and highlight, 24 red for typed letters.
titulo=RText Jornada 21 320 36 1
set titulo font 3201
; The ledger's tables live for the whole run: described the first time only.
painel=RLedger
get painel level 2 conhecida
if conhecida=0
call descrever
get painel filename arquivo
if arquivo=0
call perguntar
else
call continuar
teclas=REvent
set teclas keyPressed ontecla
set teclas spaceBar onespaco
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

; The journey's map: the house (location 10) with a way to each activity's
; place and back; a token to earn at each place.
procedure descrever
[
  ActivityInfo 1 jardim 0 0 0 1 Volta
  ActivityInfo 2 ponte 1 3 0 1 Ponte
  ActivityInfo 3 notacao 1 3 0 1 Notacao
  ActivityInfo 4 ligar 1 3 0 1 Ligar
  MapState 10 1 1 0 0 1 11 1 2 12 1 3 13 1
  MapState 11 2 1 1 0 1 10 1
  MapState 12 3 1 2 0 1 10 1
  MapState 13 4 1 3 0 1 10 1
  SetTokenInfo 1 0 1 3
]

; Who plays: the index's players, and room to type a new one.
procedure perguntar
[
  modo=escolha
  quem=WorldPort
  lista=RSelList 170 100 300 200
  set lista textFontID 3200
  set lista visibleLines 8
  set lista showScoreAndRank 0
  set lista listBackgroundColor 22
  set lista highlightedBackgroundColor 23
  set lista normalTextColor 20
  set lista selectedTextColor 21
  set lista matchedTextColor 24
  get quem count resta
  play quem head
  for resta
  [
    get quem player nome
    play lista addListEntry nome 0 0
    play quem forward 1
    resta=resta-1
  ]
  pergunta=RText "Quem joga? Digite um nome novo ou escolha um." 20 320 330 1
  set pergunta font 3200
]

; A player was chosen earlier in this run; back from an activity, it counts.
procedure continuar
[
  get painel location aqui
  if aqui>10
  call voltar
  call mostrar
]

; Back from an activity: its level goes up, its place is visited, its token
; earned; the player walks home and the progress is saved.
procedure voltar
[
  get painel level nivel
  nivel=nivel+1
  set painel level nivel
  play painel addAttempt 1 1
  get painel locationVisited visto
  play painel rewardToken
  play painel exit 1
  play painel saveData
  say "Progresso salvo."
]

procedure ontecla
[
  get teclas key tecla
  if modo=escolha
  call digitar
  else
  call abrir
]

procedure onespaco
[
  if modo=escolha
  play lista addChar " "
]

procedure digitar
[
  if tecla=Backspace
  play lista deleteChar
  if tecla=Up
  play lista moveHighlightUp
  if tecla=Down
  play lista moveHighlightDown
  if tecla=Enter
  call escolher
  if ~tecla=1
  play lista addChar tecla
]

; A new name joins the index, which is saved at once; then the player's
; journey starts from what their progress file holds.
procedure escolher
[
  get lista currentEntry nome
  if ~nome>0
  [
    get lista entryIsNew novo
    if novo=1
    [
      play quem add nome
      play quem save
      say "Novo jogador:" nome
    ]
    else
    [
      play quem select nome
      say "Jogador:" nome
    ]
    get quem filename arquivo
    lista=
    pergunta=
    painel=RLedger arquivo nome 0
    play painel loadData
    call mostrar
  ]
]

; The map with each activity's level, a star on each place visited, and the tokens earned.
procedure mostrar
[
  modo=menu
  get painel playerName nome
  jogador="Jogador: "+nome
  quemjoga=RText jogador 21 320 70 1
  set quemjoga font 3200
  get painel level 2 n2
  get painel level 3 n3
  get painel level 4 n4
  get painel locationVisited 11 v2
  get painel locationVisited 12 v3
  get painel locationVisited 13 v4
  get painel totalRewardTokens fichas
  ponte=RText "1 Ponte" 20 120 268 1
  set ponte font 3200
  nivel2="nível "+n2
  ponte2=RText nivel2 20 120 290 1
  set ponte2 font 3200
  notacao=RText "2 Notação" 20 320 250 1
  set notacao font 3200
  nivel3="nível "+n3
  notacao2=RText nivel3 20 320 272 1
  set notacao2 font 3200
  ligar=RText "3 Ligar" 20 520 268 1
  set ligar font 3200
  nivel4="nível "+n4
  ligar2=RText nivel4 20 520 290 1
  set ligar2 font 3200
  if v2=1
  [
    estrela2=ZQAnimation 0 0 3201
    set estrela2 x 172
    set estrela2 y 140
  ]
  if v3=1
  [
    estrela3=ZQAnimation 0 0 3201
    set estrela3 x 376
    set estrela3 y 112
  ]
  if v4=1
  [
    estrela4=ZQAnimation 0 0 3201
    set estrela4 x 572
    set estrela4 y 150
  ]
  total="Fichas: "+fichas+" de 3"
  ganhas=RText total 21 560 36 1
  set ganhas font 3200
  dica=RText "1, 2 e 3 abrem as atividades. Esc volta ao jardim." 20 320 468 1
  set dica font 3200
  say nome "níveis" n2 n3 n4 "visitadas" v2 v3 v4 "fichas" fichas
]

; Along the way to an activity, which comes back here when it ends.
procedure abrir
[
  if tecla=1
  [
    play painel exit 1
    call ponte.mps
  ]
  if tecla=2
  [
    play painel exit 2
    call notacao.mps
  ]
  if tecla=3
  [
    play painel exit 3
    call ligar.mps
  ]
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
