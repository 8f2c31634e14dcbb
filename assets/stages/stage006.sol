# let the block on the belt arrive
.
# first block onto the upper belt
RRR RR .
# second block onto the lower belt
LDDDLLD RRR .
# the delivered block: down past the barrier and along the bottom row
ULUUR DD RD LLLL
