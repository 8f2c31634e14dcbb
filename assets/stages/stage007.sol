# first block through the upper warp, then onto its goal
D RRR . RRRR RR
# the far block back through the lower warp
LDD R .
UL LLLLL UL DD
# the last block up, then through the upper warp
ULLDDR UU LU RRR . RRRRUR DD
