"""How the SVG pieces make the game's actors, pictures and maps.

RIGS: one entry per actor skin. "folder" holds its pieces (a piece named by a
path, such as "creeps/shared/shadow", is shared by several rigs and lives
under content/art itself); "joints" lists
(path, x, y[, options]): the joint's rest position relative to its parent (paths hang
below an implicit "Root"; "Pivot" is added at the origin, which is the
actor's position on the ground, and "Ground" there for the pieces given
the joint "Root", such as shadows). "parts" lists (piece, joint, (cx, cy)[,
options]) back to front: the piece's centre in its joint's space; options
"flip" mirrors it, "scale" sizes it. A joint's option "rest" is the move it
keeps when a motion leaves it out (a hidden muzzle flash, say). "animations" maps each name the actor's
states play to (length in seconds, motion[, messages]); a motion answers, for a time
and the length, {joint path: (dx, dy, degrees, sx, sy, alpha[, red, green,
blue])} moved from the rest position (shorter tuples leave the rest at rest;
the colour tints the joint's pieces and those of the joints below it). Messages are (time,
text) pairs the animation raises, such as "PlaySound Data/Sounds/Cow.wav".

PICTURES: single pictures with a material each, {Data/Textures name:
(folder, piece, material flags)}. MAPS: map layouts, drawn from the tile
pieces, with the flags and the path of their map files.
"""
from math import cos, pi, sin


def wave(time, period, phase=0.0):
    return sin(2.0 * pi * (time / period + phase))


def ease(time, length):
    """0 to 1 over the length, slow at both ends."""
    x = min(max(time / length, 0.0), 1.0) if length > 0 else 1.0
    return x * x * (3.0 - 2.0 * x)


def pop(time, length):
    """A scale growing from nothing, overshooting a little, settling at 1."""
    x = min(time / length, 1.0)
    return 1.0 + 0.25 * sin(pi * x) if x > 0.5 else 2.5 * x * (1.0 - 0.2 * x) / 1.1


def shrink_fade(joint, rise=0.0):
    return lambda t, n: {joint: (0, -rise * ease(t, n), 0, 1 - ease(t, n), 1 - ease(t, n), 1 - ease(t, n))}


def grow_in(joint):
    return lambda t, n: {joint: (0, 0, 0, pop(t, n), pop(t, n), ease(t, n * 0.5))}


def with_snaps(rig, pose=None):
    """The rig with the two animations the build tool plays on a deck
    element held over a tile: "SnapOn" where it may be built and "SnapOff"
    where it may not. Both show the element still in the pose of its deck
    icon (pose names another animation, "" none), see-through, as something
    not yet built; SnapOff tints it red."""
    pose = rig.get("icon_animation", "Idle") if pose is None else pose
    motion = rig["animations"][pose][1] if pose else (lambda t, n: {})
    length = rig["animations"][pose][0] if pose else 1.0
    tops = ["Ground"] + [joint[0] for joint in rig["joints"] if "/" not in joint[0]]
    rests = {joint[0]: joint[3].get("rest", ()) for joint in rig["joints"] if len(joint) > 3}

    def snapped(alpha, tint):
        def still(t, n):
            moves = dict(motion(0.0, length))
            for joint in tops:
                move = tuple(moves.get(joint, rests.get(joint, ())))
                move += (0, 0, 0, 1, 1, 1)[len(move):]
                moves[joint] = move[:5] + (move[5] * alpha,) + tint
            return moves
        return still

    rig["animations"]["SnapOn"] = (0.5, snapped(0.75, (1, 1, 1)))
    rig["animations"]["SnapOff"] = (0.5, snapped(0.75, (1, 0.3, 0.25)))
    return rig


# ---- cow ----

MOO = "PlaySound Data/Sounds/Cow.wav"

def cow_walk(stride, bob, lift=0.0, wobble=0.0):
    def motion(t, n):
        swing = stride * wave(t, n)
        return {
            "Body": (0, -lift - abs(bob * wave(t, n)), wobble * wave(t, n, 0.25)),
            "Body/LegFrontNear": (0, 0, swing), "Body/LegBackFar": (0, 0, swing),
            "Body/LegFrontFar": (0, 0, -swing), "Body/LegBackNear": (0, 0, -swing),
            "Body/Head": (0, 0, -4 * wave(t, n, 0.1)),
            "Body/Tail": (0, 0, 15 * wave(t, n)),
        }
    return motion


