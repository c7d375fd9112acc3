; Escolha: the player turns the choices of "Qual fração é equivalente a
; 1/2?" with the arrows (or the keys Left and Right), each sliding in beside
; the last, and asks the button (or Return) whether the one shown is right;
; the right one locks the spinner. Every text of the question, the choices
; and the answers is a TEXT resource. Esc goes back to the map.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3401 3400
; Colours of the scene's palette: 40 white, 41 the title, 42 ink, 43 right, 44 wrong.
titulo=RText Escolha 41 320 44 1
set titulo font 3400
instrucao=RTextID 3433 42 60 70 520 24 0
set instrucao font 3401
; The question on the board, the choices between the arrows (3410 and 3411,
; at 146 and 454), sliding and in a drawn order; the button below them.
escolha=Locket 3423 60 108 580 192 3410 3411 3402 1
; The wall beside the choices' window lies over the lanes they slide
; through, above the choices (depth 1) and below the arrows (11): a choice
; shows only inside the window.
faixa1=ZQAnimation 0 0 3413
faixa2=ZQAnimation 0 0 3414
set faixa1 z 5
set faixa2 z 5
botao=RPButton 3412
set botao hit onverificar
; The button's word lies above the button in each of its looks, and lets
; the clicks through to it.
rotulo=RText Verificar 40 334 340 1
set rotulo font 3401
get botao z fundo
set rotulo z fundo+1
set rotulo touchy 0
resolvida=0
teclas=REvent
set teclas chooseESC onvoltar
set teclas quit onsair
set teclas leftArrow onanterior
set teclas rightArrow onproxima
set teclas keyPressed ontecla
play teclas start
yield go
wait

; The arrow keys turn the choices as the arrows do; Return checks the one shown.
procedure onanterior
[
  play escolha stepBack
]

procedure onproxima
[
  play escolha stepForward
]

procedure ontecla
[
  get teclas key tecla
  if tecla=Enter
  call onverificar
]

procedure onverificar
[
  get escolha currentSelection escolhida
  say escolhida
  get escolha correct certo
  say "correct" certo
  if certo=1
  call onpronta
  else
  call onerrada
]

procedure onpronta
[
  PlaySFX 3501 0
  resposta=RTextID 3430 43 70 396 500 38 0
  call dizer
]

procedure onerrada
[
  PlaySFX 3502 0
  resposta=RTextID 3431 44 70 396 500 38 0
  call dizer
]

; The answer's text shows on the board below, and is said as well; then
; the attempt counts.
procedure dizer
[
  set resposta font 3401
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
