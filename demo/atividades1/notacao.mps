; Notação: numbers, formulas and sums written on a chalkboard: a mixed
; number, water and decane, a sum in a column and a long division; and a
; fraction sum from the dataset file notacao.txt whose result the player
; picks among three fractions, by a click or the keys 1, 2 and 3, checked
; by RFractionMath. Esc goes back to the map.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3301 3300
; Colours of the activities' palette: 59 white chalk, 60 yellow chalk.
; Texts are quoted: a bare word beyond ASCII does not read as written, and
; a bare 12+7 is a sum the script works out.
titulo=RText "Notação" 60 320 44 1
set titulo font 3301
misto=RFraction 2 1 3 3302 3302 59
play misto center 120 100
agua=RChemical "H2O" 3302 3303 59
play agua center 320 100
decano=RChemical "C10H22" 3302 3303 59
play decano center 520 100
soma=REquText "12+7" 170 197 3302 59 0
divisao=REquText "84÷4" 470 207 3302 59 3320
legenda1=RText "número misto" 60 120 142 1
set legenda1 font 3300
legenda2=RText "água" 60 320 142 1
set legenda2 font 3300
legenda3=RText "decano" 60 520 142 1
set legenda3 font 3300
legenda4=RText "adição" 60 170 262 1
set legenda4 font 3300
legenda5=RText "divisão" 60 470 262 1
set legenda5 font 3300
; The sum to work out, and its three answers.
banco=RDatasetBank
play banco load notacao.txt
get banco data 1 texto
pergunta=RText texto 60 320 294 1
set pergunta font 3300
get banco data 3 1 w
get banco data 3 2 n
get banco data 3 3 d
opcao1=RFraction w n d 3302 3302 59
play opcao1 center 200 350
get banco data 4 1 w
get banco data 4 2 n
get banco data 4 3 d
opcao2=RFraction w n d 3302 3302 59
play opcao2 center 320 350
get banco data 5 1 w
get banco data 5 2 n
get banco data 5 3 d
opcao3=RFraction w n d 3302 3302 59
play opcao3 center 440 350
numero1=RText "1" 60 200 404 1
set numero1 font 3300
numero2=RText "2" 60 320 404 1
set numero2 font 3300
numero3=RText "3" 60 440 404 1
set numero3 font 3300
alvo1=RHotSpot 160 310 240 410 5
set alvo1 mouseDown onopcao1
alvo2=RHotSpot 280 310 360 410 5
set alvo2 mouseDown onopcao2
alvo3=RHotSpot 400 310 480 410 5
set alvo3 mouseDown onopcao3
resolvida=0
teclas=REvent
set teclas keyPressed ontecla
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure ontecla
[
  get teclas key tecla
  if tecla=1
  call onopcao1
  if tecla=2
  call onopcao2
  if tecla=3
  call onopcao3
]

; Each answer's dataset line: 3, 4 or 5.
procedure onopcao1
[
  escolhida=3
  call conferir
]

procedure onopcao2
[
  escolhida=4
  call conferir
]

procedure onopcao3
[
  escolhida=5
  call conferir
]

; The sum of line 2, worked out by RFractionMath, against the answer
; chosen; once it is right the board stays as it is.
procedure conferir
[
  if resolvida=0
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
    get conta whole cw
    get conta numerator cn
    get conta denominator cd
    get banco data escolhida 1 w
    get banco data escolhida 2 n
    get banco data escolhida 3 d
    certo=(w=cw)*(n=cn)*(d=cd)
    say "Escolhida:" w n d "resultado:" cw cn cd
    call terminar
  ]
]

; The guide says how it went and the text shows it.
procedure terminar
[
  if certo=1
  [
    PlaySFX 3501 0
    resposta=RTextID 3430 60 60 418 520 26 0
  ]
  else
  [
    PlaySFX 3502 0
    resposta=RTextID 3431 60 60 418 520 26 0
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
