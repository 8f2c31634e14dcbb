# onto the ice and after it: the block comes back and stops in front of you
RRR RR .
DRU
# the second block up into the lane, then the same again one goal further
LLLLL DDRR U
DLLUUR R RRRR .
DRU
# the last block along the corridor and down
LLLLLLLD RRRRR URD
