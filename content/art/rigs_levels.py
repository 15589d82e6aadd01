"""The story line's maps: one layout per level, drawn from the tile pieces.

Ground kinds: G grass (buildable), B the patch where Barney stands (the game
parameters put him on row 7, column 0: nothing is built there), P path, E the
main entrance, Q a further entrance, O a portal on the path, S pasture, C a
pasture where a cow starts, X the path's end on the pasture, where aliens
grab the cows of the 3 x 3 block around it, H a haystack and R a rock on grass.
Each path runs from its entrance to a grab point; a further path starts on
its own entrance tile.
"""

TILES = {"G": "grass", "B": "grass", "P": "path", "E": "path", "Q": "path", "O": "path", "S": "pasture",
         "C": "pasture", "X": "path", "H": "grass", "R": "grass"}

FLAGS = {"G": "Buildable", "B": "", "P": "Path", "E": "Path|MainEntrance", "Q": "Path|SecondaryEntrance",
         "O": "Path|PortalDummy", "S": "Pasture", "C": "Pasture|CowSpawn", "X": "Path|Pasture|GrabPoint",
         "H": "Haystack", "R": "Rock"}

# The HUD keeps a 48-pixel bar at the top of the 768-pixel screen and a
# 96-pixel deck bar at the bottom: eight rows of 77 pixels fit between them
# with the map's dark frame (4 pixels each side) touching both bars.
FIELD_TOP = 52


def level_map(layout, path, secondary_paths=(), border="#4b9237"):
    return {
        "layout": layout,
        "tiles": TILES,
        "path_kinds": "PEQOX",
        "pasture_kinds": "SC",
        "flags": FLAGS,
        "path": path,
        "secondary_paths": list(secondary_paths),
        "position": (11, FIELD_TOP),
        "background_size": (1024, 768),
        "border": border,
    }


# One road, one pasture: the first lesson.
HOMESTEAD = """
G G G G G G G G G G G G G
G G G G G G G H G G G G G
E P P P P P G G G G S S G
G G G G G P G G G G S C G
G G R G G P P P P P X C G
G G G G G G G G G G S C G
G G G G G G G G G G G G G
B G G G G H G G G G R G G
"""

# A second road from the north joins the first.
CROSSROADS = """
G G G G G G Q G G G G G G
G G G G G G P G G H G G G
G G R G G G P G G G S S G
E P P P P P P P P G S C G
G G G G G G G G P P X C G
G G G G H G G G G G S C G
G G G G G G G G G G S S G
B G G G G G G R G G G G G
"""

# Two portals on the road: what steps in one comes out of the other.
STONEFIELD = """
G G G G G G G G G G G G G
E P P P P O G G R G G G G
G G G G G P G G G G S S G
G R G G G P P P P G S C G
G G G G G G G G P O X C G
G G H G G G G G G G S C G
G G G G R G G G G G S S G
B G G G G G G G G G G G G
"""

# Two roads, two pastures: the tools help where the towers cannot be. The
# roads bend towards each other, so the row between them guards both; the
# upper pasture keeps clear of the bars at the top of the screen.
ORCHARD = """
G G G G G G G G G G G G G
E P P P P G G G G S S S G
G G G G P G G H G S C S G
G R G G P P P P P X C S G
G G G G G G G G G G G G G
Q P P G G G G R G S S S G
G G P P P P P P P X C S G
B G G H G G G G G S C S G
"""

# Everything met so far: two roads, two portals, one pasture to hold.
LONGNIGHT = """
G G G G Q G G G G G G G G
G H G G P G G G R G G G G
E P P G P P O P P G S S G
G G P G G G G G P G S C G
G R P P P O G G P P X C G
G G G G G P G G P G C C G
G G H G G P P P P G S S G
B G G G G G G G G G G G G
"""

# Pictures drawn over a hurt alien: the first from a quarter of its life lost,
# the second from half, the third from three quarters.
PICTURES = {
    "Effects/Damage1": ("damage", "damage1", None),
    "Effects/Damage2": ("damage", "damage2", None),
    "Effects/Damage3": ("damage", "damage3", None),
}

MAPS = {
    "Homestead": level_map(HOMESTEAD, [(2, 0), (2, 1), (2, 2), (2, 3), (2, 4), (2, 5), (3, 5), (4, 5), (4, 6),
                                       (4, 7), (4, 8), (4, 9), (4, 10)]),
    "Crossroads": level_map(
        CROSSROADS,
        [(3, 0), (3, 1), (3, 2), (3, 3), (3, 4), (3, 5), (3, 6), (3, 7), (3, 8), (4, 8), (4, 9), (4, 10)],
        [[(0, 6), (1, 6), (2, 6), (3, 6), (3, 7), (3, 8), (4, 8), (4, 9), (4, 10)]]),
    "Stonefield": level_map(
        STONEFIELD,
        [(1, 0), (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (2, 5), (3, 5), (3, 6), (3, 7), (3, 8), (4, 8), (4, 9),
         (4, 10)], border="#56963c"),
    "Orchard": level_map(
        ORCHARD,
        [(1, 0), (1, 1), (1, 2), (1, 3), (1, 4), (2, 4), (3, 4), (3, 5), (3, 6), (3, 7), (3, 8), (3, 9)],
        [[(5, 0), (5, 1), (5, 2), (6, 2), (6, 3), (6, 4), (6, 5), (6, 6), (6, 7), (6, 8), (6, 9)]]),
    "Longnight": level_map(
        LONGNIGHT,
        [(2, 0), (2, 1), (2, 2), (3, 2), (4, 2), (4, 3), (4, 4), (4, 5), (5, 5), (6, 5), (6, 6), (6, 7), (6, 8),
         (5, 8), (4, 8), (4, 9), (4, 10)],
        [[(0, 4), (1, 4), (2, 4), (2, 5), (2, 6), (2, 7), (2, 8), (3, 8), (4, 8), (4, 9), (4, 10)]],
        border="#3f7f30"),
}
