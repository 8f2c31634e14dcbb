# each line pushes until the blocks stop; . waits for them
DDDDDDRRURUULDUULURR.
RRURDURRDLLLLLLLDLDDRDRR.
LUUULURRRRRRURD
