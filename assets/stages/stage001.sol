# first block: over to the left door, down, and all the way right
DR R UR DDDD LD RRRRR
# back up through the right door
ULUU
# second block: left to the door, down, two to the right
U LL UL DDDD LD RR
URRUU
# third block: the long way left, down, one to the left
RRRU LLLLL UL DDDD RD L
