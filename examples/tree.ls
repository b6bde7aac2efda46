# A small lparser-style file: recursion depth, angle, thickness,
# then the axiom and the rules. Run Turtle draws it in 3D: drag
# to turn it, the wheel zooms, 0 fits it again.
5
20
20
#
X
X=F[+X][-X]FX
F=FF
@
