#!/usr/bin/python3
"""Writes the level templates content/resources/_levels/level_1.json .. level_N.json from the
per-level plans below: the track (the track/track template at the level's length), the objects
on it, the finish (rows, or rows and a safe) and the level's ManageLevel lists.

    /usr/bin/python3 tools/make_levels.py           # rewrite every level
    /usr/bin/python3 tools/make_levels.py --check   # exit 1 if a level file differs from its plan
    /usr/bin/python3 tools/make_levels.py --table   # print the store and firepower model per level
    /usr/bin/python3 tools/make_levels.py --upgrades  # print the upgrade table the model reads, as JSON

A plan is a list of beats read from the start line forward; each beat places its objects at the
running distance z and moves z on by its own length. Lanes: L (x -2.2), C (0), R (2.2), or a
number for any x.

The model the placements are checked against (see `store_at` and `check_level`): a player who
reaches level k has won levels 1 .. k-1 and, conservatively, earned only each level's plain
completion bonus (75, +35 per win; the spin declined), spending it before each level on the
cheapest upgrade first, the upgrade table's first on a tie, at the table's start prices and coin
steps (tools/upgrades.json, the game's own table written by `crewgun-level upgrades`). The gun fires
one bullet every 9 frames at 60 fps (0.12 s between shots); each hit on a block takes the gun's
damage (1 on the first guns) plus the stored damage. From the second level on every block
draws its health from [b, 2b - 1] with b = 5 + 5 (k - 1), every barrel from [r, 2r - 1] with
r = 10 + 2 (k - 1). A block on the lane a beat leads the player along must break, at its
highest draw, inside the time the track gives it (from entering the aiming range, or from the
break of the block before it in the lane, to the moment the player reaches it); the check fails
the generator otherwise. The finish rows' numbers are set from the firepower at the finish,
where the gates' additions have put the crew on gun 2 (damage 2) from the third level on: the
x2 row breaks with half of one range's worth of fire, the x4 row with a well-aimed approach,
the x6 row wants more than the modelled store (an extra upgrade, a bigger gun).
A level that ends in the safe keeps a lane open through its x2 row, and the safe's number is
what the smallest guns' fire (damage 1 plus the stored damage) takes off while the runner comes
from the range's edge to the safe, so a crew that reaches it on any gun opens it.
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LEVELS = ROOT / "content" / "resources" / "_levels"
SCHEMA = ROOT / "content" / "schema" / "content.schema.json"
UPGRADES = ROOT / "tools" / "upgrades.json"

SPEED = 8.0  # the player's forward speed, world units per second
SHOT_FRAMES = 9  # ceil(0.12 / (1/60)) + 1
SHOTS_PER_SECOND = 60.0 / SHOT_FRAMES
TRACK_START = -10.0
LANE = {"L": -2.2, "C": 0.0, "R": 2.2}
FIRST_ROW = 6.4  # the player touching the x2 row (8 past the line): the earliest a run can end
FINISH_END = {"finish": 34.0, "safe": 28.0}  # the end wall, from the finish line: the latest
MIN_SECONDS, MAX_SECONDS = 25.0, 45.0


def manage_level_fields():
    """ManageLevel's fields in their declared order, as the registry writes them into the schema
    (game/level_kinds.h lists the hazards among them)."""
    fields = json.loads(SCHEMA.read_text())["$defs"]["fields.ManageLevel"]["properties"]
    return [f for f in fields if f != "removed_list"]


FIELDS = manage_level_fields()
LISTS = [f for f in FIELDS if f != "finish"]



# ---------------------------------------------------------------- the store model


def load_upgrades():
    """The offers of the upgrade table, in its order (the order of preference on a tie)."""
    with open(UPGRADES, encoding="utf-8") as f:
        table = json.load(f)
    return table["start_level"], table["offers"]


START_LEVEL, OFFERS = load_upgrades()


def store_at(level):
    """The saved progress of a player reaching `level` (1-based) by the conservative model."""
    coins = 0
    price = [offer["start_price"] for offer in OFFERS]
    bought = [0] * len(OFFERS)
    for won in range(1, level):
        coins += 75 + 35 * (won - 1)
        while True:
            i = min(range(len(OFFERS)), key=lambda k: (price[k], k))
            if price[i] > coins:
                break
            coins -= price[i]
            bought[i] += 1
            price[i] += OFFERS[i]["coin_step"]
    store = {
        "level": level,
        "coins": coins,
        "block_base": 5 + 5 * (level - 1),
        "barrel_base": 10 + 2 * (level - 1),
        "giant_base": 6 + (level - 1),
    }
    for i, offer in enumerate(OFFERS):  # each value under its stored key: damage, range, count_stickman
        store[offer["value_key"]] = offer["start_value"] + offer["value_step"] * bought[i]
    return store


def hit_damage(store):
    return 1 + store["damage"]  # the first guns' damage 1, plus the stored damage


def block_max(store):
    return 4 if store["level"] == 1 else 2 * store["block_base"] - 1


def barrel_max(store):
    return 2 * store["barrel_base"] - 1


def dps(store):
    return SHOTS_PER_SECOND * hit_damage(store)


# ---------------------------------------------------------------- the writer


def r4(v):
    return round(float(v), 4)


def xy(x):
    return LANE[x] if isinstance(x, str) else float(x)


class Level:
    def __init__(self, number, finish):
        self.number = number
        self.name = "level_%d" % number
        self.finish_kind = finish
        self.track = []  # TrackObjects children
        self.pickups = []  # Pickups children
        self.count = {}
        self.lists = {k: [] for k in LISTS}
        self.blocks = []  # (z, x, on_line) of numbered blocks, for the firepower check
        self.hazards = []  # (z, x, half width, half depth)
        self.z = 0.0
        self.finish_z = None

    def add(self, group, template, base, pos, listed=None, extra=None):
        n = self.count.get(base, 0)
        self.count[base] = n + 1
        name = "%s_%d" % (base, n)
        o = {"template": "track/" + template, "name": name}
        if extra and "active" in extra:
            o["active"] = extra["active"]
        o["position"] = [r4(p) if isinstance(p, float) else p for p in pos]
        if extra and "params" in extra:
            o["params"] = extra["params"]
        (self.pickups if group == "Pickups" else self.track).append(o)
        if listed:
            self.lists[listed].append({"ref": "./%s/%s" % (group, name)})
        return name


def gate_side(op):
    """A gate side as the gate template takes it: "+3" adds three, "-2" takes two."""
    assert op[0] in "+-" and op[1:].isdigit() and int(op[1:]) > 0, op
    return op


# Hazards by their one name (the template track/<name>, the ManageLevel list <name> when the
# level lists it, the stem of its objects' names): the half width and half depth of the ground
# they deny (a turning one: its swept radius).
HAZARDS = {
    "hazard": (1.6, 0.3),
    "hazard_rotating": (2.0, 2.0),
    "hazard_breakable": (1.5, 0.25),
    "obstacle_double_pipe": (1.95, 0.25),
    "obstacle_pipe": (1.35, 0.4),
    "spike_obstacle": (1.3, 0.9),
    "pipe_obstacle": (0.6, 0.6),
    "spinning_sticks": (2.27, 2.27),
    "turn_platform": (2.66, 2.66),
}
BLOCKS = {
    "block": ("block", "block", "breakable_obstacle"),
    "money": ("block_money", "block_money", "breakable_obstacle_money"),
    "stickman": ("block_stickman", "block_stickman", "breakable_obstacle_stickman"),
}


# ---------------------------------------------------------------- beats
# Each returns a function of the level that places objects at lvl.z and advances it.


def at(z):
    """Places the next beat at exactly z (for hand-placed levels)."""
    def beat(lvl):
        lvl.z = float(z)
    return beat


def gap(dz):
    def beat(lvl):
        lvl.z += dz
    return beat


def gate(left, right, after=10.0):
    def beat(lvl):
        lvl.add("TrackObjects", "gate", "gate", [0, 0, lvl.z], "gates", {"params": {"left": gate_side(left), "right": gate_side(right)}})
        lvl.z += after
    return beat


def blocks(lanes, kind="block", variant=None, after=None, line=True, dx=0.0):
    """A row of numbered blocks across `lanes` (a text of lane letters or a list of x)."""
    def beat(lvl):
        template, base, listed = BLOCKS[kind]
        if variant is not None:
            template = "%s_%d" % (template, variant)
        xs = [xy(c) + dx for c in (lanes.split() if isinstance(lanes, str) else lanes)]
        for x in xs:
            lvl.add("TrackObjects", template, base, [x, 0, lvl.z], listed)
            lvl.blocks.append((lvl.z, x, line))
        lvl.z += after if after is not None else lvl.spacing
    return beat


def column(lane, n, kind="block", variant=None):
    """n blocks one behind the other in one lane, spaced so each breaks before the next."""
    def beat(lvl):
        for i in range(n):
            blocks([lane], kind, variant if kind != "block" else None)(lvl)
    return beat


def coins(lane, n, step=1.4, after=2.0):
    def beat(lvl):
        x = xy(lane)
        for i in range(n):
            lvl.add("Pickups", "coin", "coin", [x, 0, lvl.z + i * step], "money")
        lvl.z += (n - 1) * step + after
    return beat


def stickmen(lanes, after=6.0):
    def beat(lvl):
        for c in lanes.split() if isinstance(lanes, str) else lanes:
            lvl.add("Pickups", "collectable_stickman", "stickman", [xy(c), 0, lvl.z], "collectable_stickman",
                    {"active": True})
        lvl.z += after
    return beat


def hazard(name, lane, after=10.0):
    def beat(lvl):
        hw, hd = HAZARDS[name]
        x = xy(lane)
        lvl.add("TrackObjects", name, name, [x, 0, lvl.z], name if name in LISTS else None)
        lvl.hazards.append((lvl.z, x, hw, hd))
        lvl.z += after
    return beat


def barrel(lane, ring=True, after=None):
    """A barrel with a ring of plain blocks within its blast radius: shoot the barrel, break all."""
    def beat(lvl):
        x = xy(lane)
        lvl.add("TrackObjects", "barrel", "barrel", [x, 0, lvl.z], "explosive_barrel")
        if ring:
            for dx, dz in ((-1.9, 1.0), (1.9, 1.0), (-0.9, 2.6), (0.9, 2.6)):
                bx = x + dx
                if abs(bx) <= 3.2:
                    lvl.add("TrackObjects", "block", "block", [bx, 0, lvl.z + dz], "breakable_obstacle")
                    lvl.blocks.append((lvl.z + dz, bx, False))
        lvl.z += after if after is not None else max(12.0, lvl.spacing)
    return beat


def giant(lane, after=16.0):
    def beat(lvl):
        lvl.add("TrackObjects", "giant", "giant", [xy(lane), 0, lvl.z], "escaping_giant")
        lvl.z += after
    return beat


# ---------------------------------------------------------------- level 1 (hand-placed)


def level_1():
    """The lesson. A player who never steers runs the middle of the track: every block there is
    one the gun breaks in time, the hazards stand clear of it (a turning one's whole sweep) and
    both sides of each gate add, so that player reaches the rows with a crew. Steering a little
    pays: the coins, the stickmen and the bigger panels lie a step to either side."""
    def b(x, z, kind="block"):
        return [at(z), blocks([x], kind, after=0)]

    def c(x, z0, n, step):
        return [at(z0), coins(x, n, step, after=0)]

    # The first gate, right ahead: both panels add; the middle takes the left one.
    plan = [at(12), gate("+3", "+2", 0)]
    # Blocks straight ahead for the gun, then a pair either side of the middle.
    plan += b(0.0, 24) + b(0.0, 30) + b(-2.5, 40)
    # The first hazard: alone at the side in a clear stretch, the coins beside it on the other.
    plan += [at(58), hazard("hazard", 2.9, 0)]
    plan += b(0.0, 74, "money")
    plan += [at(86), hazard("hazard_rotating", -3.2, 0)]
    plan += b(0.0, 100, "stickman")
    plan += [at(112), barrel(0.0, ring=False, after=0)]
    plan += b(-2.2, 113) + b(2.2, 113)
    plan += [at(126), hazard("hazard_breakable", -2.85, 0), at(134), gate("+4", "+1", 0)]
    plan += b(0.0, 142) + b(2.3, 148) + b(0.0, 158, "money") + b(0.0, 168)
    plan += [at(177), gate("+1", "+2", 0)]
    plan += b(0.0, 186, "stickman")
    plan += [at(198), barrel(0.0, ring=False, after=0)] + b(-2.0, 199) + b(2.0, 199)
    # Pick-ups, after the track objects (their own group).
    plan += c(-2.2, 17.0, 5, 1.4) + c(-1.6, 50.0, 7, 1.4) + c(1.6, 90.0, 4, 1.1) + c(1.6, 119.0, 6, 1.4)
    plan += [at(152), stickmen([-1.3, 1.3], 0)]
    return {"finish": "finish", "finish_at": 212.0, "plan": plan, "checked": False}


# ---------------------------------------------------------------- levels 2 .. 20
# The ramp: 2-3 gates and blocks; 3-4 the first hazards (pipe, spikes, double pipe, column);
# 4-5 coin and stickman blocks; 6 barrels; 7 spinning sticks; 8 the giant; 9 the turning
# platform; 6, 10, 14, 18 and 20 end in the safe; from 11 on everything mixes, denser.

PLANS = {
    2: ("finish", [
        gap(16), gate("+2", "+1"), coins("L", 5), blocks("L"), blocks("L"),
        gate("+1", "+3"), coins("R", 5), blocks("R"), blocks("R"), blocks("L R"),
        gate("-1", "+2"), coins("R", 4), blocks("R"), blocks("L R"), blocks("L R"),
        gate("+3", "-1"), coins("L", 6), blocks("L"), blocks("L C"), gap(28),
    ]),
    3: ("finish", [
        gap(10), gate("+3", "+1"), coins("L", 5), blocks("L"), blocks("L R"),
        hazard("obstacle_pipe", "R"), blocks("L"), coins("C", 5), blocks("C"),
        gate("-1", "+2"), blocks("R"), hazard("spike_obstacle", "L"), blocks("R"), blocks("C R"),
        hazard("obstacle_pipe", "L"), coins("R", 5), blocks("R"), blocks("L R"),
        gate("+2", "-2"), hazard("spike_obstacle", "R"), blocks("L"), blocks("L C"), gap(12),
    ]),
    4: ("finish", [
        gap(10), gate("+2", "+3"), coins("R", 5), blocks("R", "money", 1), blocks("L R"),
        hazard("obstacle_double_pipe", -1.9), blocks("R"), coins("R", 4), blocks("R", "money", 2),
        gate("+3", "-1"), hazard("pipe_obstacle", "C"), blocks("L"), blocks("L", "money", 2),
        hazard("spike_obstacle", "R"), blocks("L C"), coins("C", 5), blocks("C", "money", 3),
        gate("-2", "+2"), hazard("obstacle_double_pipe", 1.9), blocks("L"), blocks("L R"),
        hazard("obstacle_pipe", "L"), blocks("R", "money", 3), gap(12),
    ]),
    5: ("finish", [
        gap(10), gate("+3", "+2"), blocks("L", "stickman", 1), blocks("L R"), coins("L", 4),
        hazard("spike_obstacle", "R"), blocks("L", "money", 2), blocks("C"),
        gate("-1", "+3"), blocks("R", "stickman", 2), hazard("obstacle_double_pipe", -1.9), blocks("R"),
        coins("R", 5), blocks("R", "money", 3), hazard("pipe_obstacle", "L"), blocks("C R"),
        gate("+2", "-2"), blocks("L", "stickman", 3), hazard("obstacle_pipe", "R"), blocks("L C"),
        coins("L", 5), blocks("L", "money", 4), gap(12),
    ]),
    6: ("safe", [
        gap(10), gate("+2", "+2"), coins("C", 5), barrel("C"), blocks("L", "money", 2),
        hazard("spike_obstacle", "R"), blocks("L", "stickman", 2), barrel("L"),
        gate("+3", "-2"), hazard("obstacle_double_pipe", 1.9), blocks("L"), coins("L", 4), blocks("L", "money", 3),
        barrel("R"), hazard("pipe_obstacle", "L"), blocks("R", "stickman", 3), blocks("C R"),
        gate("-2", "+3"), barrel("C"), blocks("R", "money", 4), gap(12),
    ]),
    7: ("finish", [
        gap(10), gate("+3", "+1"), coins("R", 5), blocks("R", "money", 2), hazard("spinning_sticks", -1.8, 14),
        blocks("R"), blocks("C R"), gate("+2", "-1"), hazard("spike_obstacle", "R"), blocks("L", "stickman", 3),
        barrel("L"), hazard("spinning_sticks", 1.8, 14), blocks("L", "money", 3), coins("L", 4),
        gate("-2", "+3"), hazard("obstacle_double_pipe", -1.9), blocks("R", "stickman", 3), blocks("R"),
        hazard("spinning_sticks", -1.8, 14), blocks("R", "money", 4), blocks("C R"), gap(12),
    ]),
    8: ("finish", [
        gap(10), gate("+3", "+2"), coins("L", 5), blocks("L", "money", 3), giant("L"),
        hazard("spike_obstacle", "R"), blocks("L", "stickman", 3), blocks("C"),
        gate("+2", "-2"), hazard("spinning_sticks", 1.8, 14), blocks("L"), barrel("L"), coins("R", 4),
        giant("R"), hazard("obstacle_pipe", "L"), blocks("R", "money", 4), gate("-2", "+3"),
        hazard("pipe_obstacle", "L"), blocks("R", "stickman", 4), blocks("C R"), gap(12),
    ]),
    9: ("finish", [
        gap(10), gate("+3", "+2"), coins("R", 5), blocks("R", "money", 3), hazard("turn_platform", -1.3, 14),
        blocks("R", "stickman", 3), blocks("C R"), gate("+2", "-2"), hazard("spike_obstacle", "R"),
        blocks("L", "money", 4), hazard("turn_platform", 1.3, 14), blocks("L"), barrel("L"),
        gate("-1", "+3"), giant("R"), hazard("spinning_sticks", -1.8, 14), blocks("R", "stickman", 4),
        hazard("turn_platform", -1.3, 14), blocks("R", "money", 4), gap(12),
    ]),
    10: ("safe", [
        gap(10), gate("+2", "+3"), coins("R", 6), blocks("R", "money", 4), hazard("obstacle_double_pipe", -1.9),
        blocks("R", "stickman", 4), barrel("C"), gate("+3", "-2"), hazard("turn_platform", 1.3, 14),
        blocks("L", "money", 5), hazard("spike_obstacle", "R"), blocks("L"), giant("L"),
        hazard("pipe_obstacle", "R"), blocks("L", "stickman", 4), gate("-2", "+2"), hazard("spinning_sticks", -1.8, 14),
        blocks("R"), blocks("R", "money", 5), gap(12),
    ]),
    11: ("finish", [
        gap(10), gate("+3", "+1"), coins("L", 6), blocks("L", "money", 4), blocks("L R"),
        hazard("spinning_sticks", 1.8, 14), blocks("L", "stickman", 4), barrel("L"), gate("-2", "+3"),
        hazard("obstacle_double_pipe", -1.9), blocks("R", "money", 5), hazard("spike_obstacle", "L"), blocks("R"),
        hazard("turn_platform", -1.3, 14), blocks("R", "stickman", 5), giant("R"), gate("+2", "-3"),
        hazard("obstacle_pipe", "R"), blocks("L", "money", 5), hazard("pipe_obstacle", "C"), blocks("L"), gap(12),
    ]),
    12: ("finish", [
        gap(10), gate("+2", "+2"), barrel("C"), coins("R", 5), blocks("R", "money", 5),
        hazard("spike_obstacle", "L"), blocks("R", "stickman", 4), hazard("spinning_sticks", -1.8, 14), blocks("R"),
        gate("+3", "-3"), hazard("obstacle_double_pipe", 1.9), blocks("L", "money", 5), barrel("L"),
        hazard("turn_platform", 1.3, 14), blocks("L", "stickman", 5), gate("-2", "+3"), giant("R"),
        hazard("pipe_obstacle", "L"), blocks("R", "money", 6), hazard("obstacle_pipe", "L"), blocks("R"), gap(12),
    ]),
    13: ("finish", [
        gap(10), gate("+3", "+2"), coins("L", 6), blocks("L", "stickman", 5), hazard("obstacle_double_pipe", 1.9),
        blocks("L", "money", 5), barrel("L"), gate("-3", "+3"), hazard("spinning_sticks", -1.8, 14),
        blocks("R", "money", 6), hazard("spike_obstacle", "L"), blocks("R", "stickman", 5), giant("R"),
        hazard("turn_platform", -1.3, 14), blocks("R"), gate("+3", "-2"), hazard("obstacle_pipe", "R"),
        blocks("L", "money", 6), hazard("spinning_sticks", 1.8, 14), blocks("L", "stickman", 5), gap(12),
    ]),
    14: ("safe", [
        gap(10), gate("+2", "+3"), coins("R", 6), blocks("R", "money", 5), hazard("pipe_obstacle", "L"),
        blocks("R", "stickman", 5), barrel("C"), gate("+3", "-3"), hazard("turn_platform", 1.3, 14),
        blocks("L", "money", 6), hazard("spike_obstacle", "R"), blocks("L"), giant("L"),
        hazard("obstacle_double_pipe", 1.9), blocks("L", "stickman", 6), gate("-2", "+3"),
        hazard("spinning_sticks", -1.8, 14), blocks("R", "money", 6), hazard("obstacle_pipe", "L"), blocks("R"), gap(12),
    ]),
    15: ("finish", [
        gap(10), gate("+3", "+2"), barrel("L"), coins("L", 6), blocks("L", "money", 6),
        hazard("spinning_sticks", 1.8, 14), blocks("L", "stickman", 6), hazard("spike_obstacle", "R"), blocks("L"),
        gate("-3", "+3"), hazard("turn_platform", -1.3, 14), blocks("R", "money", 6), giant("R"),
        hazard("obstacle_double_pipe", -1.9), blocks("R", "stickman", 6), barrel("R"), gate("+2", "-3"),
        hazard("pipe_obstacle", "R"), blocks("L", "money", 6), hazard("spinning_sticks", 1.8, 14), gap(12),
    ]),
    16: ("finish", [
        gap(10), gate("+3", "+3"), coins("C", 6), blocks("C", "money", 6), hazard("obstacle_double_pipe", 1.9),
        blocks("L", "stickman", 6), hazard("spinning_sticks", 1.8, 14), blocks("L"), barrel("L"),
        gate("-3", "+4"), hazard("turn_platform", -1.3, 14), blocks("R", "money", 6), hazard("spike_obstacle", "L"),
        blocks("R", "stickman", 6), giant("R"), hazard("obstacle_pipe", "R"), blocks("L", "money", 6),
        gate("+3", "-3"), hazard("spinning_sticks", 1.8, 14), blocks("L", "stickman", 6), blocks("L"), gap(12),
    ]),
    17: ("finish", [
        gap(10), gate("+4", "+2"), coins("L", 6), blocks("L", "money", 6), hazard("turn_platform", 1.3, 14),
        blocks("L", "stickman", 6), barrel("L"), gate("-3", "+3"), hazard("spinning_sticks", -1.8, 14),
        blocks("R", "money", 6), hazard("obstacle_double_pipe", -1.9), blocks("R"), giant("R"),
        hazard("spike_obstacle", "L"), blocks("R", "stickman", 6), gate("+3", "-4"), hazard("turn_platform", 1.3, 14),
        blocks("L", "money", 6), hazard("pipe_obstacle", "R"), blocks("L", "stickman", 6), gap(12),
    ]),
    18: ("safe", [
        gap(10), gate("+3", "+4"), coins("R", 6), blocks("R", "money", 6), hazard("spinning_sticks", -1.8, 14),
        blocks("R", "stickman", 6), barrel("R"), gate("+4", "-3"), hazard("obstacle_double_pipe", 1.9),
        blocks("L", "money", 6), hazard("turn_platform", 1.3, 14), blocks("L"), giant("L"),
        hazard("spike_obstacle", "R"), blocks("L", "stickman", 6), gate("-3", "+3"), hazard("spinning_sticks", -1.8, 14),
        blocks("R", "money", 6), hazard("obstacle_pipe", "L"), blocks("R", "stickman", 6), gap(12),
    ]),
    19: ("finish", [
        gap(10), gate("+4", "+3"), barrel("C"), coins("L", 6), blocks("L", "money", 6),
        hazard("turn_platform", 1.3, 14), blocks("L", "stickman", 6), hazard("spike_obstacle", "R"),
        gate("-4", "+3"), hazard("spinning_sticks", -1.8, 14), blocks("R", "money", 6), giant("R"),
        hazard("obstacle_double_pipe", -1.9), blocks("R", "stickman", 6), barrel("R"), gate("+3", "-4"),
        hazard("turn_platform", 1.3, 14), blocks("L", "money", 6), hazard("pipe_obstacle", "R"), blocks("L"), gap(12),
    ]),
    20: ("safe", [
        gap(10), gate("+4", "+4"), coins("C", 6), blocks("C", "money", 6), hazard("spinning_sticks", 1.8, 14),
        blocks("L", "stickman", 6), hazard("obstacle_double_pipe", 1.9), blocks("L"), barrel("L"),
        gate("-4", "+4"), hazard("turn_platform", -1.3, 14), blocks("R", "money", 6), hazard("spike_obstacle", "L"),
        blocks("R", "stickman", 6), giant("R"), hazard("spinning_sticks", -1.8, 14),
        gate("+4", "-4"), hazard("turn_platform", 1.3, 14), blocks("L", "stickman", 6), hazard("pipe_obstacle", "R"),
        blocks("L", "money", 6), gap(12),
    ]),
}


def break_spacing(store):
    """Distance between blocks of one lane so that each, at its highest draw, breaks before the
    player reaches it: the fire it needs, in metres of travel, plus a margin."""
    seconds = block_max(store) / dps(store)
    return max(6.0, math.ceil(seconds * SPEED + 2.0))


# ---------------------------------------------------------------- checks


def check_level(lvl, store):
    """Every block a beat puts on the player's line breaks in the time the track gives it, and
    no hazard shuts the track: a gap of 1.9 (the player's width and a margin) stays open."""
    errors = []
    rng = float(store["range"])
    by_lane = {}
    for z, x, line in sorted(lvl.blocks):
        if line:
            by_lane.setdefault(round(x, 2), []).append(z)
    for x, zs in by_lane.items():
        free = -1e9  # when the gun is free for this lane's next block, in seconds
        for z in zs:
            start = max((z - rng) / SPEED, free)
            done = start + block_max(store) / dps(store)
            if done > (z - 0.9) / SPEED:
                errors.append("block at x %.1f z %.1f: breaks %.2f s too late" % (x, z, done - (z - 0.9) / SPEED))
            free = done
    for z, x, hw, hd in lvl.hazards:
        left_gap = (x - hw) - (-3.8)
        right_gap = 3.8 - (x + hw)
        if max(left_gap, right_gap) < 1.9:
            errors.append("hazard at x %.1f z %.1f leaves no lane open" % (x, z))
    shortest = (lvl.finish_z + FIRST_ROW) / SPEED
    longest = (lvl.finish_z + FINISH_END[lvl.finish_kind]) / SPEED
    if shortest < MIN_SECONDS or longest > MAX_SECONDS:
        errors.append("a run takes %.1f s (ending at the first row) to %.1f s (at the end wall), outside %g-%g s" %
                      (shortest, longest, MIN_SECONDS, MAX_SECONDS))
    return errors


# ---------------------------------------------------------------- building


def finish_gun_damage(store):
    """The gun a crew that took the gates' additions stands on at the finish: gun 2 (damage 2)
    once skin 2 is owned (after the second win) and the crew has reached 7, gun 0 or 1 before."""
    return 2 if store["level"] >= 3 else 1


# A safe finish: the x2 row's two middle blocks stand behind the outer ones, so the row leaves a
# lane open from the line to the safe (3.6 wide, the runner 1.6: room for a hand that wavers).
SAFE_LANE_PLACES = {"place_1": [-2.7, 0, 1.8], "place_2": [2.7, 0, 1.8]}
SAFE_REACH = 1.8  # runner centre to the safe's centre when they touch (0.8 + the box's 1.0)


def safe_health(store):
    """The safe opens under the fire of the smallest guns a crew can reach it on (damage 1 plus
    the stored damage), aimed at it from the range's edge until the runner touches it, with a
    quarter of that time to spare for lining up late."""
    rng = float(store["range"])
    fire = SHOTS_PER_SECOND * (1 + store["damage"])
    return max(20, round(0.75 * fire * (rng - SAFE_REACH) / SPEED))


def finish_rows(store):
    """Numbers of the x2, x4 and x6 rows (and the safe) from the firepower at the finish."""
    rng = float(store["range"])
    fire = SHOTS_PER_SECOND * (finish_gun_damage(store) + store["damage"])
    x2 = max(5, round(0.5 * fire * rng / SPEED))
    x4 = max(8, round(0.85 * fire * (rng + 8) / SPEED) - x2)
    x6 = max(12, round(1.15 * fire * (rng + 16) / SPEED) - x2 - x4)
    return x2, x4, x6, safe_health(store)


def track_object(length_end):
    """The track from its start to `length_end`: the template lays its rails and lane stripes."""
    return {"template": "track/track", "name": "Track", "params": {"length": r4(length_end - TRACK_START)}}


def build(number):
    if number == 1:
        spec = level_1()
        kind, plan, finish_at = spec["finish"], spec["plan"], spec["finish_at"]
    else:
        kind, plan = PLANS[number]
        finish_at = None
    store = store_at(number)
    lvl = Level(number, kind)
    lvl.spacing = break_spacing(store)
    for beat in plan:
        beat(lvl)
    lvl.finish_z = finish_at if finish_at is not None else math.ceil(lvl.z)
    fields = {}
    for key in FIELDS:
        if key == "finish":
            fields[key] = {"ref": "./Finish"}
        elif lvl.lists[key]:
            fields[key] = lvl.lists[key]  # only the kinds the level holds: a list not written is empty
    finish = {"template": "track/finish_safe" if kind == "safe" else "track/finish", "name": "Finish",
              "position": [0, 0, lvl.finish_z]}
    if number > 1:
        x2, x4, x6, safe = finish_rows(store)
        counts = [("x2", x2)] + ([] if kind == "safe" else [("x4", x4), ("x6", x6)])
        finish["overrides"] = [{"path": row, "components": {"GenerateBreakableFinish": {"breakable_count": n}}} for row, n in counts]
        if kind == "safe":
            finish["overrides"].append({"path": "safe_at/safe", "components": {"SafeLevel": {"health": safe}}})
    if kind == "safe":
        finish.setdefault("overrides", [])
        finish["overrides"] += [{"path": "x2/blocks/" + place, "position": at} for place, at in SAFE_LANE_PLACES.items()]
    level = {
        "name": lvl.name,
        "components": [{"type": "ManageLevel", "fields": fields}],
        "children": [track_object(lvl.finish_z - 2.0),
                     {"name": "TrackObjects", "children": lvl.track},
                     {"name": "Pickups", "children": lvl.pickups},
                     finish],
    }
    errors = check_level(lvl, store) if number > 1 else []
    return level, lvl, store, errors


# ---------------------------------------------------------------- output


def dump(value, indent=0):
    """JSON that keeps each placed object, component and short list on one line, so a level's
    diff reads object by object."""
    flat = json.dumps(value)
    if len(flat) <= 110 or (isinstance(value, dict) and ("template" in value or "type" in value and indent > 2)):
        return flat
    pad = "  " * indent
    if isinstance(value, dict):
        items = ["%s  %s: %s" % (pad, json.dumps(k), dump(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        items = [dump(v, indent + 1) for v in value]
        if all(isinstance(v, dict) and list(v) == ["ref"] for v in value):
            # A list of references: as many to a line as fit.
            lines, line = [], ""
            for item in items:
                if line and len(pad) + 2 + len(line) + 2 + len(item) > 110:
                    lines.append(line + ",")
                    line = item
                else:
                    line = line + ", " + item if line else item
            items = lines + [line]
            return "[\n" + "\n".join(pad + "  " + i for i in items) + "\n" + pad + "]"
        return "[\n" + ",\n".join(pad + "  " + i for i in items) + "\n" + pad + "]"
    return flat


def main():
    args = sys.argv[1:]
    numbers = [1] + sorted(PLANS)
    if "--upgrades" in args:
        print(json.dumps({"start_level": START_LEVEL, "offers": OFFERS}, indent=2))
        return 0
    if "--table" in args:
        print("level  coins  damage  range  crew  block  hit  break-m  x2  x4  x6  safe  seconds (first row - end wall)")
        for n in numbers:
            level, lvl, store, errors = build(n)
            x2, x4, x6, safe = finish_rows(store)
            print("%5d %6d %7d %6d %5d %6d %4d %8.1f %3d %3d %3d %5d %6.1f - %4.1f" % (
                n, store["coins"], store["damage"], store["range"], store["count_stickman"], block_max(store),
                hit_damage(store), break_spacing(store), x2, x4, x6, safe,
                (lvl.finish_z + FIRST_ROW) / SPEED, (lvl.finish_z + FINISH_END[lvl.finish_kind]) / SPEED))
        return 0
    failed = False
    stale = []
    for n in numbers:
        level, lvl, store, errors = build(n)
        for e in errors:
            print("level %d: %s" % (n, e), file=sys.stderr)
            failed = True
        text = dump(level) + "\n"
        path = LEVELS / ("level_%d.json" % n)
        if "--check" in args:
            if not path.exists() or path.read_text() != text:
                stale.append(str(path))
        elif not errors:
            path.write_text(text)
    if stale:
        print("out of date (run tools/make_levels.py):", *stale, sep="\n  ", file=sys.stderr)
    return 1 if failed or stale else 0


if __name__ == "__main__":
    sys.exit(main())
