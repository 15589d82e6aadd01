"""The tower kinds: one rig per kind on the cannon's joints, so they share its
motions; the producers raise "DoEvent" in Fire (the object comes then); the
beam towers add Charge1 and Charge2 variants that light a glow. Beams and
their discharges are effects drawn along +x from their left end, 40 pixels
long (game parameter 63)."""
from rigs import CANNON, HIDDEN, ease, effect, tower_fire, wave, with_snaps


def tower_animations(fire_length=0.4, recoil=7, messages=()):
    """The cannon's animations with a Fire of its own length, recoil and messages."""
    animations = dict(CANNON["animations"])
    animations["Fire"] = (fire_length, tower_fire(recoil, 2)) + ((messages,) if messages else ())
    animations["FireOverclocked"] = (0.25, tower_fire(recoil + 1, 3))
    return animations


def glowing(motion, level):
    """The motion with the charge glow lit: brighter and larger at level 2."""
    size = 0.8 + 0.5 * level

    def lit(t, n):
        moves = dict(motion(t, n))
        moves["Base/Turret/Glow"] = (0, 0, 0, size + 0.1 * wave(t, n / 2), size + 0.1 * wave(t, n / 2), 1)
        return moves
    return lit


def charged(animations):
    """A charge is kept into whatever the tower does next (a Tesla charges
    in every state): every tower state gets its glowing variants."""
    result = dict(animations)
    for name in ("Setup", "Idle", "Fire", "BeginOverclocked", "IdleOverclocked", "FireOverclocked",
                 "EndOverclocked", "BeginDown", "Down", "EndDown", "Disassembled", "Destroy"):
        length, motion = animations[name][:2]
        for level in (1, 2):
            result["%sCharge%d" % (name, level)] = (length, glowing(motion, level))
    return result


def tower_kind(prefix, barrel_front=False, barrel_y=-14, animations=None, glow=False):
    joints = [("Base", 0, 12), ("Base/Turret", 0, -14), ("Base/Turret/Barrel", 0, barrel_y),
              ("Base/Turret/Barrel/DUMMY_FIRE", 0, -30), ("Base/Turret/Barrel/Flash", 0, -34, {"rest": HIDDEN})]
    base = [("%s_base" % prefix, "Base", (0, 0))]
    barrel = [("%s_barrel" % prefix, "Base/Turret/Barrel", (0, -14))]
    turret = [("%s_turret" % prefix, "Base/Turret", (0, -10))]
    parts = base + (turret + barrel if barrel_front else barrel + turret) + [("flash", "Base/Turret/Barrel/Flash", (0, 0))]
    if glow:
        joints.append(("Base/Turret/Glow", 0, -26, {"rest": HIDDEN}))
        parts.append(("glow", "Base/Turret/Glow", (0, 0)))
    return with_snaps({"folder": "towerkinds", "icon": 96, "icon_origin": (48, 60), "joints": joints, "parts": parts,
                       "animations": animations or tower_animations()})


def beam(piece, length, motion):
    rig = effect(piece, length, motion)
    rig["folder"] = "towerkinds"
    # The beam starts on the effect's position and runs 40 pixels to the
    # right (its pieces are drawn 50 long).
    rig["parts"] = [(piece, "Shape", (20, 0), {"scale": 0.8})]
    return rig


def flicker(amount):
    return lambda t, n: {"Shape": (0, 0, 0, 1, 1 + amount * wave(t, n / 3), 0.85 + 0.15 * wave(t, n / 2))}


PRODUCING = tower_animations(0.8, 3, ((0.4, "DoEvent"),))

# The bomb a dispenser's crate holds, once the player puts it down; the build
# tool shows it at rest.
CRATE_BOMB = with_snaps({
    "folder": "towerkinds", "joints": [("Bomb", 0, -14)], "parts": [("bomb_barrel", "Bomb", (0, 0))],
    "animations": {
        "Setup": (0.3, lambda t, n: {"Bomb": (0, -10 * (1 - ease(t, n)), 0)}),
        "Ticking": (0.5, lambda t, n: {"Bomb": (0, 0, 0, 1 + 0.08 * abs(wave(t, n)), 1 + 0.08 * abs(wave(t, n)))}),
        "Explosion": (0.5, lambda t, n: {"Bomb": (0, 0, 0, 1 + 2 * ease(t, n), 1 + 2 * ease(t, n), 1 - ease(t, n))}),
        "Destroy": (0.3, lambda t, n: {"Bomb": (0, 0, 0, 1, 1, 1 - ease(t, n))}),
        "BeingVacuumed": (0.6, lambda t, n: {"Bomb": (0, -6 * ease(t, n), 15 * wave(t, n / 3) * ease(t, n),
                                                      1 - 0.7 * ease(t, n), 1 - 0.7 * ease(t, n),
                                                      1 - 0.6 * ease(t, n))})}}, pose="")

RIGS = {
    "CannonPlus": tower_kind("plus"),
    "Grill": tower_kind("grill", barrel_front=True, barrel_y=-24),
    "Mortar": tower_kind("mortar", barrel_y=-8, animations=tower_animations(0.5, 10)),
    "PoisonThrower": tower_kind("poison", barrel_y=-28),
    "Fridge": tower_kind("fridge", barrel_front=True, barrel_y=-10),
    "BombDispenser": tower_kind("bomb", barrel_front=True, barrel_y=-16, animations=PRODUCING),
    "Generator": tower_kind("generator", barrel_front=True, barrel_y=-18, animations=PRODUCING),
    "Stove": tower_kind("stove", barrel_front=True, barrel_y=-22),
    "WaterTank": tower_kind("tank", barrel_front=True, barrel_y=-26),
    "FlameThrower": tower_kind("flame", barrel_front=True, barrel_y=-22,
                               animations=charged(tower_animations(0.4, 2)), glow=True),
    "Tesla": tower_kind("tesla", barrel_front=True, barrel_y=-32,
                        animations=charged(tower_animations(0.4, 1)), glow=True),
    "Crate": {"folder": "towerkinds", "joints": [("Box", 0, -16)], "parts": [("crate", "Box", (0, 0))],
              "animations": {"Idle": (1.2, lambda t, n: {"Box": (0, -2 * abs(wave(t, n)), 0)}),
                             # Its bomb in the player's hand: the crate waits, lifted and pale.
                             "IdleGrabbed": (1.2, lambda t, n: {"Box": (0, -6 - 2 * abs(wave(t, n)), 0, 1, 1,
                                                                         0.55)})}},
    "CrateBomb": CRATE_BOMB,
    "FlameBeam0": beam("flame0", 0.3, flicker(0.15)),
    "FlameBeam1": beam("flame1", 0.3, flicker(0.2)),
    "FlameBeam2": beam("flame2", 0.3, flicker(0.25)),
    "LightningBeam": beam("lightning", 0.2, lambda t, n: {"Shape": (0, 0, 0, 1, 1 - 2 * (t / n > 0.5), 1)}),
    "Discharge": effect("discharge", 0.4, lambda t, n: {"Shape": (0, 0, 90 * t / n, 0.5 + ease(t, n),
                                                                   0.5 + ease(t, n), 1 - ease(t, n))}),
}
RIGS["Discharge"]["folder"] = "towerkinds"

PICTURES = {
    "Actors/Sausage": ("towerkinds", "sausage", None),
    "Actors/Shell": ("towerkinds", "shell", None),
    "Actors/PoisonBlob": ("towerkinds", "blob", None),
}
