# the heavy block fills the hole in row 4
D RRR .
# the plain block goes down, across the filled hole and up into the pit
UULUL DD LD RRRRR DR UUU .
# the last block over the bridge onto the goal
D RRR
