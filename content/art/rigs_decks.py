"""The deck objects: what the player drops on the field from the deck.

Each one grows out of the ground when placed ("Setup") and shrinks away when
taken apart ("Destroy"); its own animations show what it does. The decoy's
wear shows as patches and cracks: its names gain "UsedLevel" and the number
of times it was dropped.
"""
from rigs import ease, grow_in, shrink_fade, wave, with_snaps

HIDDEN = (0, 0, 0, 1, 1, 0)
SHOWN = (0, 0, 0, 1, 1, 1)


def burst(joint, size=1.6):
    """A hidden piece flaring up and fading."""
    return lambda t, n: {joint: (0, 0, 0, 0.3 + size * ease(t, n), 0.3 + size * ease(t, n), 1 - ease(t, n))}


def combine(*motions):
    def motion(t, n):
        moves = {}
        for one in motions:
            moves.update(one(t, n))
        return moves
    return motion


def vacuumed(*joints):
    """Sucked up by an alien's vacuum (the game glides the object to it):
    everything shrinks, wobbles and pales."""
    def motion(t, n):
        x = ease(t, n)
        move = (0, -6 * x, 15 * wave(t, n / 3) * x, 1 - 0.7 * x, 1 - 0.7 * x, 1 - 0.6 * x)
        return {joint: move for joint in joints}
    return motion


def deck_object(folder, joints, parts, animations, icon_animation="Idle"):
    # What shows at rest: a joint hidden at rest (a blast, a splash) stays so.
    tops = ["Ground"] + [joint[0] for joint in joints if "/" not in joint[0] and len(joint) < 4]
    rig = {"folder": folder, "icon": 80, "icon_origin": (40, 58), "icon_animation": icon_animation,
           "joints": joints, "parts": parts,
           "animations": {"Setup": (0.5, grow_in("Body")), "Destroy": (0.5, shrink_fade("Body")),
                          "BeingVacuumed": (0.6, vacuumed(*tops))}}
    rig["animations"].update(animations)
    return with_snaps(rig)


def breathe(amount):
    return lambda t, n: {"Body": (0, 0, 0, 1 + amount * wave(t, n), 1 - amount * wave(t, n))}


# ---- acid trap ----

ACID_TRAP = deck_object(
    "decks",
    [("Body", 0, 0), ("Splash", 0, 4, {"rest": HIDDEN})],
    [("splash", "Splash", (0, 0)), ("trap", "Body", (0, -10))],
    {
        "Idle": (1.2, lambda t, n: {"Body": (0, -1.5 * abs(wave(t, n)), 0)}),
        "Explosion": (0.6, combine(burst("Splash", 1.2),
                                   lambda t, n: {"Body": (0, -6 * ease(t, n), 0, 1 + 0.3 * ease(t, n),
                                                          1 - 0.5 * ease(t, n), 1 - ease(t, n))})),
    })


# ---- decoy ----

def decoy_wear(level):
    """The patches and cracks of a decoy dropped `level` times."""
    return {"Body/Patch": SHOWN if level >= 1 else HIDDEN, "Body/Crack": SHOWN if level >= 2 else HIDDEN,
            "Body/Crack2": SHOWN if level >= 3 else HIDDEN}


def decoy_motion(level, motion):
    return lambda t, n: {**decoy_wear(level), **motion(t, n)}


DECOY_MOTIONS = {
    "Idle": (1.6, lambda t, n: {"Body": (0, 0, 2 * wave(t, n))}),
    "Grabbed": (0.3, lambda t, n: {"Body": (0, -10 * ease(t, n), -10 * ease(t, n))}),
    "Carried": (0.5, lambda t, n: {"Body": (0, -10 + 2 * wave(t, n), -10 + 6 * wave(t, n))}),
    "Dropped": (0.4, lambda t, n: {"Body": (0, -10 * (1 - ease(t, n)), 20 * wave(t, n / 2) * (1 - ease(t, n)))}),
    "Destroyed": (0.6, lambda t, n: {"Body": (0, 4 * ease(t, n), 80 * ease(t, n), 1, 1, 1 - ease(t, n))}),
    "DestroyedByBoss": (0.6, lambda t, n: {"Body": (0, 0, 0, 1 + 0.4 * ease(t, n), 1 - 0.9 * ease(t, n),
                                                    1 - ease(t, n))}),
    "Abduction": (0.6, lambda t, n: {"Body": (0, -40 * ease(t, n), 0, 1 - ease(t, n), 1 - ease(t, n),
                                              1 - ease(t, n))}),
    "CarriedTeleportIn": (0.3, lambda t, n: {"Body": (0, -10, 0, 1 - ease(t, n), 1 - ease(t, n))}),
    "CarriedTeleportOut": (0.3, lambda t, n: {"Body": (0, -10, 0, ease(t, n), ease(t, n))}),
    # Carried off in a rocket jump, held high and kicking.
    "RocketJump": (0.6, lambda t, n: {"Body": (0, -16 + 2 * wave(t, n), 12 * wave(t, n / 2))}),
    "Destroy": (0.5, shrink_fade("Body")),
    "BeingVacuumed": (0.6, vacuumed("Body")),
}

DECOY_ANIMATIONS = {}
for _level in range(4):
    for _name, (_length, _motion) in DECOY_MOTIONS.items():
        _full = _name + ("UsedLevel%d" % _level if _level else "")
        DECOY_ANIMATIONS[_full] = (_length, decoy_motion(_level, _motion))

