# first hall: both arrow blocks diagonally onto their goals, at once
U DR R
RRRDRR
# second hall: a block onto each belt; the warps put them in the pen
UU RR .
LLDDDD RR .
UUUUU RRRRRRR RR
# third hall: the magnet block sticks under the magnet wall
DD R .
DDDRRRR U .
RU L .
DDLLLDD R LU .
URRRRRR UUUUU RR
# last hall: heavy block into a hole, plain block into the pit
RRRRR D D .
UULLLLD R UR DD .
DD
L D . LD R .
RR RRR