def cow_idle(t, n):
    # Head down to the grass in the middle of the loop, a chew, head up.
    graze = min(1.0, 2.0 * max(0.0, sin(pi * t / n)) ** 2)
    chew = 2 * graze * max(0.0, wave(t, n / 6))
    return {"Body/Head": (2 * graze, 10 * graze + chew, 35 * graze), "Body/Tail": (0, 0, 18 * wave(t, n / 2))}


def cow_lifted(height, flail):
    def motion(t, n):
        kick = flail * wave(t, n / 2)
        return {"Body": (0, -height - 2 * wave(t, n), 6 * wave(t, n)),
                "Body/LegFrontNear": (0, 0, kick), "Body/LegBackFar": (0, 0, kick),
                "Body/LegFrontFar": (0, 0, -kick), "Body/LegBackNear": (0, 0, -kick),
                "Body/Head": (0, -2, -15), "Body/Tail": (0, 0, 30 * wave(t, n / 2))}
    return motion


def cow_abducted(t, n):
    up = ease(t, n)
    base = cow_lifted(14, 30)(t, n)
    base["Body"] = (0, -14 - 70 * up, 20 * up, 1 - 0.7 * up, 1 - 0.7 * up, 1 - up)
    return base


def cow_dropped(t, n):
    x = t / n
    height = 14 * abs(cos(pi * x * 1.5)) * (1 - x)
    return {"Body": (0, -height, 0, 1 + 0.1 * (1 - x) * wave(t, n / 3), 1), "Body/Head": (0, 0, -10 * (1 - x))}


def cow_teleport(out, lifted=0.0):
    def motion(t, n):
        x = ease(t, n)
        size = x if out else 1 - x
        return {"Body": (0, -lifted, 360 * (1 - size) * 0.25, size, size * 1.1, size)}
    return motion


# The cow stands low in its tile, her ears and muzzle inside it: on a
# pasture's edge row she stays in front of the fence instead of on its rail.
COW = {
    "folder": "cow",
    "icon": 96,
    # The icon keeps the cow where it stood before she was lowered.
    "icon_origin": (52, 53.2),
    "joints": [("Body", -4, -8), ("Body/LegBackFar", -14, 11), ("Body/LegFrontFar", 18, 11),
               ("Body/LegBackNear", -19, 13), ("Body/LegFrontNear", 13, 13), ("Body/Tail", -28, -9),
               ("Body/Head", 25, -10)],
    "parts": [("shadow", "Root", (-4, 17)),
              ("leg", "Body/LegBackFar", (0, 6)), ("leg", "Body/LegFrontFar", (0, 6)),
              ("tail", "Body/Tail", (-2, 8)),
              ("leg", "Body/LegBackNear", (0, 6)), ("leg", "Body/LegFrontNear", (0, 6)),
              ("body", "Body", (0, 0)), ("head", "Body/Head", (7, -3))],
    "animations": {
        "Idle": (2.4, cow_idle),
        "ComeBack": (0.8, cow_walk(20, 1.5)),
        "StartRun": (0.3, lambda t, n: {"Body": (0, -2 * ease(t, n), -8 * ease(t, n))}),
        "Run": (0.45, cow_walk(35, 4, wobble=-8)),
        "Grabbed": (0.4, lambda t, n: {"Body": (0, -14 * ease(t, n), 8 * wave(t, n))}, [(0, MOO)]),
        "Carried": (0.8, cow_lifted(14, 30)),
        "Abduction": (1.2, cow_abducted, [(0.1, MOO)]),
        "Dropped": (0.6, cow_dropped),
        "TakeOff": (0.4, lambda t, n: {"Body": (0, -20 * ease(t, n), -15 * ease(t, n))}),
        "Fly": (0.6, cow_lifted(20, 40)),
        "Land": (0.4, lambda t, n: {"Body": (0, -20 * (1 - ease(t, n)), -15 * (1 - ease(t, n)))}),
        "TeleportIn": (0.5, cow_teleport(False)),
        "TeleportOut": (0.5, cow_teleport(True)),
        "CarriedTeleportIn": (0.5, cow_teleport(False, 14)),
        "CarriedTeleportOut": (0.5, cow_teleport(True, 14)),
        "RocketJump": (0.6, cow_lifted(24, 45)),
    },
}


