# The pointer the player sees over menus and the field when no tool is in
# hand: the arrow picture hung so that its tip sits on the skin's origin,
# which the GUI cursor puts on the mouse position.
RIGS = {
    "ArrowCursor": {"folder": "cursors", "joints": [("Tip", 0, 0)], "parts": [("arrow", "Tip", (13, 14))],
                    "animations": {"Idle": (1.0, None)}},
}
