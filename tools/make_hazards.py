#!/usr/bin/python3
"""Writes the track's hazard templates and the turning platform under content/resources/track/,
each as <name>.json under the hazard's one name (for a listed hazard, its row in
game/level_kinds.h), the first level's unlisted three included.

Each hazard is an object tagged "Obstacle" with an Obstacle component and one or more trigger
boxes (several boxes on one object still act once: the component clears `active` on the first
touch). The shapes are built from the engine's box, cylinder and sphere meshes:
box 1x1x1, sphere diameter 1, cylinder height 2 and diameter 1 along Y, all centred.

    /usr/bin/python3 tools/make_hazards.py          # rewrite the templates
    /usr/bin/python3 tools/make_hazards.py --check  # exit 1 if a template differs from its source
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TRACK = ROOT / "content" / "resources" / "track"

# The track's palette (rails, stripes, posts).
DARK = [0.26, 0.28, 0.36, 1]
BLACK = [0.16, 0.16, 0.2, 1]
RED = [1.0, 0.2, 0.25, 1]
WHITE = [1.0, 1.0, 1.0, 1]
YELLOW = [1.0, 0.82, 0.1, 1]
STEEL = [0.86, 0.89, 0.95, 1]
ORANGE = [1.0, 0.55, 0.12, 1]
TEAL = [0.12, 0.7, 0.72, 1]
PURPLE = [0.56, 0.36, 0.95, 1]
BLUE = [0.3, 0.62, 0.95, 1]
GLASS = [0.62, 0.92, 1.0, 0.45]


def r(v):
    return [round(x, 4) for x in v]


def part(name, mesh, pos, scale, colour, rot=None):
    o = {"name": name, "position": r(pos)}
    if rot:
        o["rotation"] = r(rot)
    o["scale"] = r(scale)
    o["components"] = [{"type": "MeshRenderer", "fields": {"mesh": mesh, "colour": colour}}]
    return o


def pipe_x(name, x0, x1, y, z, diameter, colour):
    """A cylinder lying along X from x0 to x1."""
    return part(name, "cylinder", [(x0 + x1) / 2, y, z], [diameter, (x1 - x0) / 2, diameter], colour, [0, 0, 90])


def spike(name, x, y, z, height, width, colour=STEEL, rot=None):
    """A spike: a stretched sphere standing with its middle at (x, y, z)."""
    return part(name, "sphere", [x, y, z], [width, height, width], colour, rot)


def box_trigger(size, centre):
    return {"type": "BoxCollider", "fields": {"size": r(size), "center": r(centre), "is_trigger": True}}


def obstacle(name, children, colliders, breakable=False, speed=None):
    comps = [{"type": "Obstacle", "fields": {"is_breakable": breakable}}]
    if speed is not None:
        comps.append({"type": "RotateObstacle", "fields": {"speed_rotate": speed}})
    comps += colliders
    return {"name": name, "tag": "Obstacle", "components": comps, "children": children}


def obstacle_double_pipe():
    """Two orange pipes stacked between two posts, across half the track."""
    half = 1.8
    kids = []
    for side, x in (("l", -half), ("r", half)):
        kids.append(part("post_" + side, "box", [x, 0.75, 0], [0.3, 1.5, 0.34], DARK))
        kids.append(part("cap_" + side, "box", [x, 1.53, 0], [0.4, 0.08, 0.44], YELLOW))
        kids.append(part("foot_" + side, "box", [x, 0.04, 0], [0.5, 0.08, 0.6], BLACK))
    for i, y in enumerate((0.42, 1.08)):
        kids.append(pipe_x("pipe_%d" % i, -half + 0.15, half - 0.15, y, 0, 0.36, ORANGE))
        for j, x in enumerate((-1.2, 0.0, 1.2)):
            kids.append(pipe_x("band_%d_%d" % (i, j), x - 0.09, x + 0.09, y, 0, 0.42, WHITE))
    return obstacle("obstacle_double_pipe", kids, [box_trigger([2 * half + 0.3, 1.4, 0.5], [0, 0.7, 0])])


def obstacle_pipe():
    """One thick red pipe lying on two chocks, a lane wide; knocked away (destroyed) on touch."""
    half = 1.3
    kids = [
        part("chock_l", "box", [-0.9, 0.12, 0], [0.3, 0.24, 0.9], BLACK),
        part("chock_r", "box", [0.9, 0.12, 0], [0.3, 0.24, 0.9], BLACK),
        pipe_x("pipe", -half, half, 0.5, 0, 0.72, RED),
        pipe_x("flange_l", -half - 0.04, -half + 0.14, 0.5, 0, 0.86, WHITE),
        pipe_x("flange_r", half - 0.14, half + 0.04, 0.5, 0, 0.86, WHITE),
        pipe_x("stripe", -0.12, 0.12, 0.5, 0, 0.76, WHITE),
    ]
    return obstacle("obstacle_pipe", kids, [box_trigger([2 * half + 0.1, 0.9, 0.8], [0, 0.45, 0])], breakable=True)


def spike_obstacle():
    """A plate of steel spikes in a red and white frame, a lane wide and deep."""
    w, d = 2.6, 1.8
    kids = [part("plate", "box", [0, 0.05, 0], [w, 0.1, d], BLACK)]
    stripes = 8
    for i in range(stripes):
        x = -w / 2 + w * (i + 0.5) / stripes
        c = RED if i % 2 == 0 else WHITE
        kids.append(part("edge_f_%d" % i, "box", [x, 0.1, -d / 2], [w / stripes, 0.12, 0.14], c))
        kids.append(part("edge_b_%d" % i, "box", [x, 0.1, d / 2], [w / stripes, 0.12, 0.14], c))
    n = 0
    for row, z in enumerate((-0.55, 0.0, 0.55)):
        offset = 0.0 if row % 2 == 0 else 0.22
        for col in range(5):
            x = -0.9 + 0.45 * col + offset - 0.11
            if abs(x) > w / 2 - 0.2:
                continue
            kids.append(spike("spike_%d" % n, x, 0.42, z, 0.72, 0.2))
            n += 1
    return obstacle("spike_obstacle", kids, [box_trigger([w, 0.8, d], [0, 0.4, 0])])


def pipe_obstacle():
    """A tall standing pipe with rings and a valve wheel: a narrow column to steer around."""
    kids = [
        part("base", "cylinder", [0, 0.06, 0], [1.5, 0.06, 1.5], BLACK),
        part("pipe", "cylinder", [0, 1.25, 0], [1.1, 1.2, 1.1], TEAL),
        part("ring_0", "cylinder", [0, 0.45, 0], [1.22, 0.07, 1.22], WHITE),
        part("ring_1", "cylinder", [0, 1.3, 0], [1.22, 0.07, 1.22], WHITE),
        part("ring_2", "cylinder", [0, 2.15, 0], [1.22, 0.07, 1.22], WHITE),
        part("cap", "cylinder", [0, 2.5, 0], [1.3, 0.1, 1.3], RED),
        part("stem", "cylinder", [0, 1.3, -0.62], [0.12, 0.12, 0.12], DARK, [90, 0, 0]),
        part("wheel", "cylinder", [0, 1.3, -0.76], [0.6, 0.03, 0.6], RED, [90, 0, 0]),
        part("spoke_0", "box", [0, 1.3, -0.8], [0.56, 0.06, 0.04], YELLOW),
        part("spoke_1", "box", [0, 1.3, -0.8], [0.06, 0.56, 0.04], YELLOW),
    ]
    return obstacle("pipe_obstacle", kids, [box_trigger([1.2, 2.4, 1.2], [0, 1.2, 0])])


def spinning_sticks():
    """A hub turning two crossed sticks, each end carrying a spiked ball."""
    reach = 2.0
    kids = [
        part("base", "cylinder", [0, 0.06, 0], [1.3, 0.06, 1.3], BLACK),
        part("post", "cylinder", [0, 0.45, 0], [0.32, 0.4, 0.32], DARK),
        part("hub", "cylinder", [0, 0.85, 0], [0.6, 0.16, 0.6], RED),
        part("hub_top", "sphere", [0, 1.0, 0], [0.34, 0.34, 0.34], YELLOW),
    ]
    ends = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    for i, (ex, ez) in enumerate(ends):
        # The stick from the hub to the ball.
        length = reach - 0.2
        mid = [ex * length / 2, 0.85, ez * length / 2]
        rot = [0, 0, 90] if ex else [90, 0, 0]
        kids.append(part("stick_%d" % i, "cylinder", mid, [0.16, length / 2, 0.16], YELLOW if i % 2 == 0 else WHITE, rot))
        cx, cz = ex * reach, ez * reach
        kids.append(part("ball_%d" % i, "sphere", [cx, 0.85, cz], [0.5, 0.5, 0.5], DARK))
        for j in range(6):
            a = j * 60.0
            dx, dz = math.cos(math.radians(a)), math.sin(math.radians(a))
            # Six spikes round the ball in its horizontal plane, plus one up.
            kids.append(spike("spike_%d_%d" % (i, j), cx + dx * 0.3, 0.85, cz + dz * 0.3, 0.34, 0.12,
                              rot=[0, -a, 90]))
        kids.append(spike("spike_%d_up" % i, cx, 1.15, cz, 0.34, 0.12))
    colliders = [box_trigger([2 * reach + 0.5, 0.6, 0.45], [0, 0.85, 0]),
                 box_trigger([0.45, 0.6, 2 * reach + 0.5], [0, 0.85, 0])]
    return obstacle("spinning_sticks", kids, colliders, speed=120.0)


def turn_platform():
    """A turntable set into the track: a purple disc with a striped barrier arm from its centre
    to its rim, sweeping round at a walking pace. The barrier knocks stickmen off."""
    radius = 2.6
    kids = [
        part("disc", "cylinder", [0, 0.03, 0], [2 * radius, 0.03, 2 * radius], PURPLE),
        part("rim", "cylinder", [0, 0.025, 0], [2 * radius + 0.24, 0.025, 2 * radius + 0.24], WHITE),
        part("pillar", "cylinder", [0, 0.7, 0], [0.5, 0.7, 0.5], DARK),
        part("pillar_top", "sphere", [0, 1.45, 0], [0.5, 0.5, 0.5], RED),
    ]
    segs = 6
    seg = (radius - 0.3) / segs
    for i in range(segs):
        x = 0.3 + seg * (i + 0.5)
        kids.append(part("wall_%d" % i, "box", [x, 0.55, 0], [seg, 0.9, 0.26], RED if i % 2 == 0 else WHITE))
    kids.append(part("wall_top", "box", [0.3 + (radius - 0.3) / 2, 1.04, 0], [radius - 0.3, 0.08, 0.32], YELLOW))
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        kids.append(part("dot_%d" % i, "cylinder", [math.cos(a) * (radius - 0.45), 0.065, math.sin(a) * (radius - 0.45)],
                         [0.28, 0.01, 0.28], WHITE))
    colliders = [box_trigger([radius - 0.3 + 0.1, 1.1, 0.4], [0.3 + (radius - 0.3) / 2, 0.55, 0]),
                 box_trigger([0.55, 1.5, 0.55], [0, 0.75, 0])]
    return obstacle("turn_platform", kids, colliders, speed=60.0)


# ---------------------------------------------------------------- the first level's hazards
# Placed on level 1 without a list (it meets the player with the simplest shapes first).


def hazard():
    """A low red and white barrier between two posts, topped with a row of steel teeth."""
    kids = [part("post_" + side, "cylinder", [x, 0.5, 0], [0.22, 0.5, 0.22], DARK) for side, x in (("l", -1.45), ("r", 1.45))]
    kids += [part("stripe_%d" % i, "box", [-1.4 + 0.4 * i, 0.6, 0], [0.4, 0.5, 0.3], RED if i % 2 == 0 else WHITE)
             for i in range(8)]
    kids += [part("spike_%d" % i, "box", [-1.2 + 0.4 * i, 0.95, 0], [0.24, 0.24, 0.16], STEEL, [0, 0, 45]) for i in range(7)]
    return obstacle("hazard", kids, [box_trigger([3.2, 1.2, 0.6], [0, 0.6, 0])])


def hazard_rotating():
    """A yellow and black bar turning on a post, a red ball at each end."""
    kids = [
        part("base", "cylinder", [0, 0.06, 0], [1.0, 0.06, 1.0], BLACK),
        part("post", "cylinder", [0, 0.45, 0], [0.28, 0.4, 0.28], DARK),
        part("hub", "cylinder", [0, 0.82, 0], [0.5, 0.2, 0.5], RED),
    ]
    kids += [part("bar_%d" % i, "box", [-1.6 + 0.4 * i, 0.82, 0], [0.4, 0.28, 0.28], YELLOW if i % 2 == 0 else BLACK)
             for i in range(9)]
    kids += [part("tip_" + side, "sphere", [x, 0.82, 0], [0.42, 0.42, 0.42], RED) for side, x in (("l", -1.8), ("r", 1.8))]
    return obstacle("hazard_rotating", kids, [box_trigger([4.0, 0.5, 0.5], [0, 0.82, 0])], speed=90.0)


def hazard_breakable():
    """A pane of glass in a blue frame; it shatters (is destroyed) on touch."""
    kids = [
        part("post_l", "box", [-1.5, 1.0, 0], [0.16, 2.0, 0.2], BLUE),
        part("post_r", "box", [1.5, 1.0, 0], [0.16, 2.0, 0.2], BLUE),
        part("top", "box", [0, 1.96, 0], [3.16, 0.12, 0.2], BLUE),
        part("pane", "box", [0, 0.97, 0], [2.86, 1.86, 0.08], GLASS),
        part("shine_0", "box", [-0.7, 1.2, -0.05], [0.12, 1.1, 0.01], [1, 1, 1, 0.55], [0, 0, -30]),
        part("shine_1", "box", [-0.4, 1.05, -0.05], [0.06, 0.8, 0.01], [1, 1, 1, 0.45], [0, 0, -30]),
    ]
    return obstacle("hazard_breakable", kids, [box_trigger([3.0, 2.0, 0.5], [0, 1.0, 0])], breakable=True)


# Each template is written under its function's name, the hazard's one name.
TEMPLATES = {make.__name__: make for make in (
    obstacle_double_pipe, obstacle_pipe, spike_obstacle, pipe_obstacle, spinning_sticks, turn_platform,
    hazard, hazard_rotating, hazard_breakable)}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, make in TEMPLATES.items():
        path = TRACK / (name + ".json")
        text = json.dumps(make(), indent=1) + "\n"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(str(path))
        else:
            path.write_text(text)
            print(path.relative_to(ROOT))
    if stale:
        print("out of date (run tools/make_hazards.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