def shifted(motion, dx, dy, settle=False):
    """The motion with the whole cow moved by (dx, dy); settling, the move
    shrinks to nothing over the animation."""
    def moved(t, n):
        moves = dict(motion(t, n))
        body = tuple(moves.get("Body", ()))
        body += (0, 0)[len(body):]
        share = 1 - ease(t, n) if settle else 1
        moves["Body"] = (body[0] + dx * share, body[1] + dy * share) + body[2:]
        return moves
    return moved


# A carrier holding several cows at once (the boss) gives each its place in
# the group: the cow plays its carried animations with "Pos" and the place's
# number added, held beside and above the carrier, as many as the pastures
# round a grab point. A dropped member falls from its place to the ground.
GROUP_PLACES = [(-56, -12), (56, -12), (0, -104), (-52, -70), (52, -70), (-34, -140), (34, -140), (0, -176)]
for _name in ("Grabbed", "Carried", "Abduction", "CarriedTeleportIn", "CarriedTeleportOut", "Dropped"):
    _length, _motion, *_messages = COW["animations"][_name]
    for _place, (_dx, _dy) in enumerate(GROUP_PLACES, 1):
        COW["animations"]["%sPos%d" % (_name, _place)] = (_length, shifted(_motion, _dx, _dy, _name == "Dropped"),
                                                         *_messages)


# ---- aliens ----

def alien_walk(step, sway, arms, carrying=False, antenna=True):
    def motion(t, n):
        left, right = max(0.0, wave(t, n)), max(0.0, -wave(t, n))
        moves = {
            "Body": (0, -2 * abs(wave(t, n)), sway * wave(t, n)),
            "Body/LegL": (0, -step * left), "Body/LegR": (0, -step * right),
        }
        if carrying:
            moves["Body/ArmL"] = (0, -6, 160 + 8 * wave(t, n))
            moves["Body/ArmR"] = (0, -6, -160 - 8 * wave(t, n))
        else:
            moves["Body/ArmL"] = (0, 0, arms * wave(t, n))
            moves["Body/ArmR"] = (0, 0, arms * wave(t, n))
        if antenna:
            moves["Body/Antenna"] = (0, 0, -10 * wave(t, n, 0.2))
        return moves
    return motion


def alien_idle(antenna=True):
    def motion(t, n):
        breathe = 0.04 * wave(t, n)
        moves = {"Body": (0, 0, 0, 1 + breathe, 1 - breathe), "Body/ArmL": (0, 0, 6 * wave(t, n)),
                 "Body/ArmR": (0, 0, -6 * wave(t, n))}
        if antenna:
            moves["Body/Antenna"] = (0, 0, 12 * wave(t, n, 0.3))
        return moves
    return motion


def alien_die(t, n):
    x = ease(t, n)
    return {"Body": (0, 10 * x, 25 * x, 1 + 0.5 * x, 1 - 0.7 * x, 1 - x),
            "Body/ArmL": (0, 0, 90 * x), "Body/ArmR": (0, 0, -90 * x)}


def alien_hit(t, n):
    x = sin(pi * t / n)
    return {"Body": (-3 * x, 0, -10 * x, 1 + 0.15 * x, 1 - 0.15 * x, 1 - 0.4 * x)}


def alien_escape(t, n):
    x = ease(t, n)
    return {"Body": (0, -40 * x, 0, 1 - 0.6 * x, 1 + 0.4 * x, 1 - x),
            "Body/ArmL": (0, -6, 160), "Body/ArmR": (0, -6, -160)}


def alien_animations(antenna, walk_length, step):
    return {
        "Idle": (1.2, alien_idle(antenna)),
        "Spawn": (0.6, grow_in("Body")),
        "GoToCow": (walk_length, alien_walk(step, 5, 25, antenna=antenna)),
        "CarryCow": (walk_length * 1.25, alien_walk(step * 0.6, 3, 0, carrying=True, antenna=antenna)),
        "Escape": (0.8, alien_escape),
        "Die": (0.7, alien_die, [(0, "PlaySound Data/Sounds/Pop.wav")]),
        "Hit": (0.2, alien_hit),
        "TeleportIn": (0.5, shrink_fade("Body")),
        "TeleportOut": (0.5, grow_in("Body")),
    }


