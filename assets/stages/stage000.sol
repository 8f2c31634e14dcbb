# the upper block over the wall by the jump pad
D R R R .
# the lower block across the ice
LLLDD R .
