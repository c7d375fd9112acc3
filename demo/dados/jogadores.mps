; Jogadores: the players and their points in a score list, "Você" with the
; quiz's points read from PLACAR.DAT. Typing finds the first name that begins
; with the letters typed, or opens a new entry in its alphabetical place;
; Backspace takes a letter back, Up and Down move the highlight (while no
; letters are typed), and Enter or a double click shows the name chosen. Esc
; goes back to the garden.
; The scene is built in one pass, held back from the window, and shown whole at `yield go`.
yield
StopBackgroundMusic
Scene 3100 3100
; Colours of the board's palette: 15 white chalk, 16 yellow chalk, 17 and
; 18 the list's ground and highlight, 19 red chalk.
titulo=RText Jogadores 16 320 60 1
set titulo font 3101
lista=RSelList 170 100 300 240
set lista textFontID 3100
set lista visibleLines 8
set lista listBackgroundColor 17
set lista highlightedBackgroundColor 18
set lista normalTextColor 15
set lista selectedTextColor 16
set lista matchedTextColor 19
play lista addListEntry Ana 12345678 0
play lista addListEntry Bruno 1234 0
play lista addListEntry Carla 123 0
play lista addListEntry Davi -123456 0
placar=RDatFile 20 placar.dat
get placar var quiz meus
placar=
if meus=empty
meus=0
play lista addListEntry "Você" meus 0
set lista entrySelected onescolha
dica=RText "Digite um nome. Enter escolhe, Esc volta." 15 320 400 1
set dica font 3100
teclas=REvent
set teclas keyPressed ontecla
set teclas spaceBar onespaco
set teclas chooseESC onvoltar
set teclas quit onsair
play teclas start
yield go
wait

procedure ontecla
[
  get teclas key tecla
  if tecla=Backspace
  play lista deleteChar
  if tecla=Up
  play lista moveHighlightUp
  if tecla=Down
  play lista moveHighlightDown
  if tecla=Enter
  call escolher
  if ~tecla=1
  play lista addChar tecla
]

procedure onespaco
[
  play lista addChar " "
]

procedure onescolha
[
  call escolher
]

; The name chosen shows below the list, and is said as well.
procedure escolher
[
  get lista currentEntry nome
  frase="Escolhido: "+nome
  say frase
  escolhido=RText frase 16 320 372 1
  set escolhido font 3100
]

procedure onvoltar
[
  exit
]

procedure onsair
[
  quit
]