GRUNT = {
    "folder": "grunt",
    "icon": 96,
    "joints": [("Body", 0, -27), ("Body/LegL", -11, 19), ("Body/LegR", 11, 19), ("Body/Antenna", 5, -22),
               ("Body/ArmL", -24, 2), ("Body/ArmR", 24, 2)],
    "parts": [("creeps/shared/shadow", "Root", (0, 3)), ("leg", "Body/LegL", (0, 4)), ("leg", "Body/LegR", (0, 4)),
              ("antenna", "Body/Antenna", (0, -9)), ("body", "Body", (0, 0)),
              ("arm", "Body/ArmL", (0, 8), {"flip": True}), ("arm", "Body/ArmR", (0, 8))],
    "animations": alien_animations(True, 0.7, 5),
}

RUNNER = {
    "folder": "runner",
    "icon": 96,
    "joints": [("Body", 0, -32), ("Body/LegL", -7, 21), ("Body/LegR", 7, 21),
               ("Body/ArmL", -17, 6), ("Body/ArmR", 17, 6)],
    "parts": [("shadow", "Root", (0, 3)), ("leg", "Body/LegL", (0, 7)), ("leg", "Body/LegR", (0, 7)),
              ("body", "Body", (0, 0)), ("arm", "Body/ArmL", (0, 7), {"flip": True}), ("arm", "Body/ArmR", (0, 7))],
    "animations": alien_animations(False, 0.4, 7),
}


def damage_corners(left, top, right, bottom):
    """The corners of the damage pictures drawn over a hurt alien, on its
    body so that they bob with it (top-left, top-right, bottom-left,
    bottom-right, as the quad takes them)."""
    return [("Body/DUMMY_DAMAGE_0", left, top), ("Body/DUMMY_DAMAGE_1", right, top),
            ("Body/DUMMY_DAMAGE_2", left, bottom), ("Body/DUMMY_DAMAGE_3", right, bottom)]


GRUNT["joints"] += damage_corners(-20, -16, 20, 24)
RUNNER["joints"] += damage_corners(-16, -10, 16, 22)


# ---- the cannon tower ----

HIDDEN = (0, 0, 0, 0, 0, 0)


def tower_fire(recoil, squash):
    def motion(t, n):
        x = max(0.0, 1.0 - t / (n * 0.6))
        flash = max(0.0, 1.0 - t / (n * 0.4))
        return {"Base/Turret/Barrel": (0, recoil * x, 0, 1 + 0.1 * x, 1 - 0.15 * x),
                "Base/Turret": (0, squash * x, 0, 1 + 0.05 * x, 1 - 0.05 * x),
                "Base/Turret/Barrel/Flash": (0, 0, 40 * t / n, 0.6 + 0.6 * flash, 0.6 + 0.6 * flash,
                                             1 if flash > 0 else 0)}
    return motion


def tower_shake(amount):
    return lambda t, n: {"Base": (amount * wave(t, n / 3), 0, amount * 0.5 * wave(t, n / 2)),
                         "Base/Turret/Barrel": (0, 0, 0, 1, 1 + 0.05 * wave(t, n / 2))}


def tower_droop(start, end):
    def motion(t, n):
        x = start + (end - start) * ease(t, n)
        return {"Base/Turret/Barrel": (0, 4 * x, 35 * x), "Base/Turret": (0, 2 * x, 0, 1, 1 - 0.08 * x)}
    return motion


def tower_setup(t, n):
    size = pop(t, n)
    return {"Base": (0, 8 * (1 - ease(t, n)), 0, size, size, ease(t, n * 0.5))}


def tower_unbolt(t, n):
    """An alien taking the tower apart: the barrel comes loose and lifts off
    its turret, the turret rocks on its bolts, and the whole tower blinks red,
    so a tower about to be lost is seen where it stands."""
    lift = abs(wave(t, n / 2))
    red = 0.5 + 0.5 * wave(t, n / 2, 0.25)
    tint = (1, 1 - 0.6 * red, 1 - 0.65 * red)
    return {"Base": (1.5 * wave(t, n / 4), 0, 2 * wave(t, n / 3), 1, 1, 1) + tint,
            "Base/Turret": (0, -3 * lift, 8 * wave(t, n / 2)),
            "Base/Turret/Barrel": (5 * lift, -9 * lift, 30 * lift)}


def tower_destroy(t, n):
    x = ease(t, n)
    return {"Base": (0, 20 * x, 10 * wave(t, n / 3) * (1 - x), 1 + 0.2 * x, 1 - 0.8 * x, 1 - x),
            "Base/Turret/Barrel": (10 * x, 0, 60 * x)}


