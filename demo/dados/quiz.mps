; Quiz: four questions on fractions from the dataset file quiz.txt. The
; player answers with the keys 1, 2 and 3; RFractionMath works the sum out
; and tells whether the answer is right, which the board shows below the
; next question, naming the question it judges. At the end
; the board shows the points, which are kept in the variable file
; PLACAR.DAT that the players' scene reads. Esc goes back to the garden.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3100 3100
; Colours of the board's palette: 15 white chalk, 16 yellow chalk.
titulo=RText "Quiz de frações" 16 320 60 1
set titulo font 3101
banco=RDatasetBank
play banco load quiz.txt
get banco numDatasets total
pontos=0
feitas=0
call mostrar
teclas=REvent
set teclas keyPressed onresposta
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

; The question of the current dataset, with its three answers numbered 1 to 3.
procedure mostrar
[
  get banco data 1 texto
  pergunta=RText texto 15 320 130 1
  set pergunta font 3100
  get banco data 3 1 w
  get banco data 3 2 n
  get banco data 3 3 d
  opcao1=RFraction w n d 3102 3103 15
  play opcao1 center 160 250
  get banco data 4 1 w
  get banco data 4 2 n
  get banco data 4 3 d
  opcao2=RFraction w n d 3102 3103 15
  play opcao2 center 320 250
  get banco data 5 1 w
  get banco data 5 2 n
  get banco data 5 3 d
  opcao3=RFraction w n d 3102 3103 15
  play opcao3 center 480 250
  numero1=RText "1" 16 160 330 1
  set numero1 font 3101
  numero2=RText "2" 16 320 330 1
  set numero2 font 3101
  numero3=RText "3" 16 480 330 1
  set numero3 font 3101
]

procedure onresposta
[
  get teclas key tecla
  escolha=0
  if tecla=1
  escolha=3
  if tecla=2
  escolha=4
  if tecla=3
  escolha=5
  if escolha>0
  [
    if feitas<total
    call conferir
  ]
]

; The sum of line 2, worked out by RFractionMath, against the answer chosen.
procedure conferir
[
  get banco data 2 1 w1
  get banco data 2 2 n1
  get banco data 2 3 d1
  get banco data 2 4 operacao
  get banco data 2 5 w2
  get banco data 2 6 n2
  get banco data 2 7 d2
  conta=RFractionMath w1 n1 d1 w2 n2 d2
  if operacao=mais
  play conta add
  if operacao=menos
  play conta subtract
  if operacao=vezes
  play conta multiply
  if operacao=dividido
  play conta divide
  get conta whole cw
  get conta numerator cn
  get conta denominator cd
  get banco data escolha 1 w
  get banco data escolha 2 n
  get banco data escolha 3 d
  certo=(w=cw)*(n=cn)*(d=cd)
  if certo=1
  [
    pontos=pontos+1
    achado="Certo!"
  ]
  else
  achado="Não é essa."
  say achado
  ; The next question shows at once: the result names the question it judges.
  feitas=feitas+1
  frase="Pergunta "+feitas+": "+achado
  resultado=RText frase 15 320 370 1
  set resultado font 3100
  play banco incrementDataset
  if feitas<total
  call mostrar
  else
  call terminar
]

; The points show on the board and go into the variable file, which is
; written when the object goes.
procedure terminar
[
  placar=RDatFile 20 placar.dat
  set placar var quiz pontos
  placar=
  pontuacao="Pontos: "+pontos+" de "+total
  say pontuacao
  soma=RText pontuacao 16 320 396 1
  set soma font 3100
  fim=RText "Fim do quiz! Esc volta ao jardim." 16 320 420 1
  set fim font 3100
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
