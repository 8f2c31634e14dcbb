# the first block over the bridge into the upper island: the bridge burns
UU RRRR
# both island blocks over their bridges onto the goals, stepping back each time
U RRR L
LLDD RRR L
# the first block back into the burnt bridge: the way home
U LL . LL
# the lower island
DDDLLD RRRR
U RRR L
LD LD RRR
