; Timers, pauses and waiting
procedure beat
[
  say RECEIVER
  drop idle
]
procedure later
[
  say later
  drop wait
]
idle 0.2 beat
schedule 0.5 later
yield go
say one statement per pass
yield run
pause 0.3
suspend
resume
wait
say done
drop stack
exit
