# first room: the heavy block aside, the plain block down into the pit
DDDD R R
UULLU R UR DDDDD .
DD
# ice room: the upper block stops on the lower one, then both slide home
LD D .
LDD R .
LD R .
UUU RRRRRR R R
# bomb room: along, then down onto the jump pad
DR RR UR D .
UURRRRR
# last room: the heavy block aside, then each block down through the gap
UUUU RRR R
UU RRRU LL UL DDDDD LD R DR U .
LUUUULLLLU RRR UR DDDDD RD LL DL U
