"""The creep kinds: one body plan (the grunt's joints) with each kind's own
pieces; pieces that only show in some states rest hidden and are shown by
the animations of those states (the "UnderCover", "Berserk" and "Unarmed"
names the kinds play)."""
from math import pi, sin

from rigs import alien_animations, damage_corners, ease, grow_in, wave

HIDDEN = (0, 0, 0, 0, 0, 0)
SHOWN = (0, 0, 0, 1, 1, 1)
# The skill's effect: the creep's state acts on this message.
SKILL_EVENT = "DoEvent Skill"


def merged(*motions):
    def motion(t, n):
        moves = {}
        for part in motions:
            moves.update(part(t, n))
        return moves
    return motion


def show(*joints):
    return lambda t, n: {joint: SHOWN for joint in joints}


def with_suffix(animations, suffix, *joints):
    """Every animation again under name + suffix, with the joints shown."""
    extra = {}
    for name, entry in animations.items():
        extra[name + suffix] = (entry[0], merged(entry[1], show(*joints))) + tuple(entry[2:])
    return extra


def cast(t, n):
    """Arms up, a hop at the middle: the skill goes off there."""
    x = sin(pi * t / n)
    return {"Body": (0, -8 * x, 0, 1 + 0.1 * x, 1 - 0.1 * x), "Body/ArmL": (0, -6, 150 * x),
            "Body/ArmR": (0, -6, -150 * x)}


def burst(joint):
    return lambda t, n: {joint: (0, 0, 40 * t / n, 0.3 + 1.2 * ease(t, n), 0.3 + 1.2 * ease(t, n),
                                 1 - ease(t, n) if t > n * 0.5 else 1)}


def kind(folder, extras, animations, leg="leg"):
    """extras: (piece, joint, x, y, (cx, cy), behind, rest) per added piece."""
    joints = [("Body", 0, -27), ("Body/LegL", -11, 19), ("Body/LegR", 11, 19),
              ("Body/ArmL", -24, 2), ("Body/ArmR", 24, 2)]
    back, front = [], []
    for piece, joint, x, y, centre, behind, rest in extras:
        if joint not in [j[0] for j in joints]:
            joints.append((joint, x, y, {"rest": rest}) if rest else (joint, x, y))
        (back if behind else front).append((piece, joint, centre))
    parts = [("creeps/shared/shadow", "Root", (0, 3)), (leg, "Body/LegL", (0, 4)), (leg, "Body/LegR", (0, 4))]
    parts += back + [("body", "Body", (0, 0))] + front
    parts += [("arm", "Body/ArmL", (0, 8), {"flip": True}), ("arm", "Body/ArmR", (0, 8))]
    joints += damage_corners(-16, -12, 16, 20)
    return {"folder": "creeps/" + folder, "icon": 96, "joints": joints, "parts": parts, "animations": animations}


def skill_kind(folder, extras, effect_joint, walk_length=0.7):
    animations = alien_animations(False, walk_length, 5)
    animations["Skill"] = (0.8, merged(cast, burst(effect_joint)), [(0.4, SKILL_EVENT)])
    return kind(folder, extras, animations)


CLOWN = kind("clown", [("hat", "Body/Hat", 0, -24, (0, -10), False, None)], alien_animations(False, 0.6, 6))

FREEZER = skill_kind("freezer", [("crown", "Body/Crown", 0, -23, (0, -5), False, None),
                                 ("burst", "Burst", 0, -30, (0, 0), True, HIDDEN)], "Burst")

METAL_HEAD = skill_kind("metalhead", [("guitar", "Body/ArmR/Guitar", 0, 16, (4, 0), False, None),
                                      ("notes", "Notes", 0, -70, (0, 0), False, HIDDEN)], "Notes")

PROFESSOR = skill_kind("professor", [("flask", "Body/ArmR/Flask", 0, 18, (0, 0), False, None),
                                     ("bubble", "Bubble", 0, -30, (0, 0), True, HIDDEN)], "Bubble")

MAID = kind("maid", [("cap", "Body/Cap", 0, -23, (0, -3), False, None),
                     ("vacuum", "Body/ArmR/Vacuum", 6, 14, (8, 4), False, None)], alien_animations(False, 0.6, 5),
            "creeps/shared/leg")