CANNON = {
    "folder": "cannon",
    "icon": 96,
    "icon_origin": (48, 56),
    "joints": [("Base", 0, 12), ("Base/Turret", 0, -14), ("Base/Turret/Barrel", 0, -14),
               ("Base/Turret/Barrel/DUMMY_FIRE", 0, -30), ("Base/Turret/Barrel/Flash", 0, -34, {"rest": HIDDEN})],
    "parts": [("base", "Base", (0, 0)), ("barrel", "Base/Turret/Barrel", (0, -14)),
              ("turret", "Base/Turret", (0, -10)), ("flash", "Base/Turret/Barrel/Flash", (0, 0))],
    "animations": {
        "Setup": (0.6, tower_setup),
        "Idle": (1.6, lambda t, n: {"Base/Turret": (0, 0, 0, 1 + 0.02 * wave(t, n), 1 - 0.02 * wave(t, n))}),
        "Fire": (0.4, tower_fire(7, 2)),
        "BeginOverclocked": (0.4, tower_shake(2)),
        "IdleOverclocked": (0.4, tower_shake(1.5)),
        "FireOverclocked": (0.25, tower_fire(8, 3)),
        "EndOverclocked": (0.4, tower_droop(0, 0.5)),
        "BeginDown": (0.4, tower_droop(0.5, 1)),
        "Down": (1.2, lambda t, n: tower_droop(1, 1)(t, n) | {"Base": (0, 0, 1.5 * wave(t, n))}),
        "EndDown": (0.4, tower_droop(1, 0)),
        "Disassembled": (1.0, tower_unbolt),
        "Destroy": (0.6, tower_destroy),
    },
}
with_snaps(CANNON)


# ---- Barney ----

def barney_idle(t, n):
    return {"Body": (0, 0, 0, 1 + 0.02 * wave(t, n), 1 - 0.02 * wave(t, n)), "Body/Head": (0, 0, 5 * wave(t, n / 2)),
            "Body/ArmR": (0, 0, -10 + 6 * wave(t, n))}


def barney_work(t, n):
    hit = abs(wave(t, n))
    return {"Body/ArmR": (0, 0, -120 + 90 * hit), "Body/Head": (0, 2 * hit, -6 * hit),
            "Body": (0, 1.5 * hit)}


def barney_cheer(t, n):
    jump = abs(sin(pi * t / n))
    return {"Body": (0, -10 * jump), "Body/ArmL": (0, 0, 150 * jump), "Body/ArmR": (0, 0, -150 * jump),
            "Body/Head": (0, -2 * jump, 8 * wave(t, n))}


BARNEY = {
    "folder": "barney",
    "icon": 96,
    "joints": [("Body", 0, -24), ("Body/Head", 0, -18), ("Body/ArmL", -22, -10), ("Body/ArmR", 22, -10),
               ("Body/ArmR/Wrench", 0, 19)],
    "parts": [("shadow", "Root", (0, 3)), ("arm", "Body/ArmL", (0, 9), {"flip": True}), ("body", "Body", (0, 0)),
              ("head", "Body/Head", (0, -14)), ("wrench", "Body/ArmR/Wrench", (0, -6)),
              ("arm", "Body/ArmR", (0, 9))],
    "animations": {
        "Idle": (1.6, barney_idle),
        "Work": (0.8, barney_work),
        "GenerateCog": (0.6, barney_cheer),
        "Happy": (0.8, barney_cheer),
    },
}


# ---- the gear ----

