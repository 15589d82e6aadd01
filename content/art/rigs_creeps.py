"""The creep kinds: one body plan (the grunt's joints) with each kind's own
pieces; pieces that only show in some states rest hidden and are shown by
the animations of those states (the "UnderCover", "Berserk" and "Unarmed"
names the kinds play)."""
from math import pi, sin

from rigs import alien_animations, ease, grow_in, wave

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


def kind(folder, extras, animations):
    """extras: (piece, joint, x, y, (cx, cy), behind, rest) per added piece."""
    joints = [("Body", 0, -27), ("Body/LegL", -11, 19), ("Body/LegR", 11, 19),
              ("Body/ArmL", -24, 2), ("Body/ArmR", 24, 2)]
    back, front = [], []
    for piece, joint, x, y, centre, behind, rest in extras:
        if joint not in [j[0] for j in joints]:
            joints.append((joint, x, y, {"rest": rest}) if rest else (joint, x, y))
        (back if behind else front).append((piece, joint, centre))
    parts = [("shadow", "Root", (0, 3)), ("leg", "Body/LegL", (0, 4)), ("leg", "Body/LegR", (0, 4))]
    parts += back + [("body", "Body", (0, 0))] + front
    parts += [("arm", "Body/ArmL", (0, 8), {"flip": True}), ("arm", "Body/ArmR", (0, 8))]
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
                     ("vacuum", "Body/ArmR/Vacuum", 6, 14, (8, 4), False, None)], alien_animations(False, 0.6, 5))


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


def ninja_animations():
    animations = alien_animations(False, 0.45, 7)
    tails = lambda t, n: {"Body/Tails": (0, 0, 15 * wave(t, n))}
    walk = animations["GoToCow"]
    # It leaves something behind once a stride cycle.
    animations["GoToCow"] = (walk[0], merged(walk[1], tails), [(walk[0] * 0.5, SKILL_EVENT)])
    return animations


NINJA_RED = kind("ninjared", [("tails", "Body/Tails", -18, -6, (-10, 0), True, None)], ninja_animations())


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
    # Unarmed, the rocket pack is gone: those names hide it again.
    for name, entry in unarmed.items():
        unarmed[name] = (entry[0], merged(entry[1], lambda t, n: {"Body/Rocket": HIDDEN})) + tuple(entry[2:])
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
    "Roadie": ROADIE,
    "Soldier": SOLDIER,
    "TeleportUser": TELEPORTER,
}