def incognito_animations():
    plain = alien_animations(False, 0.8, 4)
    covered = with_suffix(plain, "UnderCover", "Body/Coat", "Body/Hat")
    # Unmasking: the coat and hat fly off.
    plain["Skill"] = (0.7, lambda t, n: {"Body/Coat": (-30 * ease(t, n), -20 * ease(t, n), -60 * ease(t, n), 1, 1,
                                                       1 - ease(t, n)),
                                         "Body/Hat": (20 * ease(t, n), -50 * ease(t, n), 90 * ease(t, n), 1, 1,
                                                      1 - ease(t, n)),
                                         "Body": (0, -6 * sin(pi * t / n))})
    plain.update(covered)
    return plain


INCOGNITO = kind("incognito", [("coat", "Body/Coat", 0, 8, (0, 0), False, HIDDEN),
                               ("hat", "Body/Hat", 0, -24, (0, -4), False, HIDDEN)], incognito_animations())


def ninja_animations(swap):
    """swap: the red ninja's death is a swap with a log, which its state
    spawns on the message, under cover of the smoke."""
    animations = alien_animations(False, 0.45, 7)
    tails = lambda t, n: {"Body/Tails": (0, 0, 15 * wave(t, n))}
    walk = animations["GoToCow"]
    animations["GoToCow"] = (walk[0], merged(walk[1], tails))
    smoke = lambda t, n: {"Smoke": (0, -10 * ease(t, n), 0, 0.4 + 0.9 * ease(t, n), 0.4 + 0.9 * ease(t, n),
                                    1 - ease(t * 2 - n, n) if t > n * 0.5 else 1)}
    # Whisked away behind the smoke rather than squashed like the others.
    vanish = lambda t, n: {"Body": (0, -16 * ease(t, n * 0.5), 0, 1, 1, 1 - ease(t, n * 0.4))}
    die = animations["Die"]
    animations["Die"] = (die[0], merged(vanish, smoke), die[2] + ([(die[0] * 0.4, SKILL_EVENT)] if swap else []))
    animations["Spawn"] = (0.6, merged(animations["Spawn"][1],
                                       lambda t, n: {"Smoke": (0, -10 * ease(t, n), 0, 1.3 - 0.5 * ease(t, n),
                                                               1.3 - 0.5 * ease(t, n), 1 - ease(t, n))}))
    return animations


def ninja(folder, swap):
    return kind(folder, [("creeps/shared/tails", "Body/Tails", -18, -6, (-10, 0), True, None),
                         ("creeps/shared/smoke", "Smoke", 0, -26, (0, 0), False, HIDDEN)], ninja_animations(swap),
                "creeps/shared/leg")


NINJA_RED = ninja("ninjared", True)
# What a log left alone too long turns back into: a ninja with no log left.
NINJA_BLUE = ninja("ninjablue", False)


def log_smoke(t, n):
    return {"Smoke": (0, -12 * ease(t, n), 0, 0.8 + 0.6 * ease(t, n), 0.8 + 0.6 * ease(t, n), 1 - ease(t, n))}


def log_respawn(t, n):
    """Rattles, then goes up in smoke: the ninja comes out at the message."""
    x = ease(t, n)
    shake = 4 * wave(t, n / 6) * (1 - x)
    return {"Log": (shake, -6 * x, 0, 1 - 0.4 * x, 1 - 0.4 * x, 1 - x),
            "Smoke": (0, -12 * x, 0, 0.5 + 0.9 * x, 0.5 + 0.9 * x, 1 if t < n * 0.6 else 1 - ease(t - n * 0.6, n * 0.4))}


# The red ninja's stand-in: a log with its headband tied round it.
NINJA_LOG = {
    "folder": "creeps/ninjalog",
    "icon": 80,
    "icon_origin": (40, 56),
    "joints": [("Log", 0, -14), ("Smoke", 0, -20, {"rest": HIDDEN})],
    "parts": [("shadow", "Root", (0, 2)), ("log", "Log", (0, 0)), ("creeps/shared/smoke", "Smoke", (0, 0))],
    "animations": {
        "Spawn": (0.6, merged(lambda t, n: {"Log": (0, -10 * (1 - ease(t, n * 0.5)), 0, 1, 1, ease(t, n * 0.3))},
                              log_smoke)),
        "Idle": (1.6, lambda t, n: {"Log": (0, 0, 0, 1 + 0.01 * wave(t, n), 1 - 0.01 * wave(t, n))}),
        "BeingDestroyed": (0.4, lambda t, n: {"Log": (2 * wave(t, n / 2), 0, 3 * wave(t, n / 2))}),
        "Destruction": (0.6, lambda t, n: {"Log": (0, 6 * ease(t, n), 0, 1 + 0.2 * ease(t, n), 1 - 0.6 * ease(t, n),
                                                   1 - ease(t, n))}),
        "RespawnNinja": (1.0, log_respawn, [(0.6, SKILL_EVENT)]),
    },
}

