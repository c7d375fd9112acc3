; The garden, which the map's house opens: a house with a garden under a
; summer sky, its music fading in over three seconds. The scene is made in
; one pass, held back from the window, and shown whole at `yield go` (so that
; it shows whole too when an activity's Esc brings the player back).
yield
Scene 100 100
StartBackgroundMusic 700 60 3 1
bird=ZQAnimation 0 0 200
yield go
play bird
say Bem-vindo ao jardim!
pause 4
; Then the garden has a sign, a label along the path and a button that asks a question.
placa=RText "As flores do jardim são regadas às terças e às sextas. Você já viu as maçãs?" 85 20 430 460 46 1
rotulo=RVText 600 110 628 330 "Caminho do pomar" 85 128
botao=RPButton 500 420 300
set botao clickSoundID 300
set botao hit onbotao
; A basket of apples to carry round, a ball at play by the fence, a frog
; hopping under the tree, the sun's rays turning and a locked door.
cesta=RMultiTrinket
play cesta addAO 500 170 384 5 0
play cesta addText "Arraste-me!" 198 376 85 0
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
; The guide joins them: it walks in, greets the player with lip sync, points
; at the garden to a chime and stands a moment, all staged by a queue; when
; idle it blinks, waves and remarks on the day. Clicked while it greets, it
; is at once where the greeting leaves it; clicked afterwards it says a sum.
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
play guia addFidgetGroup 2 15 25
play guia addFidgetSpeech 2 2001
set guia mouseDown onguia
andando=RAnimation 3000
; It walks in under the button, which stays on top.
set andando z -1
set andando movable 0
set andando mouseDown onguia
saudacao=RQueue
play saudacao add MoveXYAction "andando" "andando" 640 -24 0 372 232 0 0 232
play saudacao add VerbAction "andando" 1 hide
play saudacao add ShowCharacterAction "guia"
play saudacao add CharacterSpeechAction "guia" 2000 1
play saudacao add CharacterAnimAction "guia" 3001 1 1
play saudacao add SoundAction 3002
play saudacao add DelayAction 1000
play saudacao start
call ouvir
pausado=0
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

procedure onguia
[
  get saudacao isActive saudando
  if saudando=1
  play saudacao halt
  else
  play guia sayNumber "2 + 3 = 5"
]

procedure onresposta
[
  if RESULT=1
  say Que bom!
  else
  drop wait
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
