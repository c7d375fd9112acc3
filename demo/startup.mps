; The demo's first scene: a house with a garden under a summer sky.
; Esc or closing the window ends the game.
Scene 100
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
  say Toc, toc!
]
