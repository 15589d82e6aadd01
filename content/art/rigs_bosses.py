"""The boss, the machinist and the saboteur."""
from rigs import HIDDEN, alien_animations, alien_walk, damage_corners, ease, wave


# ---- the boss: a big crowned alien ----

BOSS = {
    "folder": "boss",
    "icon": 128,
    "icon_origin": (64, 120),
    "joints": [("Body", 0, -46), ("Body/LegL", -18, 34), ("Body/LegR", 18, 34), ("Body/Antenna", 0, -38),
               ("Body/ArmL", -40, 2), ("Body/ArmR", 40, 2)],
    "parts": [("shadow", "Root", (0, 4)), ("leg", "Body/LegL", (0, 5)), ("leg", "Body/LegR", (0, 5)),
              ("crown", "Body/Antenna", (0, -8)), ("body", "Body", (0, 0)),
              ("arm", "Body/ArmL", (0, 11), {"flip": True}), ("arm", "Body/ArmR", (0, 11))],
    "animations": dict(alien_animations(True, 1.0, 4),
                       GoToCow=(1.0, alien_walk(4, 3, 30)),
                       # Arms up to the herd floating over it.
                       Escape=(1.0, lambda t, n: {"Body": (0, -50 * ease(t, n), 0, 1, 1, 1 - ease(t, n)),
                                                  "Body/ArmL": (0, -6, 160), "Body/ArmR": (0, -6, -160)})),
}


# ---- the machinist: its machine on its back, a dish that sends the carriers home ----

def machinist_machine(dish, spin=0.0, wave_scale=0.0, wave_alpha=0.0):
    moves = {"Body/Machine/Dish": (0, 0, spin, dish, dish)}
    moves["Body/Wave"] = (0, 0, 0, wave_scale, wave_scale, wave_alpha)
    return moves


def machinist_walk_skill(t, n):
    moves = alien_walk(4, 3, 10, antenna=False)(t, n)
    moves.update(machinist_machine(1.0, 25 * wave(t, n), 0.5 + 0.15 * wave(t, n / 2), 0.5))
    return moves


def machinist_despawn(t, n):
    x = ease(t, n)
    moves = {"Body/ArmL": (0, -4, 150), "Body/ArmR": (0, -4, -150), "Body": (0, -3 * wave(t, n / 2))}
    moves.update(machinist_machine(1.1, 40 * wave(t, n / 2), 0.4 + 2.2 * x, 1 - x))
    return moves


MACHINIST = {
    "folder": "machinist",
    "icon": 96,
    "joints": [("Body", 0, -27), ("Body/LegL", -11, 19), ("Body/LegR", 11, 19),
               ("Body/Machine", -14, -14), ("Body/Machine/Dish", 0, -14, {"rest": (0, 0, 0, 0.35, 0.35)}),
               ("Body/ArmL", -24, 2), ("Body/ArmR", 24, 2), ("Body/Wave", 0, -20, {"rest": HIDDEN})],
    "parts": [("creeps/shared/shadow", "Root", (0, 3)), ("machine", "Body/Machine", (0, 4)), ("dish", "Body/Machine/Dish", (0, -4)),
              ("leg", "Body/LegL", (0, 4)), ("leg", "Body/LegR", (0, 4)), ("body", "Body", (0, 0)),
              ("arm", "Body/ArmL", (0, 8), {"flip": True}), ("arm", "Body/ArmR", (0, 8)),
              ("wave", "Body/Wave", (0, 0))],
    "animations": dict(alien_animations(False, 0.7, 5),
                       StartSkill=(0.5, lambda t, n: machinist_machine(0.35 + 0.65 * ease(t, n), 0, 0, 0)),
                       WalkSkill=(0.8, machinist_walk_skill),
                       DespawnAlien=(0.8, machinist_despawn),
                       EndSkill=(0.5, lambda t, n: machinist_machine(1 - 0.65 * ease(t, n), 0, 0, 0))),
}


# ---- the saboteur: goggles and a wrench ----

def saboteur_work(t, n):
    swing = wave(t, n)
    flash = max(0.0, swing)
    return {"Body": (0, 6, 10), "Body/ArmR": (0, 0, -70 + 50 * swing), "Body/ArmL": (0, 0, 40),
            "Body/Spark": (0, 0, 90 * t / n, 0.6 + flash, 0.6 + flash, flash)}


SABOTEUR = {
    "folder": "saboteur",
    "icon": 96,
    "joints": [("Body", 0, -26), ("Body/LegL", -10, 18), ("Body/LegR", 10, 18),
               ("Body/ArmL", -21, 2), ("Body/ArmR", 21, 2), ("Body/ArmR/Wrench", 0, 16),
               ("Body/Spark", 34, 18, {"rest": HIDDEN})],
    "parts": [("creeps/shared/shadow", "Root", (0, 3)), ("leg", "Body/LegL", (0, 4)), ("leg", "Body/LegR", (0, 4)),
              ("arm", "Body/ArmL", (0, 8), {"flip": True}), ("body", "Body", (0, 0)),
              ("wrench", "Body/ArmR/Wrench", (0, 8)), ("arm", "Body/ArmR", (0, 8)), ("spark", "Body/Spark", (0, 0))],
    "animations": dict(alien_animations(False, 0.55, 6),
                       StartSkill=(0.4, lambda t, n: {"Body": (0, 6 * ease(t, n), 10 * ease(t, n)),
                                                      "Body/ArmR": (0, 0, -70 * ease(t, n))}),
                       Skill=(0.5, saboteur_work),
                       EndSkill=(0.4, lambda t, n: {"Body": (0, 6 * (1 - ease(t, n)), 10 * (1 - ease(t, n))),
                                                    "Body/ArmR": (0, 0, -70 * (1 - ease(t, n)))})),
}


BOSS["joints"] += damage_corners(-32, -24, 32, 30)
MACHINIST["joints"] += damage_corners(-18, -12, 18, 22)
SABOTEUR["joints"] += damage_corners(-17, -12, 17, 20)

RIGS = {
    "Boss": BOSS,
    "Machinist": MACHINIST,
    "Saboteur": SABOTEUR,
}
