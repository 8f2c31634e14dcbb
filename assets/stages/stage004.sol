# right magnet: one to the right, then up onto its goal
DD RRRRRRRR U R DR U
# left magnet: down first (beside the wall it would stick), then along row 3
D LLLLL UU R D LD RRRR
# the block in the ice lane: push it at the rubber and get out of the way
LLLLLLL DDR R LLU .
