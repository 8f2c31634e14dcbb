# each line pushes until the blocks stop; . waits for them
RRDDDRDLDLLURRUUUULLDRURDDDDUURRDRDDLLL
