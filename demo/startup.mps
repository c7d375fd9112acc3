; The demo's first scene: a house with a garden under a summer sky.
; Esc or closing the window ends the game.
Scene 100
yield go
say Bem-vindo ao jardim!
wait
