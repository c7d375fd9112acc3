; The demo's first scene: a house with a garden under a summer sky.
; Esc or closing the window ends the game.
Scene 100
bird=ZQAnimation 0 0 200
yield go
play bird
say Bem-vindo ao jardim!
wait
