# left block: slide it down, then into the corner goal
R D D . RDDDD L .
# middle block: across the cracked ice onto the goal in the rink
UUUUUU RRR D .
# right block: down, then into the right corner
URRR D D . LDDDD R