GEAR = {
    "folder": "gear",
    "icon": 48,
    "icon_origin": (24, 34),
    "joints": [("Cog", 0, -10)],
    "parts": [("glow", "Cog", (0, 0)), ("cog", "Cog", (0, 0))],
    "animations": {
        "Spawn": (0.4, lambda t, n: {"Cog": (0, -12 * sin(pi * t / n), 90 * t / n, pop(t, n), pop(t, n))}),
        # Out of the tower's top, up and down onto the tile.
        "SpawnFromTower": (0.5, lambda t, n: {"Cog": (0, -36 * sin(pi * t / n), 180 * t / n, pop(t, n), pop(t, n))}),
        # Thrown by Barney, who stands on the left.
        "SpawnFromBarney": (0.6, lambda t, n: {"Cog": (-40 * (1 - ease(t, n)), -44 * sin(pi * t / n), 360 * t / n)}),
        "Idle": (2.0, lambda t, n: {"Cog": (0, 2 * wave(t, n), 45 * t / n)}),
        "Alert": (0.5, lambda t, n: {"Cog": (0, 0, 20 * wave(t, n), 1, 1, 0.55 + 0.45 * cos(2 * pi * t / n))}),
        "Despawn": (0.4, shrink_fade("Cog", 6)),
        "Grabbed": (0.25, lambda t, n: {"Cog": (0, -6 * ease(t, n), 0, 1 + 0.4 * ease(t, n), 1 + 0.4 * ease(t, n))},
                    [(0, "PlaySound Data/Sounds/Cog.wav")]),
        "TravelToGUI": (0.4, lambda t, n: {"Cog": (0, 0, 360 * t / n, 1.3, 1.3)}),
        "Register": (0.3, lambda t, n: {"Cog": (0, 0, 0, 1.3 - ease(t, n), 1.3 - ease(t, n), 1 - ease(t, n))}),
        # Sucked in by an alien's vacuum (the glide itself is the game's).
        "BeingVacuumed": (0.6, lambda t, n: {"Cog": (0, -4 * ease(t, n), 720 * t / n, 1 - 0.6 * ease(t, n),
                                                     1 - 0.6 * ease(t, n), 1 - 0.5 * ease(t, n))}),
    },
}


# ---- the ice over a frozen tower ----

def frost_motion(rime, block, shimmer=0.0):
    """Rime at the tower's foot and the ice block over it: each a pair
    (size, alpha), or a function of the time's share giving the pair."""
    def motion(t, n):
        x = t / n if n > 0 else 1.0
        moves = {}
        for joint, part in (("Rime", rime), ("Block", block)):
            size, alpha = part(x) if callable(part) else part
            glint = shimmer * wave(t, n) if alpha > 0 else 0.0
            moves[joint] = (0, 0, 0, size, size, max(0.0, min(1.0, alpha + glint)))
        return moves
    return motion


def growing(alpha):
    return lambda x: (pop(x, 1.0), alpha * min(1.0, 2 * x))


def breaking(size, alpha):
    return lambda x: (size * (1 + 0.15 * x), alpha * (1 - ease(x, 1.0)))


NONE = (1, 0)
# Level 1 (partly frozen) shows the rime; level 2 (frozen) the block as well.
# A thaw always plays the plain "Destroy": the level is 0 by then.
FROST = {
    "folder": "frost",
    "joints": [("Rime", 0, 22), ("Block", 0, -8)],
    "parts": [("block", "Block", (0, 0)), ("rime", "Rime", (0, 0))],
    "animations": {
        "Create": (0.5, frost_motion(growing(1.0), NONE)),
        "Idle": (1.6, frost_motion((1, 0.9), NONE, 0.08)),
        "Freeze": (0.4, frost_motion(growing(1.0), NONE)),
        "Destroy": (0.5, frost_motion(breaking(1, 1), breaking(1, 0.6))),
        "Create2": (0.5, frost_motion((1, 1), growing(0.9))),
        "Idle2": (1.6, frost_motion((1, 1), (1, 0.85), 0.08)),
        "Freeze2": (0.5, frost_motion((1, 1), growing(0.9))),
        "Destroy2": (0.5, frost_motion(breaking(1, 1), breaking(1, 0.85))),
    },
}


# ---- map objects ----

def portal_motion(size_from, size_to, spin=1.0):
    def motion(t, n):
        size = size_from + (size_to - size_from) * ease(t, n)
        return {"Ring": (0, 0, 0, size, size, min(1.0, size * 2)),
                "Ring/Flat": (0, 0, 0, 1, 0.45), "Ring/Flat/Swirl": (0, 0, -360 * spin * t / n)}
    return motion


def portal_shaken(t, n):
    """An open portal under attack: the ring trembles and flickers."""
    moves = portal_motion(1, 1, 2.0)(t, n)
    moves["Ring"] = (1.5 * wave(t, n / 4), 0, 4 * wave(t, n / 3), 1, 1, 0.75 + 0.25 * wave(t, n / 2))
    return moves


