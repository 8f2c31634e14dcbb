# move the heavy block out of the row, not onto the pad
RR D
# throw the first block
ULLD RR .
# and the second
LDD R .
