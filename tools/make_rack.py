#!/usr/bin/env python3
"""Writes content/resources/rack.json, the player's rack of 14 guns, from the table below.

Each gun k holds CREW[k] stickmen in rows of five behind it (the last row centred) and deals
DAMAGE[k] per bullet; its body, barrel, muzzle and wheels grow from gun 0's measures to the last
gun's, in equal steps. The stickmen's walk phases are staggered so that neighbours never step
together.

    /usr/bin/python3 tools/make_rack.py            # rewrites the file
    /usr/bin/python3 tools/make_rack.py --check    # exit 1 if the file is not what this writes
    /usr/bin/python3 tools/make_rack.py --stdout   # prints it
"""

import json
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources", "rack.json")

# ---- the table: stickmen and damage per gun
CREW = [3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29]
DAMAGE = [1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7]

# ---- the looks: (first gun, last gun), interpolated in between
BODY_Z = (-0.33, -0.283)
BODY_SCALE = ((0.62, 0.84), (0.42, 0.58), (1.06, 1.206))
BARREL_Z = (0.425, 0.81)
BARREL_WIDTH = (0.24, 0.36)
BARREL_LENGTH = (0.375, 0.64)
MUZZLE_Z = (0.73, 1.38)
MUZZLE_WIDTH = (0.2832, 0.4248)
WHEEL_Y = (0.3, 0.36)
WHEEL_SIZE = (0.6, 0.72)
WHEEL_WIDTH = (0.06, 0.086)
FIRE_POINT_Z = (0.8, 1.45)

ORANGE = [1.0, 0.52, 0.12, 1]
STEEL = [0.24, 0.26, 0.33, 1]
GOLD = [1.0, 0.82, 0.2, 1]
TYRE = [0.17, 0.17, 0.22, 1]

# ---- the crew's places
ROW = 5             # stickmen per row
SPACING = 0.55      # between neighbours in a row
FIRST_ROW_Z = -1.1  # behind gun 0; each later gun's rows start 0.05 further back
ROW_STEP = 0.6      # between rows
PHASE_STEP = 137    # thousandths of the walk cycle between one stickman and the next
PHASE_GUN = 50      # thousandths added per gun
PHASE_CYCLE = 625   # the phases wrap below 0.625


def lerp(ends, k):
    a, b = ends
    return round(a + (b - a) * k / (len(CREW) - 1), 4)


def mesh(name, position, scale, shape, colour, rotation=None):
    o = {"name": name, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = scale
    o["components"] = [{"type": "MeshRenderer", "fields": {"mesh": shape, "colour": colour}}]
    return o


def slot_places(k):
    """(x, z) of each stickman of gun k, front row first, left to right."""
    n = CREW[k]
    places = []
    row = 0
    while len(places) < n:
        in_row = min(ROW, n - len(places))
        z = round(FIRST_ROW_Z - 0.05 * k - ROW_STEP * row, 4)
        for j in range(in_row):
            places.append((round((j - (in_row - 1) / 2) * SPACING, 4) + 0.0, z))
        row += 1
    return places


def gun(k):
    barrel = lerp(BARREL_WIDTH, k)
    muzzle = lerp(MUZZLE_WIDTH, k)
    wheel = lerp(WHEEL_SIZE, k)
    wheel_width = lerp(WHEEL_WIDTH, k)
    wheel_y = lerp(WHEEL_Y, k)
    children = [
        mesh("model", [0, 0.74, lerp(BODY_Z, k)], [lerp(e, k) for e in BODY_SCALE], "box", ORANGE),
        mesh("barrel", [0, 0.8, lerp(BARREL_Z, k)], [barrel, lerp(BARREL_LENGTH, k), barrel], "cylinder", STEEL,
             [90, 0, 0]),
        mesh("muzzle", [0, 0.8, lerp(MUZZLE_Z, k)], [muzzle, 0.07, muzzle], "cylinder", GOLD, [90, 0, 0]),
        mesh("wheel_l", [-0.5, wheel_y, -0.4], [wheel, wheel_width, wheel], "cylinder", TYRE, [0, 0, 90]),
        mesh("wheel_r", [0.5, wheel_y, -0.4], [wheel, wheel_width, wheel], "cylinder", TYRE, [0, 0, 90]),
        {"name": "fire_point", "position": [0, 0.8, lerp(FIRE_POINT_Z, k)]},
    ]
    for i, (x, z) in enumerate(slot_places(k)):
        phase = (PHASE_GUN * k + PHASE_STEP * i) % PHASE_CYCLE / 1000
        children.append({
            "name": "slot_%d" % i,
            "active": False,
            "position": [x, 0.0, z],
            "components": [{"type": "Stickman"}],
            "children": [{
                "template": "looks/stickman",
                "overrides": [{"path": "", "components": {"ProceduralPose": {"phase": phase}}}],
            }],
        })
    return {
        "name": "gun_%d" % k,
        "components": [{
            "type": "GunController",
            "fields": {
                "stickman_list": [{"ref": "./slot_%d" % i} for i in range(CREW[k])],
                "fire_point": {"ref": "./fire_point"},
                "damage": DAMAGE[k],
            },
        }],
        "children": children,
    }


def rack():
    assert len(CREW) == len(DAMAGE) == 14
    return {"name": "rack", "children": [gun(k) for k in range(len(CREW))]}


# ---- writing: a value on one line when it fits, else one member per line
WIDTH = 110


def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def dump(v, indent=0, lead=0):
    flat = compact(v)
    if indent + lead + len(flat) <= WIDTH or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = []
        for key, value in v.items():
            head = json.dumps(key, ensure_ascii=False) + ": "
            items.append(pad + head + dump(value, indent + 2, len(head) + 1))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    return "[\n" + ",\n".join(pad + dump(x, indent + 2, 1) for x in v) + "\n" + " " * indent + "]"


def text():
    return dump(rack()) + "\n"


def main(argv):
    out = text()
    if argv[1:] == ["--stdout"]:
        sys.stdout.write(out)
        return 0
    if argv[1:] == ["--check"]:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != out:
                sys.stderr.write("%s is not what tools/make_rack.py writes: run it\n" % os.path.normpath(OUT))
                return 1
        return 0
    if argv[1:]:
        sys.stderr.write(__doc__)
        return 2
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(out)
    print("wrote %s (%d guns, %d stickmen)" % (os.path.normpath(OUT), len(CREW), sum(CREW)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
