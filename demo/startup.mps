; The demo's first scene: a house with a garden under a summer sky.
; Esc or closing the window ends the game.
Scene 100
bird=ZQAnimation 0 0 200
yield go
play bird
; The guide greets the player with lip sync, blinks, waves and remarks on
; the day when idle, and says a sum when clicked.
guia=RCharacter 3
set guia setNumberID 500
set guia setOperatorID 600
set guia setBody 420
set guia setArm 421
set guia setHead 422
play guia addFidgetGroup 1 3 6
play guia addFidget 1 1 423
play guia addFidget 1 3 424
play guia addFidgetGroup 2 15 25
play guia addFidgetSpeech 2 401
set guia mouseDown onguia
play guia show
play guia playSpeech 400 1
say Bem-vindo ao jardim!
pause 4
; Then the garden has a sign, a label along the path and a button that asks a question.
placa=RText "As flores do jardim são regadas às terças e às sextas. Você já viu as maçãs?" 85 20 430 460 46 1
rotulo=RVText 600 110 628 330 "Caminho do pomar" 85 128
botao=RPButton 500 420 300
set botao clickSoundID 300
set botao hit onbotao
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
  play guia sayNumber "2 + 3 = 5"
]

procedure onresposta
[
  if RESULT=1
  say Que bom!
  else
  drop wait
]
