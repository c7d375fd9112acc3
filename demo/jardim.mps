; The garden, which the map's house opens: a house with a garden under a
; summer sky, its music fading in over three seconds. The scene is made in
; one pass, held back from the window, and shown at `yield go`: at once the
; first time in a run, for the welcome, and then whole each time an
; activity's Esc brings the player back. Its texts are black (palette entry
; 0, which no picture of the garden uses), to be read on the sky, the grass,
; the flowers and the path alike.
yield
Scene 100 100
StartBackgroundMusic 700 60 3 1
bird=ZQAnimation 0 0 200
; The player's keys and clicks on the garden, from the moment it shows.
call ouvir
pausado=0
; The welcome plays once a run. The garden is the activity of the map's
; house, and the ledger remembers for the run (not in the player's file)
; that the player has been here; run as the first scene (the garden's tree),
; the garden describes that place itself.
painel=RLedger
get painel curActivity aqui
if aqui=0
call descrever
get painel beenHere visto
; What the guide says shows in a bubble above it for six seconds.
balao=ZQAnimation 0 0 800
set balao x 250
set balao y 164
fala=RText "" 0 262 170 276 42 1
legenda=RMultiTrinket
play legenda addTrinket "balao" 0
play legenda addTrinket "fala" 0
set legenda z 20
set legenda movable 0
set legenda touchy 0
play legenda hide
apagar=RTimer 6000
set apagar execute onapagar
if visto=0
[
  yield go
  play bird
  say Bem-vindo ao jardim!
  pause 4
]
; Then the garden has a sign, a label along the path and a button that asks a question.
placa=RText "As flores do jardim são regadas às terças e às sextas. Você já viu as maçãs?" 0 20 430 460 46 1
rotulo=RVText 600 110 628 330 "Caminho do pomar" 0 128
botao=RPButton 500 420 300
set botao clickSoundID 300
set botao hit onbotao
; A basket of apples to carry round, whose label goes once it has been
; carried, a ball at play by the fence, a frog hopping under the tree, the
; sun's rays turning and a locked door.
cesta=RMultiTrinket
play cesta addAO 500 170 384 5 0
arraste=RText "Arraste-me!" 0 198 376 1
play cesta addTrinket "arraste" 0
get cesta x cestax
get cesta y cestay
set cesta mouseUp oncesta
bola=RBounce 40 230 3 2 6
play bola addAO 400 40 230 6 0
set bola boundingBox 12 200 124 330
set bola SFX 400
set bola timeLimit 60
set bola finished onbola
play bola start
sapo=RCurve 380 398 40 12 20 9
play sapo addAO 600 380 398 6 0
set sapo flipDirection 1
set sapo moveTo 540 398
set sapo finished onsapo
play sapo start
brilho=RTimer 200
play brilho colorCycling 97 3 1
play brilho start
porta=RHotSpot 226 271 256 340 7
play porta setCursor 1010
set porta mouseDown onporta
; The guide joins them: the first time in a run it walks in, greets the
; player with lip sync, points at the garden to a chime and stands a moment,
; all staged by a queue; afterwards it stands at its place. When idle it
; blinks and waves, and every twenty seconds it remarks on the day. Clicked
; while it greets, it is at once where the greeting leaves it; clicked
; afterwards it says a sum.
; (Placed last, so that the garden's objects keep their times.)
guia=RCharacter 3
set guia setNumberID 2100
set guia setOperatorID 2200
set guia setBody 2020
set guia setArm 2021
set guia setHead 2022
play guia addFidgetGroup 1 3 6
play guia addFidget 1 1 2023
play guia addFidget 1 3 2024
set guia mouseDown onguia
if visto=0
call saudar
else
play guia show
observacao=RTimer 20000
set observacao execute onobservacao
play observacao start
if visto=1
[
  yield go
  play bird
]
wait
; The answer was "Não": the question before leaving, from the program's own
; dialog 200. The script stands still while it is up; then the variable holds the answer.
saida=ZQTrinketDialog 200 0 0 0
if saida=1
quit
wait

procedure onbotao
[
  pergunta=ZQTrinketDialog 170 150 470 290
  play pergunta addText 190 170 450 230 "Você gostou do jardim?"
  play pergunta addButton 200 240 300 270 "&Sim" 1
  play pergunta addButton 340 240 440 270 "&Não" 2
  set pergunta dismissed onresposta
  play pergunta show
]

; The garden's tree has no map: the garden is the journey's one place,
; for a player of its own who saves nothing (practice).
procedure descrever
[
  ActivityInfo 1 jardim 0 0 0
  MapState 10 1 0 0 0
  painel=RLedger 0 jardim 1
]

procedure saudar
[
  andando=RAnimation 3000
  ; It walks in under the button, which stays on top.
  set andando z -1
  set andando movable 0
  set andando mouseDown onguia
  saudacao=RQueue
  play saudacao add MoveXYAction "andando" "andando" 640 -24 0 372 232 0 0 232
  play saudacao add VerbAction "andando" 1 hide
  play saudacao add ShowCharacterAction "guia"
  play saudacao add PropertyAction "fala" text "Olá! Eu sou a Lia, a sua guia. Bem-vindo ao jardim!"
  play saudacao add VerbAction "legenda" 1 show
  play saudacao add VerbAction "apagar" 1 start
  play saudacao add CharacterSpeechAction "guia" 2000 1
  play saudacao add CharacterAnimAction "guia" 3001 1 1
  play saudacao add SoundAction 3002
  play saudacao add DelayAction 1000
  play saudacao start
]

; Whether the guide is greeting still.
procedure saudacaoativa
[
  saudando=0
  if visto=0
  get saudacao isActive saudando
]

procedure onguia
[
  call saudacaoativa
  if saudando=1
  play saudacao halt
  else
  [
    play guia sayNumber "2 + 3 = 5"
    frase="2 + 3 = 5"
    call legendar
    play observacao start
  ]
]

; When it is not greeting, the guide remarks on the day.
procedure onobservacao
[
  call saudacaoativa
  if saudando=0
  [
    play guia playSpeech 2001
    frase="Que dia bonito!"
    call legendar
  ]
]

; `frase` shows in the guide's bubble, which goes again after a while.
procedure legendar
[
  set fala text frase
  play legenda show
  play apagar start
]

procedure onapagar
[
  play legenda hide
  play apagar pause
]

procedure onresposta
[
  if RESULT=1
  [
    frase="Que bom!"
    say frase
    call legendar
  ]
  else
  drop wait
]

; Once the basket has been carried somewhere, its label has done its work.
procedure oncesta
[
  get cesta x agorax
  get cesta y agoray
  if (agorax#cestax)+(agoray#cestay)>0
  arraste=
]

; When its run is over the ball is kicked again from where it lies.
procedure onbola
[
  get bola x bolax
  get bola y bolay
  set bola resetAll bolax bolay 3 2 6
  play bola start
]

; The frog hops back and forth; it faces the way it hops.
procedure onsapo
[
  get sapo x sapox
  if sapox>400
  set sapo moveTo 380 398
  else
  set sapo moveTo 540 398
  play sapo start
]

procedure onporta
[
  PlaySFX 300 0
  say Toc, toc!
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]

; Space stops everything but the music, and starts it all again.
procedure onpausa
[
  if pausado=1
  call retomar
  else
  call parar
]

procedure parar
[
  PauseEverything 1
  pausado=1
  say Pausa
]

procedure retomar
[
  ResumeEverything
  pausado=0
  say Continua
]

procedure ontecla
[
  get teclas key tecla
  if tecla=f
  call filme
  if tecla=1
  call ponte.mps
  if tecla=2
  call notacao.mps
  if tecla=3
  call ligar.mps
  if tecla=4
  call lacunas.mps
  if tecla=5
  call escolha.mps
  if tecla=6
  call quiz.mps
  if tecla=7
  call jogadores.mps
]

; The sunrise plays as a game plays its movies: the garden goes to black
; first, so that nothing around the movie shows in the movie's colours, and
; comes back when the movie ends.
procedure filme
[
  GoToBlack
  sol=RSmackerMovie sunrise.smk 200 120
  set sol finished onfilmefim
  play sol start
]

procedure onfilmefim
[
  sol=
  Scene 100 100
  call ouvir
  yield go
]
; The player's keys and clicks on the garden: Esc goes back to the map,
; closing the window ends the game, Space stops and starts everything, F
; shows the sunrise, 1 to 5 open the activities "Ponte", "Notação", "Ligar",
; "Lacunas" and "Escolha", 6 the quiz and 7 the players' list (whose Esc
; comes back here), and a click on the grass stamps a ball or a frog there.
; Made again after each scene: loading a scene takes the clicks on the grass
; from the REvent made before it.
procedure ouvir
[
  teclas=REvent
  set teclas chooseESC onvoltar
  set teclas quit onsair
  set teclas spaceBar onpausa
  set teclas keyPressed ontecla
  set teclas mouseDown onchao
  play teclas start
]

; A ball or a frog, whichever the draw gives, stamped into the grass where the player clicked.
procedure onchao
[
  get teclas cursorX cx
  get teclas cursorY cy
  Random 1 2 0
  if RESULT=1
  Stamp 400 cx cy
  else
  Stamp 600 cx cy
]
