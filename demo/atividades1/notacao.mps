; Notação: numbers, formulas and sums written on a chalkboard: a mixed
; number and a fraction, water and decane, a sum in a column and a long
; division. Esc goes back to the garden.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3301 3300
; Colours of the activities' palette: 59 white chalk, 60 yellow chalk.
; Texts are quoted: a bare word beyond ASCII does not read as written, and
; a bare 12+7 is a sum the script works out.
titulo=RText "Notação" 60 320 48 1
set titulo font 3301
misto=RFraction 2 1 3 3302 3302 59
play misto center 170 125
fracao=RFraction 0 3 4 3302 3302 59
play fracao center 470 125
agua=RChemical "H2O" 3302 3303 59
play agua center 170 245
decano=RChemical "C10H22" 3302 3303 59
play decano center 470 245
soma=REquText "12+7" 170 345 3302 59 0
divisao=REquText "84÷4" 470 350 3302 59 3320
legenda1=RText "número misto" 60 170 178 1
set legenda1 font 3300
legenda2=RText "fração" 60 470 178 1
set legenda2 font 3300
legenda3=RText "água" 60 170 282 1
set legenda3 font 3300
legenda4=RText "decano" 60 470 282 1
set legenda4 font 3300
legenda5=RText "adição" 60 170 412 1
set legenda5 font 3300
legenda6=RText "divisão" 60 470 412 1
set legenda6 font 3300
teclas=REvent
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