def roadie_animations():
    plain = alien_animations(False, 0.7, 5)
    rage = with_suffix(plain, "Berserk", "Body/Rage")
    rage["SkillBerserk"] = (0.8, lambda t, n: {"Body/Rage": (0, 0, 0, ease(t, n) * 1.2, ease(t, n) * 1.2, 1),
                                               "Body": (0, 0, 10 * wave(t, n / 4), 1 + 0.1 * ease(t, n),
                                                        1 + 0.1 * ease(t, n))})
    plain.update(rage)
    return plain


ROADIE = kind("roadie", [("cap", "Body/Cap", 0, -22, (2, -4), False, None),
                         ("rage", "Body/Rage", 0, -3, (0, 0), True, HIDDEN)], roadie_animations())


def soldier_animations():
    armed = alien_animations(False, 0.7, 5)
    armed["Skill"] = (0.5, lambda t, n: {"Body": (0, 6 * ease(t, n), 0, 1.1, 0.9 * (1 - 0.1 * ease(t, n)))})
    armed["Jumping"] = (0.6, lambda t, n: {"Body": (0, 0, 20 * wave(t, n)), "Body/ArmL": (0, -6, 150),
                                           "Body/ArmR": (0, -6, -150)})
    armed["Land"] = (0.3, lambda t, n: {"Body": (0, 0, 0, 1 + 0.2 * (1 - ease(t, n)), 1 - 0.2 * (1 - ease(t, n)))})
    unarmed = with_suffix(armed, "Unarmed", "Body/Rocket")
    # The soldier is unarmed from the moment it uses its one jump, so that
    # jump plays the unarmed names: the pack stays on for the take-off and
    # the flight, falls off on landing, and is gone from then on.
    drop = lambda t, n: {"Body/Rocket": (-12 * ease(t, n), 18 * ease(t, n), -70 * ease(t, n), 1, 1, 1 - ease(t, n))}
    for name, entry in unarmed.items():
        if name in ("SkillUnarmed", "JumpingUnarmed"):
            continue
        gone = drop if name == "LandUnarmed" else lambda t, n: {"Body/Rocket": HIDDEN}
        unarmed[name] = (entry[0], merged(entry[1], gone)) + tuple(entry[2:])
    armed.update(unarmed)
    return armed


SOLDIER = kind("soldier", [("rocket", "Body/Rocket", -20, -2, (0, 0), True, None),
                           ("helmet", "Body/Helmet", 0, -22, (0, -4), False, None)], soldier_animations())


def teleporter_animations():
    animations = alien_animations(False, 0.6, 5)
    animations["OpenPortal"] = (1.0, merged(cast, lambda t, n: {"Ring": (0, 0, 0, ease(t, n), ease(t, n),
                                                                         1 - ease(t, n) * 0.5)}),
                                [(0.5, SKILL_EVENT)])
    return animations


TELEPORTER = kind("teleporter", [("ring", "Ring", 0, 0, (0, 0), True, HIDDEN)], teleporter_animations())

RIGS = {
    "Clown": CLOWN,
    "Freezer": FREEZER,
    "MetalHead": METAL_HEAD,
    "Professor": PROFESSOR,
    "Maid": MAID,
    "Incognito": INCOGNITO,
    "NinjaRed": NINJA_RED,
    "NinjaBlue": NINJA_BLUE,
    "NinjaLog": NINJA_LOG,
    "Roadie": ROADIE,
    "Soldier": SOLDIER,
    "TeleportUser": TELEPORTER,
}

# Damage pictures for the dark-bodied kinds: the plain ones' dark scratches
# vanish on them, so these scratch and crack in a pale colour.
PICTURES = {
    "Effects/DamageDark1": ("damage", "dark1", None),
    "Effects/DamageDark2": ("damage", "dark2", None),
    "Effects/DamageDark3": ("damage", "dark3", None),
}