# A closed portal plays its names with "Closed" added: closed, it is a
# ring shrunk to nothing, whatever it is asked to play.
PORTAL = {
    "folder": "portal",
    "joints": [("Ring", 0, 0), ("Ring/Flat", 0, 0), ("Ring/Flat/Swirl", 0, 0)],
    "parts": [("ring", "Ring", (0, 0)), ("swirl", "Ring/Flat/Swirl", (0, 0))],
    "animations": {
        "Idle": (1.5, portal_motion(1, 1)),
        "Open": (0.5, portal_motion(0, 1)),
        "Close": (0.5, portal_motion(1, 0)),
        "IdleClosed": (1.0, portal_motion(0, 0)),
        "BeingDestroyed": (0.4, portal_shaken),
        "Destruction": (0.5, portal_motion(1, 0, 3.0)),
        "Spawn": (0.5, portal_motion(0, 1)),
    },
}


def obstacle(folder, piece, y):
    return {
        "folder": folder,
        "icon": 80,
        "icon_origin": (40, 56),
        "joints": [("Body", 0, y)],
        "parts": [(piece, "Body", (0, 0))],
        "animations": {
            "Idle": (2.0, lambda t, n: {"Body": (0, 0, 0, 1 + 0.015 * wave(t, n), 1 - 0.015 * wave(t, n))}),
            "Destruction": (0.6, lambda t, n: {"Body": (2 * wave(t, n / 4), 8 * ease(t, n), 0, 1 + 0.2 * ease(t, n),
                                                        1 - 0.6 * ease(t, n), 1 - ease(t, n))}),
            "BeingDestroyed": (0.4, lambda t, n: {"Body": (2 * wave(t, n / 2), 0)}),
        },
    }


# ---- effects ----

def effect(piece, length, motion):
    return {"folder": "effects", "joints": [("Shape", 0, 0)], "parts": [(piece, "Shape", (0, 0))],
            "animations": {"Play": (length, motion)}, "fps": 20}


PUFF = effect("puff", 0.5, lambda t, n: {"Shape": (0, -14 * ease(t, n), 0, 0.4 + 0.9 * ease(t, n),
                                                   0.4 + 0.9 * ease(t, n), 1 - ease(t, n))})
SPARK = effect("spark", 0.3, lambda t, n: {"Shape": (0, 0, 90 * t / n, 1.2 - ease(t, n), 1.2 - ease(t, n),
                                                     1 - 0.5 * ease(t, n))})
IMPACT = effect("ring", 0.35, lambda t, n: {"Shape": (0, 0, 0, 0.3 + 1.1 * ease(t, n), 0.3 + 1.1 * ease(t, n),
                                                      1 - ease(t, n))})
BOLT = effect("bolt", 0.3, lambda t, n: {"Shape": (0, 0, 12 * wave(t, n / 3), 1, 1 + 0.2 * wave(t, n / 2),
                                                   1 - 0.6 * ease(t, n))})


# ---- the zapper and the tool cursors ----

def zapper_fire(t, n):
    x = 1 - ease(t, n)
    return {"Gun": (-4 * x, 0, -8 * x), "Gun/Tip": (0, 0, 45 * t / n, 0.8 + 1.2 * x, 0.8 + 1.2 * x)}


ZAPPER = {
    "folder": "zapper",
    "joints": [("Gun", 0, 0), ("Gun/Tip", 24, -3)],
    "parts": [("gun", "Gun", (0, 0)), ("tip", "Gun/Tip", (0, 0))],
    "animations": {
        "Idle": (1.0, lambda t, n: {"Gun": (0, 1.5 * wave(t, n)), "Gun/Tip": (0, 0, 0, 0.7, 0.7, 0.6)}),
        "Fire": (0.3, zapper_fire),
        "Pickup": (0.3, lambda t, n: {"Gun": (0, 0, 0, 0.6 + 0.4 * ease(t, n), 0.6 + 0.4 * ease(t, n))}),
        "Drop": (0.3, lambda t, n: {"Gun": (0, 0, 0, 1 - 0.4 * ease(t, n), 1 - 0.4 * ease(t, n))}),
        "OverHeating": (0.6, lambda t, n: {"Gun": (1.5 * wave(t, n / 4), 0, 4 * wave(t, n / 3)),
                                           "Gun/Tip": (0, 0, 0, 1.3, 1.3)}),
        "OverHeatingPlus": (0.4, lambda t, n: {"Gun": (3 * wave(t, n / 4), 0, 8 * wave(t, n / 3)),
                                               "Gun/Tip": (0, 0, 0, 1.6, 1.6)}),
        "Break": (0.5, lambda t, n: {"Gun": (0, 10 * ease(t, n), 70 * ease(t, n)),
                                     "Gun/Tip": (0, 0, 0, 1 - ease(t, n), 1 - ease(t, n), 1 - ease(t, n))}),
        "Broken": (1.0, lambda t, n: {"Gun": (0, 10, 70), "Gun/Tip": (0, 0, 0, 0, 0, 0)}),
    },
}


