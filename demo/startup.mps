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
