; Values, expressions and control flow
say hello world
count=0
name="two words"
colors=[ red green blue
procedure add a b
[
  RESULT=a+b
]
for i 1 3
[
  if i=2
  continue
  count=count+i*2
]
for i 5 1 -2
[
  if i<2
  break
  say colors.i
]
if count>5
[
  say big count
]
else
[
  say small
]
call add count 7
say RESULT name|5 name||3 ~name b@abc 7\2 7%2 2^10 (1+2)*3 -x x-1 ?
formula="3*4"
say $formula
exit
