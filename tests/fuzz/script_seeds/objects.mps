; Objects, events and hand-over
o=TestObject first
b=&o
set o value a b c
get o value v
get o name n
set o hit onhit
set TestObject born onborn
c=o
play o ping 1 2
play o complete }
play o fire
get RECEIVER name r
procedure onhit
[
  say hit RECEIVER
  drop o
]
procedure onborn
[
  say born
]
drop [ colors trinkets var v script stack
include timers.mps
call values.mps
relay values.mps
