; The demo game's first scene: "Quem vai jogar?", then the journey's map.
; First the players who played on this computer are in a list (the player
; index); typing a new name and Enter adds that player, Enter or a double
; click on a name chooses it. Then the map shows the five activities, each a
; place with its name, the level it is at and a star once played, the tokens
; earned, and the house, which opens the garden. A click on a place, or its
; key 1 to 5, opens the activity, which counts the player's attempt and saves
; their progress when it ends and comes back here. Esc or closing the window
; ends the game.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3200 3200
; Colours of the map's palette: 20 white, 21 yellow, 22 and 23 the list's
; ground and highlight, 24 light red for typed letters. The map's picture
; has dark plaques where the texts stand.
titulo=RText "Quem vai jogar?" 21 320 36 1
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
set teclas chooseESC onsair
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
  ActivityInfo 5 lacunas 1 3 0 1 Lacunas
  ActivityInfo 6 escolha 1 3 0 1 Escolha
  MapState 10 1 1 0 0 1 11 1 2 12 1 3 13 1 4 14 1 5 15 1
  MapState 11 2 1 1 0 1 10 1
  MapState 12 3 1 2 0 1 10 1
  MapState 13 4 1 3 0 1 10 1
  MapState 14 5 1 4 0 1 10 1
  MapState 15 6 1 5 0 1 10 1
  SetTokenInfo 1 0 1 5
]

; Who plays: the index's players, and room to type a new one.
; `modo` is 1 while the list asks who plays, 2 on the map.
procedure perguntar
[
  modo=1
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
  set lista entrySelected onescolhido
  get quem count resta
  play quem head
  for resta
  [
    get quem player nome
    play lista addListEntry nome 0 0
    play quem forward 1
    resta=resta-1
  ]
  pergunta=RText "Digite um nome novo ou escolha um." 20 320 70 1
  set pergunta font 3200
]

; Back on the map in this run: from an activity the player walks home.
procedure continuar
[
  get painel location aqui
  if aqui>10
  play painel exit 1
  call mostrar
]

procedure ontecla
[
  get teclas key tecla
  if modo=1
  call digitar
  if modo=2
  call abrir
]

procedure onespaco
[
  if modo=1
  [
    letra=" "
    call acrescentar
  ]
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
  [
    letra=tecla
    call acrescentar
  ]
]

; A letter joins the name typed only while the name fits the player index,
; which keeps 19 bytes of it (a byte a letter, as the game keeps its texts):
; a letter that makes a new name longer is taken back at once. (A name that
; matches a player's is no longer than the player's, which the index holds.)
procedure acrescentar
[
  play lista addChar letra
  get lista entryIsNew novo
  get lista currentEntry nome
  if novo=1
  [
    if ~nome>19
    play lista deleteChar
  ]
]

; A double click on a name chooses it as Enter does.
procedure onescolhido
[
  call escolher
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
    get painel location salvo
    say "Lugar salvo:" salvo
    call continuar
    call saudar
  ]
]

; The guide greets the player once, when the map first shows; the words
; show on the map as well.
procedure saudar
[
  saudacao=RQueue
  play saudacao add SoundAction 3500
  play saudacao add DelayAction 500
  play saudacao start
  ola="Olá, "+nome+"! Escolha uma atividade no mapa."
  say ola
  boasvindas=RText ola 20 320 94 1
  set boasvindas font 3200
]

; The map: each activity's place with its name and level, a star on each
; place played, the tokens earned, and the house that opens the garden.
procedure mostrar
[
  modo=2
  set titulo text "Mapa"
  get painel playerName nome
  jogador="Jogador: "+nome
  quemjoga=RText jogador 21 320 70 1
  set quemjoga font 3200
  get painel level 2 n2
  get painel level 3 n3
  get painel level 4 n4
  get painel level 5 n5
  get painel level 6 n6
  get painel locationVisited 11 v2
  get painel locationVisited 12 v3
  get painel locationVisited 13 v4
  get painel locationVisited 14 v5
  get painel locationVisited 15 v6
  get painel totalRewardTokens fichas
  rotulo2=RText "1 Ponte" 20 120 268 1
  set rotulo2 font 3200
  nivel2="nível "+n2
  marca2=RText nivel2 20 120 290 1
  set marca2 font 3200
  rotulo3=RText "2 Notação" 20 320 250 1
  set rotulo3 font 3200
  nivel3="nível "+n3
  marca3=RText nivel3 20 320 272 1
  set marca3 font 3200
  rotulo4=RText "3 Ligar" 20 520 268 1
  set rotulo4 font 3200
  nivel4="nível "+n4
  marca4=RText nivel4 20 520 290 1
  set marca4 font 3200
  rotulo5=RText "4 Lacunas" 20 120 404 1
  set rotulo5 font 3200
  nivel5="nível "+n5
  marca5=RText nivel5 20 120 426 1
  set marca5 font 3200
  rotulo6=RText "5 Escolha" 20 520 404 1
  set rotulo6 font 3200
  nivel6="nível "+n6
  marca6=RText nivel6 20 520 426 1
  set marca6 font 3200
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
  if v5=1
  [
    estrela5=ZQAnimation 0 0 3201
    set estrela5 x 172
    set estrela5 y 302
  ]
  if v6=1
  [
    estrela6=ZQAnimation 0 0 3201
    set estrela6 x 572
    set estrela6 y 302
  ]
  lugar2=RHotSpot 50 140 190 300 5
  set lugar2 mouseDown onponte
  lugar3=RHotSpot 264 110 376 280 5
  set lugar3 mouseDown onnotacao
  lugar4=RHotSpot 450 150 590 300 5
  set lugar4 mouseDown onligar
  lugar5=RHotSpot 50 306 190 436 5
  set lugar5 mouseDown onlacunas
  lugar6=RHotSpot 450 306 590 436 5
  set lugar6 mouseDown onescolha
  casa=RHotSpot 270 350 370 450 5
  set casa mouseDown onjardim
  total="Fichas: "+fichas+" de 5"
  ganhas=RText total 21 560 36 1
  set ganhas font 3200
  dica=RText "Clique num lugar ou tecle 1 a 5; a casa abre o jardim. Esc sai." 20 320 468 1
  set dica font 3200
  get painel correct 2 c2
  get painel correct 3 c3
  get painel correct 4 c4
  get painel correct 5 c5
  get painel correct 6 c6
  say nome "níveis" n2 n3 n4 n5 n6 "visitadas" v2 v3 v4 v5 v6 "fichas" fichas "certas" c2 c3 c4 c5 c6
]

; Along the way to an activity, which comes back here when it ends.
procedure abrir
[
  if tecla=1
  call onponte
  if tecla=2
  call onnotacao
  if tecla=3
  call onligar
  if tecla=4
  call onlacunas
  if tecla=5
  call onescolha
]

procedure onponte
[
  play painel exit 1
  call ponte.mps
]

procedure onnotacao
[
  play painel exit 2
  call notacao.mps
]

procedure onligar
[
  play painel exit 3
  call ligar.mps
]

procedure onlacunas
[
  play painel exit 4
  call lacunas.mps
]

procedure onescolha
[
  play painel exit 5
  call escolha.mps
]

procedure onjardim
[
  call jardim.mps
]

procedure onsair
[
  quit
]
