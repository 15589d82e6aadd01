"""The side scenes of a level: the barn, where the deck elements on offer are
shown, and the alien ship, where the coming aliens wait. Each is one skin
the size of the screen (its origin at the top left corner) whose "DUMMY_<n>"
joints are where the game stands the previews; their cut-scenes play "Idle".
"""
from rigs import wave

SCENE = (1024, 768)


def scene(folder, dummies, extra_joints, extra_parts, idle):
    return {
        "folder": folder,
        "joints": [("DUMMY_%d" % i, x, y) for i, (x, y) in enumerate(dummies)] + extra_joints,
        "parts": [("inside", "Root", (SCENE[0] / 2, SCENE[1] / 2), {"scale": 2.0})] + extra_parts,
        "animations": {"Idle": idle},
    }


# Four places along the back of the straw floor, four more at the front with
# the aisle in the middle: the largest offer of the story line fits. Both
# rows stand clear of the deck bar the HUD keeps over the bottom 96 pixels.
# The floor marks none of them, so that a smaller offer leaves no empty
# stall that looks like a missing machine; the front row fills from the
# aisle outwards, so that six machines stand balanced.
BARN = scene("barn", [(192, 536), (404, 536), (620, 536), (832, 536),
                      (298, 620), (726, 620), (86, 620), (938, 620)],
             [("Lamp", 512, 0)], [("lamp", "Lamp", (0, 48))],
             (3.0, lambda t, n: {"Lamp": (0, 0, 6 * wave(t, n))}))

# Three rows of four pads, as many as the kinds of the longest level need and
# room to spare; the two right-hand columns face back to the middle. The rows
# stay between the HUD's top and bottom bars.
SHIP = scene("ship", [(x, y) for y in (430, 530, 630) for x in (176, 400, 624, 848)],
             [("Light", 512, 54)], [("light", "Light", (0, 0))],
             (1.5, lambda t, n: {"Light": (0, 0, 0, 1, 1, 0.55 + 0.45 * wave(t, n))}))

RIGS = {
    "Barn": BARN,
    "Ship": SHIP,
}