DECOY = deck_object(
    "decks",
    [("Body", 0, -2), ("Body/Patch", -12, -28, {"rest": HIDDEN}), ("Body/Crack", 8, -24, {"rest": HIDDEN}),
     ("Body/Crack2", 22, -30, {"rest": HIDDEN})],
    [("decoy", "Body", (0, -24)), ("patch1", "Body/Patch", (0, 0)), ("crack", "Body/Crack", (0, 0)),
     ("crack", "Body/Crack2", (0, 0), {"flip": True})],
    DECOY_ANIMATIONS)


# ---- drill ----

DRILL = deck_object(
    "decks",
    [("Body", 0, 0), ("Body/Bit", 0, -4)],
    [("bit", "Body/Bit", (0, 8)), ("drill", "Body", (0, -18))],
    {
        "Idle": (1.0, breathe(0.02)),
        "Drilling": (0.3, lambda t, n: {"Body": (1.5 * wave(t, n / 2), 0, 0), "Body/Bit": (0, 0, 0, wave(t, n, 0.25), 1)}),
    })


# ---- explosive barrel ----

BARREL = deck_object(
    "decks",
    [("Body", 0, 0), ("Blast", 0, -20, {"rest": HIDDEN})],
    [("barrel", "Body", (0, -22)), ("blast", "Blast", (0, 0))],
    {
        "Idle": (1.4, breathe(0.02)),
        "Zapped": (0.3, lambda t, n: {"Body": (2 * wave(t, n / 3), 0, 4 * wave(t, n / 2))}),
        "Explosion": (0.6, combine(burst("Blast", 1.4),
                                   lambda t, n: {"Body": (0, 0, 0, 1 + 0.4 * ease(t, n), 1 + 0.4 * ease(t, n),
                                                          1 - ease(t, 0.3 * n))})),
        "Destruction": (0.6, lambda t, n: {"Body": (6 * ease(t, n), 6 * ease(t, n), 90 * ease(t, n), 1, 1,
                                                    1 - ease(t, n))}),
    })


# ---- helicowpter ----

HELICOWPTER = deck_object(
    "decks",
    [("Body", 0, 0), ("Body/Copter", 0, -22), ("Body/Copter/Rotor", 5, -17)],
    [("pad", "Body", (0, 0)), ("copter", "Body/Copter", (0, 0)), ("rotor", "Body/Copter/Rotor", (0, 0))],
    {
        "Activating": (0.8, lambda t, n: {"Body/Copter/Rotor": (0, 0, 0, 1 - 0.8 * abs(wave(t, n)), 1),
                                          "Body/Copter": (0, 0, 0, 1, 1, 0.7)}),
        "Activated": (0.2, lambda t, n: {"Body/Copter/Rotor": (0, 0, 0, wave(t, n, 0.25), 1)}),
        "Deploy": (1.0, lambda t, n: {"Body/Copter": (20 * ease(t, n), -60 * ease(t, n), -8, 1, 1, 1 - ease(t, n)),
                                      "Body/Copter/Rotor": (0, 0, 0, wave(t, n / 4), 1)}),
    },
    icon_animation="Activated")


# ---- mine ----

MINE = deck_object(
    "decks",
    [("Body", 0, 0), ("Body/Light", 0, -16), ("Dirt", 0, -2), ("Blast", 0, -14, {"rest": HIDDEN})],
    [("mine", "Body", (0, -10)), ("light", "Body/Light", (0, 0)), ("dirt", "Dirt", (0, 0)),
     ("blast", "Blast", (0, 0))],
    {
        "Activating": (1.0, lambda t, n: {"Body": (0, 8, 0, 1, 1, 0.4), "Body/Light": HIDDEN}),
        "Rising": (0.5, lambda t, n: {"Body": (0, 8 * (1 - ease(t, n)), 0, 1, 1, 0.4 + 0.6 * ease(t, n)),
                                      "Dirt": (0, 0, 0, 1, 1, 1 - ease(t, n)), "Body/Light": HIDDEN}),
        "Activated": (0.6, lambda t, n: {"Dirt": HIDDEN,
                                         "Body/Light": (0, 0, 0, 1, 1, 0.3 + 0.7 * abs(wave(t, n, 0.25)))}),
        "Explosion": (0.5, combine(burst("Blast", 1.5),
                                   lambda t, n: {"Dirt": HIDDEN, "Body": (0, 0, 0, 1, 1, 1 - ease(t, 0.3 * n))})),
    },
    icon_animation="Activated")


# ---- watering can ----

WATER_CAN = deck_object(
    "decks",
    [("Body", 0, 0), ("Body/Can", 0, -40), ("Body/Can/Drops", 30, 14, {"rest": HIDDEN})],
    [("can", "Body/Can", (0, 0)), ("drops", "Body/Can/Drops", (0, 0))],
    {
        "Idle": (1.0, breathe(0.02)),
        "Water": (1.0, lambda t, n: {"Body/Can": (0, 0, 25 * ease(t, 0.3 * n) * (1 - ease(t - 0.7 * n, 0.3 * n))),
                                     "Body/Can/Drops": (0, 6 * wave(t, n / 4), 0, 1, 1,
                                                        ease(t, 0.3 * n) * (1 - ease(t - 0.7 * n, 0.3 * n)))}),
    },
    icon_animation="Idle")

RIGS = {
    "AcidTrap": ACID_TRAP,
    "Decoy": DECOY,
    "Drill": DRILL,
    "ExplosiveBarrel": BARREL,
    "Helicowpter": HELICOWPTER,
    "Mine": MINE,
    "WaterCan": WATER_CAN,
}