def cursor(piece, swing):
    return {"folder": "cursors", "joints": [("Tool", 0, 0)], "parts": [(piece, "Tool", (0, 0))],
            "animations": {"Idle": (1.0, lambda t, n: {"Tool": (0, 0, 4 * wave(t, n))}),
                           "Use": (0.6, lambda t, n: {"Tool": (0, 0, swing * wave(t, n / 2) * (1 - t / n))})}}


RIGS = {
    "Cow": COW,
    "Grunt": GRUNT,
    "Runner": RUNNER,
    "Cannon": CANNON,
    "Barney": BARNEY,
    "Gear": GEAR,
    "Portal": PORTAL,
    "Frost": FROST,
    "Haystack": obstacle("haystack", "stack", -14),
    "Rock": obstacle("rock", "rock", -10),
    "Puff": PUFF,
    "Spark": SPARK,
    "Impact": IMPACT,
    "Bolt": BOLT,
    "Zapper": ZAPPER,
    "BellCursor": cursor("bell", 30),
    "WrenchCursor": cursor("wrench", 40),
}

PICTURES = {
    "Actors/CannonBall": ("cannon", "ball", None),
    "Cursors/Arrow": ("cursors", "arrow", None),
    "Cursors/Hand": ("cursors", "hand", None),
    "GUI/ButtonNormal": ("gui", "buttonNormal", None),
    "GUI/ButtonHover": ("gui", "buttonHover", None),
    "GUI/ButtonPressed": ("gui", "buttonPressed", None),
    "GUI/ButtonDisabled": ("gui", "buttonDisabled", None),
    "GUI/Panel": ("gui", "panel", None),
    "GUI/DeckSlot": ("gui", "deckslot", None),
    "GUI/DeckSlotSelected": ("gui", "deckslotSelected", None),
    "GUI/ToolSlot": ("gui", "toolslot", None),
    "GUI/HudBar": ("gui", "hudbar", None),
    "GUI/ReuseGauge": ("gui", "gauge", None),
    "GUI/ReuseFlash": ("gui", "flash", "Additive"),
    "GUI/Counter": ("gui", "counter", None),
    "GUI/Cog": ("gear", "cog", None),
    "Effects/Glow": ("gear", "glow", "Additive"),
}

# Ground kinds: G grass (buildable), P path, S pasture, E the entrance, C a
# pasture where a cow starts, X the path's end on the pasture, where aliens
# grab the cows of the 3 x 3 block around it, H a haystack and R a rock on grass.
MEADOW_LAYOUT = """
G G G G G H G G G G G G G
E P P P G G G G G G G G G
G G G P G G G G G G S S G
G G G P G G G G G G S C G
G R G P G G P P P P X S G
G G G P G G P G G G S C G
G G G P P P P G G G S S G
G G G G G G G G R G G G G
G G G G G G G G G G G G G
"""

MAPS = {
    "Meadow": {
        "layout": MEADOW_LAYOUT,
        "tiles": {"G": "grass", "P": "path", "E": "path", "S": "pasture", "C": "pasture", "H": "grass", "X": "path",
                  "R": "grass"},
        "path_kinds": "PEX",
        "pasture_kinds": "SC",
        "flags": {"G": "Buildable", "P": "Path", "E": "Path|MainEntrance", "S": "Pasture",
                  "C": "Pasture|CowSpawn", "X": "Path|Pasture|GrabPoint", "H": "Haystack", "R": "Rock"},
        # The path from the entrance to the grab point at the pasture's edge.
        "path": [(1, 0), (1, 1), (1, 2), (1, 3), (2, 3), (3, 3), (4, 3), (5, 3), (6, 3), (6, 4), (6, 5), (6, 6),
                 (5, 6), (4, 6), (4, 7), (4, 8), (4, 9), (4, 10)],
        "position": (11, 0),
        "background_size": (1024, 768),
        "border": "#4b9237",
    },
}
