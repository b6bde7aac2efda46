# A small lparser-style file: recursion depth, angle, thickness,
# then the axiom and the rules. It has no braces, so it opens
# as one block that can be read and edited but not run.
5
20
20
#
X
X=F[+X][-X]FX
F=FF
@
