# both arrow blocks go diagonally onto their goals, before they turn
U D R R
# slide the block into the bomb, then push it on to the goal
L D R . R RRRR
