# the first block over the wall onto the near goal
U RRR .
# the heavy block out of the way, standing on the pad
RDD L
# the second block up into the row, then over: it hops the first
U LU R .
# the heavy block off the lower pad's row
DDDL U
# the third block onto the lower pad, then along the ice
DLLU RRR .
# the last block over the wall and down the long lane
DLLLD RRR .
