#!/usr/bin/python3
"""Writes the gun shop: its 14 turntable gun models and its scene.

    /usr/bin/python3 tools/make_guns.py            writes both files
    /usr/bin/python3 tools/make_guns.py --check    exit 1 when a written file differs

Outputs (below content/):
  resources/shop/guns.json   the template the shop's `manageskin` takes its models from: children
                             0..13, each a `ShopGuns` model resting 2 units above the turntable
                             (it drops into place when shown), all hidden but gun 0
  scenes/shop.json           the shop scene (build index 2), laid out at 1080x1920: turntable,
                             gun name, coin counter, reward button, back button, the 14 slots

The guns are built from the parts the run's gun is made of (a box body on two wheels, a steel
barrel with a brass muzzle; colours read from gun_0 of resources/rack.json), combined into 14
distinct designs. GUNS below is the one table of names, prices and parts: tools/ui_art/shop.py
draws the slot icons from it, so icon, model and scene always agree.
The sprites the scene names come from tools/ui_art/shop.py (tools/make_ui_sprites.py shop).
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---------------------------------------------------------------- the run's gun look


def _rack_colours():
    """Body, barrel, muzzle and tyre colours of the run's first gun."""
    with open(os.path.join(ROOT, "resources", "rack.json"), encoding="utf-8") as f:
        rack = json.load(f)
    parts = {c["name"]: c for c in rack["children"][0]["children"]}

    def colour(name, fallback):
        try:
            return [round(v, 4) for v in parts[name]["components"][0]["fields"]["colour"]]
        except (KeyError, IndexError):
            return fallback

    return (colour("model", [1.0, 0.52, 0.12, 1]), colour("barrel", [0.24, 0.26, 0.33, 1]),
            colour("muzzle", [1.0, 0.82, 0.2, 1]), colour("wheel_l", [0.17, 0.17, 0.22, 1]))


ORANGE, STEEL, BRASS, TYRE = _rack_colours()

RED = [0.9, 0.22, 0.2, 1]
GREEN = [0.3, 0.7, 0.3, 1]
BLUE = [0.2, 0.52, 0.92, 1]
PURPLE = [0.56, 0.34, 0.86, 1]
YELLOW = [1.0, 0.8, 0.16, 1]
OLIVE = [0.45, 0.5, 0.26, 1]
WHITE = [0.93, 0.94, 0.97, 1]
CYAN = [0.3, 0.92, 1.0, 1]
ICE = [0.66, 0.88, 1.0, 1]
FLAME = [1.0, 0.42, 0.1, 1]
TEAL = [0.1, 0.66, 0.62, 1]
GOLD = [1.0, 0.74, 0.12, 1]
GOLD_DARK = [0.8, 0.52, 0.06, 1]
NIGHT = [0.3, 0.18, 0.44, 1]
MAGENTA = [1.0, 0.3, 0.8, 1]
GREY = [0.55, 0.58, 0.64, 1]
RUBY = [0.86, 0.1, 0.26, 1]

BODY_Y = 0.74  # height of the body's centre, as on the run's gun

# ---------------------------------------------------------------- parts (mesh, place, size)


def part(name, mesh, pos, scale, colour, rot=(0, 0, 0)):
    return {"name": name, "mesh": mesh, "position": [round(v, 4) for v in pos],
            "rotation": [round(v, 4) for v in rot], "scale": [round(v, 4) for v in scale], "colour": colour}


def box(name, pos, size, colour, rot=(0, 0, 0)):
    return part(name, "box", pos, size, colour, rot)


def ball(name, pos, d, colour):
    return part(name, "sphere", pos, (d, d, d), colour)


def tube(name, x, y, z_back, length, r, colour, pitch=0.0):
    """A cylinder along the gun's forward axis, from z_back for `length`, raised by `pitch` degrees."""
    a = math.radians(pitch)
    cz = z_back + math.cos(a) * length / 2
    cy = y + math.sin(a) * length / 2
    return part(name, "cylinder", (x, cy, cz), (2 * r, length / 2, 2 * r), colour, (90 - pitch, 0, 0))


def ring(name, x, y, z, r, depth, colour, pitch=0.0):
    """A short wide cylinder (a muzzle, a band) centred at z along the forward axis."""
    return part(name, "cylinder", (x, y, z), (2 * r, depth / 2, 2 * r), colour, (90 - pitch, 0, 0))


def muzzle_end(z_back, length, pitch=0.0):
    a = math.radians(pitch)
    return z_back + math.cos(a) * length, math.sin(a) * length


def wheels(r=0.3, x=0.5, z=-0.4, colour=None, width=0.12, tag=""):
    colour = colour or TYRE
    return [part("wheel_l" + tag, "cylinder", (-x, r, z), (2 * r, width / 2, 2 * r), colour, (0, 0, 90)),
            part("wheel_r" + tag, "cylinder", (x, r, z), (2 * r, width / 2, 2 * r), colour, (0, 0, 90))]


def hub(r=0.3, x=0.5, z=-0.4, colour=None, tag=""):
    colour = colour or BRASS
    return [part("hub_l" + tag, "cylinder", (-x - 0.065, r, z), (r * 0.7, 0.01, r * 0.7), colour, (0, 0, 90)),
            part("hub_r" + tag, "cylinder", (x + 0.065, r, z), (r * 0.7, 0.01, r * 0.7), colour, (0, 0, 90))]


def chassis(colour, w=0.62, h=0.42, l=1.06, z=-0.33, y=BODY_Y):
    return [box("model", (0, y, z), (w, h, l), colour)]

# ---------------------------------------------------------------- the 14 guns


def rookie():
    # The run's first gun as it is.
    return (chassis(ORANGE) + [tube("barrel", 0, 0.8, 0.05, 0.75, 0.12, STEEL),
                               ring("muzzle", 0, 0.8, 0.735, 0.1416, 0.16, BRASS)] + wheels())


def twin():
    parts = chassis(RED, w=0.7)
    for i, x in enumerate((-0.15, 0.15)):
        parts += [tube("barrel_%d" % i, x, 0.82, 0.05, 0.82, 0.1, STEEL),
                  ring("muzzle_%d" % i, x, 0.82, 0.86, 0.12, 0.12, BRASS)]
    return parts + [box("bolt", (0, 0.82, 0.1), (0.44, 0.12, 0.12), STEEL)] + wheels(x=0.54) + hub(x=0.54)


def sniper():
    parts = chassis(GREEN, w=0.56, l=1.14)
    parts += [tube("barrel", 0, 0.8, 0.05, 1.45, 0.075, STEEL),
              ring("brake", 0, 0.8, 1.47, 0.11, 0.16, STEEL),
              ring("brake_tip", 0, 0.8, 1.57, 0.09, 0.05, BRASS),
              tube("scope", 0, 1.12, -0.5, 0.62, 0.07, TYRE),
              ring("scope_lens", 0, 1.12, 0.13, 0.085, 0.04, CYAN),
              box("scope_mount", (0, 1.0, -0.2), (0.08, 0.14, 0.3), STEEL)]
    return parts + wheels(x=0.46)


def triple():
    parts = chassis(BLUE, w=0.86, l=1.0)
    for i, (x, yaw) in enumerate(((-0.26, -8), (0, 0), (0.26, 8))):
        p = tube("barrel_%d" % i, x, 0.8, 0.08, 0.7, 0.085, STEEL)
        p["rotation"][1] = yaw
        p["position"][0] = round(x + math.sin(math.radians(yaw)) * 0.35, 4)
        m = ring("muzzle_%d" % i, x + math.sin(math.radians(yaw)) * 0.72, 0.8,
                 0.08 + math.cos(math.radians(yaw)) * 0.72, 0.105, 0.1, BRASS)
        m["rotation"][1] = yaw
        parts += [p, m]
    return parts + [box("brace", (0, 0.8, 0.2), (0.7, 0.1, 0.14), STEEL)] + wheels(x=0.6) + hub(x=0.6)


def gatling():
    parts = chassis(GREY, w=0.66, l=0.98)
    parts += [ring("drum", 0, 0.82, 0.17, 0.2, 0.2, STEEL)]
    for i in range(6):
        a = i * math.pi / 3
        x, y = math.cos(a) * 0.12, 0.82 + math.sin(a) * 0.12
        parts.append(tube("barrel_%d" % i, x, y, 0.17, 0.78, 0.045, STEEL))
    parts += [ring("front_band", 0, 0.82, 0.8, 0.19, 0.07, BRASS), ring("rear_band", 0, 0.82, 0.4, 0.19, 0.06, BRASS),
              box("ammo", (0.42, 0.7, -0.35), (0.22, 0.3, 0.5), OLIVE)]
    return parts + wheels(x=0.56)


def mortar():
    parts = chassis(PURPLE, w=0.7, h=0.32, l=0.96, y=0.66)
    parts += [box("cradle", (0, 0.9, -0.12), (0.36, 0.2, 0.36), STEEL),
              tube("barrel", 0, 0.92, -0.2, 0.82, 0.17, STEEL, pitch=50)]
    z, dy = muzzle_end(-0.2, 0.82, 50)
    parts.append(ring("muzzle", 0, 0.92 + dy, z, 0.2, 0.1, BRASS, pitch=50))
    return parts + wheels(r=0.24, z=-0.62, x=0.5) + wheels(r=0.24, z=0.02, x=0.5, tag="_front")


def rockets():
    parts = chassis(YELLOW, w=0.7, l=1.08)
    parts += [box("pod", (0, 1.12, -0.1), (0.62, 0.44, 0.92), OLIVE, rot=(-14, 0, 0)),
              box("pod_arm", (0, 0.96, -0.2), (0.14, 0.2, 0.2), STEEL)]
    for i, (x, y) in enumerate(((-0.15, 1.04), (0.15, 1.04), (-0.15, 1.26), (0.15, 1.26))):
        parts.append(ball("rocket_%d" % i, (x, y + 0.1, 0.37), 0.2, RED))
    return parts + wheels(x=0.54) + hub(x=0.54)


def heavy():
    parts = chassis(OLIVE, w=0.9, h=0.5, l=1.26, y=0.78)
    parts += [box("turret", (0, 1.12, -0.3), (0.62, 0.28, 0.62), shade(OLIVE, 0.8)),
              tube("barrel", 0, 1.12, 0.0, 1.05, 0.15, STEEL),
              box("brake", (0, 1.12, 1.08), (0.46, 0.16, 0.18), STEEL),
              ring("muzzle", 0, 1.12, 1.0, 0.18, 0.08, BRASS)]
    return parts + wheels(r=0.3, x=0.6, z=-0.7) + wheels(r=0.3, x=0.6, z=0.08, tag="_front")


def laser():
    parts = chassis(WHITE, w=0.6, l=1.0)
    parts += [tube("barrel", 0, 0.82, 0.05, 1.0, 0.07, GREY)]
    for i, z in enumerate((0.3, 0.55, 0.8)):
        parts.append(ring("coil_%d" % i, 0, 0.82, z, 0.15, 0.06, CYAN))
    parts += [ball("lens", (0, 0.82, 1.08), 0.2, CYAN), box("core", (0, 1.02, -0.35), (0.3, 0.1, 0.5), CYAN)]
    return parts + wheels(x=0.48, colour=GREY)


def frost():
    parts = chassis(ICE, w=0.64, l=1.04)
    parts += [tube("barrel", 0, 0.8, 0.05, 0.85, 0.11, WHITE), ring("muzzle", 0, 0.8, 0.88, 0.15, 0.1, BLUE)]
    for i, (x, y, z, s) in enumerate(((0, 1.08, -0.45, 0.24), (0, 1.06, -0.12, 0.18), (-0.34, 0.96, -0.3, 0.16),
                                      (0.34, 0.96, -0.3, 0.16))):
        parts.append(box("crystal_%d" % i, (x, y, z), (s, s * 1.6, s), BLUE, rot=(0, 45, 0)))
    return parts + wheels(x=0.5, colour=shade(BLUE, 0.5))


def flame():
    parts = chassis(RED, w=0.66, l=1.04)
    parts += [part("tank", "capsule", (0, 1.1, -0.42), (0.3, 0.3, 0.3), GREY, rot=(90, 0, 0)),
              tube("pipe", 0, 0.8, 0.05, 0.6, 0.09, STEEL),
              ring("nozzle", 0, 0.8, 0.68, 0.18, 0.16, STEEL),
              ring("nozzle_tip", 0, 0.8, 0.78, 0.21, 0.06, FLAME),
              ball("pilot", (0, 0.8, 0.84), 0.16, YELLOW)]
    return parts + wheels(x=0.52) + hub(x=0.52, colour=FLAME)


def quad():
    parts = chassis(TEAL, w=0.76, l=1.06)
    parts += [box("shield", (0, 0.98, 0.28), (0.92, 0.56, 0.08), shade(TEAL, 0.75))]
    for i, (x, y) in enumerate(((-0.16, 0.84), (0.16, 0.84), (-0.16, 1.1), (0.16, 1.1))):
        parts += [tube("barrel_%d" % i, x, y, 0.05, 0.82, 0.07, STEEL),
                  ring("muzzle_%d" % i, x, y, 0.86, 0.09, 0.08, BRASS)]
    return parts + wheels(x=0.56) + hub(x=0.56)


def golden():
    parts = chassis(GOLD, w=0.7, l=1.1)
    parts += [tube("barrel", 0, 0.82, 0.05, 0.92, 0.13, GOLD_DARK),
              ring("band", 0, 0.82, 0.4, 0.16, 0.06, WHITE),
              ring("muzzle", 0, 0.82, 0.95, 0.17, 0.14, WHITE),
              ball("gem", (0, 1.0, -0.33), 0.2, RUBY)]
    for i, (x, z) in enumerate(((-0.35, -0.86), (0.35, -0.86), (-0.35, 0.2), (0.35, 0.2))):
        parts.append(ball("stud_%d" % i, (x, 0.96, z), 0.12, WHITE))
    return parts + wheels(x=0.55, colour=GOLD_DARK) + hub(x=0.55, colour=RUBY)


def ultimate():
    parts = chassis(NIGHT, w=0.9, h=0.5, l=1.3, y=0.8)
    for i, x in enumerate((-0.2, 0.2)):
        parts += [tube("barrel_%d" % i, x, 0.95, 0.0, 1.3, 0.09, TYRE),
                  ring("coil_%d" % i, x, 0.95, 0.7, 0.13, 0.08, MAGENTA),
                  ball("tip_%d" % i, (x, 0.95, 1.34), 0.2, MAGENTA)]
    parts += [box("shield_l", (-0.52, 0.92, 0.0), (0.06, 0.5, 0.7), shade(NIGHT, 1.4)),
              box("shield_r", (0.52, 0.92, 0.0), (0.06, 0.5, 0.7), shade(NIGHT, 1.4)),
              box("fin", (0, 1.18, -0.6), (0.08, 0.3, 0.5), MAGENTA),
              box("core", (0, 1.08, -0.2), (0.4, 0.12, 0.4), MAGENTA)]
    return parts + wheels(r=0.32, x=0.62, z=-0.75) + wheels(r=0.32, x=0.62, z=0.1, tag="_front")


def shade(colour, k):
    if k <= 1:
        return [round(c * k, 4) for c in colour[:3]] + [colour[3]]
    return [round(c + (1 - c) * (k - 1), 4) for c in colour[:3]] + [colour[3]]


# (display name, price, parts). Gun k costs the price of entry k; gun 0 is owned from the start.
GUNS = [
    ("新手炮", 0, rookie),
    ("双管炮", 300, twin),
    ("狙击炮", 600, sniper),
    ("三联炮", 1000, triple),
    ("加特林", 1500, gatling),
    ("迫击炮", 2000, mortar),
    ("火箭炮", 2800, rockets),
    ("重型炮", 3600, heavy),
    ("激光炮", 4500, laser),
    ("冰霜炮", 5500, frost),
    ("烈焰炮", 7000, flame),
    ("四联炮", 8500, quad),
    ("黄金炮", 10000, golden),
    ("终极炮", 12000, ultimate),
]


def gun_parts(k):
    return GUNS[k][2]()

# ---------------------------------------------------------------- the template


DROP = 2.0           # a model rests this high in the template and drops when shown
TURN_SPEED = 40.0    # degrees per second
STAND_TOP = 0.25     # world height of the turntable's top


def template():
    guns = []
    for k in range(len(GUNS)):
        guns.append({
            "name": "gun_%d" % k,
            "active": k == 0,
            "position": [0, DROP, 0],
            "rotation": [0, 35, 0],
            "components": [{"type": "ShopGuns", "fields": {"speed_rotate": TURN_SPEED}}],
            "children": [{"name": p["name"], "position": p["position"], "rotation": p["rotation"], "scale": p["scale"],
                          "components": [{"type": "MeshRenderer", "fields": {"mesh": p["mesh"], "colour": p["colour"]}}]}
                         for p in gun_parts(k)],
        })
    return {"name": "shop_guns", "position": [0, STAND_TOP, 0], "children": guns}

# ---------------------------------------------------------------- the scene

UI = 5  # the "UI" layer


def rect(anchor_min, anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "Rect", "fields": {"anchor_min": list(anchor_min), "anchor_max": list(anchor_max or anchor_min),
                                       "pivot": list(pivot), "anchored_position": list(pos), "size_delta": list(size)}}


def image(name, raycast=False, colour=None):
    f = {"picture": {"asset": "resources/ui/shop/%s.png" % name}, "raycast_target": raycast}
    if colour:
        f["color"] = colour
    return {"type": "Image", "fields": f}


def text(value, size, colour=(1, 1, 1, 1), align="middle_center", min_size=None):
    f = {"text": value, "font_size": size, "color": list(colour), "alignment": align, "raycast_target": False}
    if min_size:
        f.update({"auto_size": True, "min_size": min_size, "max_size": size})
    return {"type": "Text", "fields": f}


def ui(name, components, children=None, active=True):
    o = {"name": name, "layer": UI, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def fill():
    return rect((0, 0), (1, 1), size=(0, 0))


def click(handler, arg=None):
    t = {"target": {"ref": "Shop"}, "handler": handler}
    if arg is not None:
        t["arg"] = str(arg)
    return {"type": "Button", "fields": {"on_click": [t]}}


COLS = 5
SLOT = (184, 250)
GAP = (20, 24)
GRID_TOP = 56        # from the grid panel's top edge to the first row
GRID_SIZE = (1040, 900)
GRID_BOTTOM = 24      # the grid panel's distance from the screen's bottom edge
ICON = (164, 112)    # the slot icons' size (tools/ui_art/shop.py draws them at this size)
BAR = (170, 58)      # the bottom bar of a slot: its buy control, owned band or unlock hint
WIN_GUNS = (1, 2)    # granted by the first two wins
COIN_BURST = 10


def slot_place(k):
    row, col = divmod(k, COLS)
    in_row = min(COLS, len(GUNS) - row * COLS)
    x = (col - (in_row - 1) / 2) * (SLOT[0] + GAP[0])
    y = -GRID_TOP - row * (SLOT[1] + GAP[1])
    return x, y


def slot(k):
    x, y = slot_place(k)
    icon_rect = rect((0.5, 1), pivot=(0.5, 1), pos=(0, -26), size=ICON)
    owned_at_start = k == 0
    locked = [ui("icon", [icon_rect, image("gun_%d_locked" % k)]),
              ui("lock", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -82), size=(60, 70)), image("lock")])]
    if k in WIN_GUNS:
        # Under the buy control's place: covered by it once the gun is for sale.
        locked.append(ui("unlock_hint", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 12), size=BAR),
                                          text("过关解锁", 36, (0.86, 0.42, 0.04, 1))]))
    children = [
        ui("frame", [fill(), image("slot_frame", raycast=True)]),
        ui("locked", [fill()], locked, active=not owned_at_start),
        ui("owned", [fill()], [ui("icon", [icon_rect, image("gun_%d" % k)]),
                               ui("band", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 12), size=BAR), image("owned_band")],
                                  [ui("tick", [rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, 2), size=(46, 46)),
                                               image("tick")])])],
           active=owned_at_start),
        ui("buy", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 12), size=BAR), image("btn_price", raycast=True),
                   click("btn_buy", k)],
           [ui("price", [rect((0, 0), (1, 1), pos=(21, 2), size=(-54, 0)), text(str(GUNS[k][1]), 36, min_size=24)]),
            ui("coin", [rect((0, 0.5), pivot=(0, 0.5), pos=(9, 2), size=(36, 36)), image("coin")])],
           active=False),
    ]
    return ui("slot_%d" % k, [rect((0.5, 1), pivot=(0.5, 1), pos=(x, y), size=SLOT), click("selectSkin", k)], children)


def highlight(k):
    x, y = slot_place(k)
    return ui("highlight_%d" % k, [rect((0.5, 1), pivot=(0.5, 1), pos=(x, y + 12), size=(SLOT[0] + 24, SLOT[1] + 24)),
                                   image("highlight")], active=False)


def canvas():
    reward_pos = (-36, -196)
    reward_size = (380, 136)
    burst_at = (reward_pos[0] - reward_size[0] / 2, reward_pos[1] - reward_size[1] / 2)
    return {
        "name": "Canvas", "layer": UI,
        "components": [
            {"type": "Canvas", "fields": {"sort_order": 0}},
            {"type": "CanvasScaler", "fields": {"mode": "scale_with_screen_size", "reference_resolution": [1080, 1920],
                                                "match": 0}},
            fill(),
        ],
        "children": [
            ui("back", [rect((0, 1), pivot=(0, 1), pos=(36, -44), size=(140, 140)), image("btn_back", raycast=True),
                        click("getback")]),
            ui("money", [rect((1, 1), pivot=(1, 1), pos=(-36, -56), size=(380, 112)), image("counter")], [
                ui("coin_icon", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(60, 0), size=(92, 92)), image("coin")]),
                ui("coin_text", [rect((0, 0), (1, 1), pos=(58, 0), size=(-140, 0)), text("0", 60)]),
            ]),
            ui("reward", [rect((1, 1), pivot=(1, 1), pos=reward_pos, size=reward_size), image("btn_reward", raycast=True),
                          click("btn_reward_coins")], [
                ui("video", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(74, 6), size=(92, 92)), image("video")]),
                ui("amount", [rect((0, 0), (1, 1), pos=(12, 6), size=(-208, 0)), text("<b>+350</b>", 60)]),
                ui("coin", [rect((1, 0.5), pivot=(0.5, 0.5), pos=(-56, 6), size=(64, 64)), image("coin")]),
            ]),
            ui("msg_reward_video", [rect((1, 1), pivot=(1, 1), pos=(-28, -346), size=(480, 96)), image("bubble")],
               [ui("text", [fill(), text("视频暂不可用", 44)])], active=False),
            # Just above the grid, so on a taller screen it stays below the turntable.
            ui("name_plate", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, GRID_BOTTOM + GRID_SIZE[1] + 14), size=(600, 120)),
                              image("name_plate")],
               [ui("gun_name", [fill(), text(GUNS[0][0], 68)])]),
            ui("grid", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, GRID_BOTTOM), size=GRID_SIZE),
                        image("grid_panel", raycast=True)], [
                ui("highlights", [fill()], [highlight(k) for k in range(len(GUNS))]),
                ui("slots", [fill()], [slot(k) for k in range(len(GUNS))]),
            ]),
            ui("burst", [fill()], [
                ui("coin_%d" % i, [rect((1, 1), pivot=(0.5, 0.5), pos=burst_at, size=(72, 72)), image("coin")], active=False)
                for i in range(COIN_BURST)]),
        ],
    }


def stage():
    return {
        "name": "Stage",
        "children": [
            {"name": "floor", "position": [0, 0, 0], "scale": [400, 1, 400],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "colour": [0.36, 0.3, 0.62, 1]}}]},
            {"name": "stand", "position": [0, STAND_TOP / 2, 0], "scale": [3.0, STAND_TOP / 2, 3.0],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "colour": [0.94, 0.94, 0.98, 1]}}]},
            {"name": "stand_rim", "position": [0, STAND_TOP / 2 - 0.03, 0], "scale": [3.2, STAND_TOP / 2 - 0.03, 3.2],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "colour": [1.0, 0.76, 0.2, 1]}}]},
            {"name": "light_beam", "position": [0, 5.2, 0], "scale": [2.6, 5.0, 2.6],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "colour": [1.0, 0.98, 0.86, 0.13]}}]},
            {"name": "lamp", "position": [0, 10.3, 0], "scale": [1.4, 0.2, 1.4],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "colour": [1.0, 0.97, 0.8, 1]}}]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.7, -7.4], "rotation": [26, 0, 0],
             "components": [{"type": "Camera", "fields": {"field_of_view": 60, "background": [0.22, 0.18, 0.42, 1]}}]},
        ],
    }


def scene():
    names = [g[0] for g in GUNS]
    prices = [g[1] for g in GUNS[1:]]
    slots = "Canvas/grid/slots/slot_%d"
    return {"objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"template": "sound_manager"},
        stage(),
        {"name": "Shop", "components": [{"type": "manageskin", "fields": {
            "Guns_list": [{"ref": slots % k} for k in range(len(GUNS))],
            "activebackground": [{"ref": "Canvas/grid/highlights/highlight_%d" % k} for k in range(len(GUNS))],
            "guns_name": names,
            "text_gun": {"ref": "Canvas/name_plate/gun_name"},
            "coin_constant": {"ref": "Canvas/money/coin_text"},
            "coins": [{"ref": "Canvas/burst/coin_%d" % i} for i in range(COIN_BURST)],
            "guns_template": {"template": "shop/guns"},
            "coin_ingame": {"ref": "Canvas/money/coin_icon"},
            "price": prices,
            "click_reward_bool": True,
            "msg_reward_video": {"ref": "Canvas/msg_reward_video"},
            "time_max_ads": 30.0,
        }}]},
        canvas(),
    ]}

# ---------------------------------------------------------------- writing


def dump(value, indent=0):
    """JSON with every value that fits in 110 columns on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= 110 or not isinstance(value, (dict, list)) or not value:
        return flat + ("\n" if indent == 0 else "")
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dump(v, indent + 2).lstrip() for k, v in value.items()]
        out = "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    else:
        out = "[\n" + ",\n".join(pad + dump(v, indent + 2).lstrip() for v in value) + "\n" + " " * indent + "]"
    return out + ("\n" if indent == 0 else "")


OUTPUTS = [(os.path.join("resources", "shop", "guns.json"), template), (os.path.join("scenes", "shop.json"), scene)]


def main(argv):
    if any(a in ("-h", "--help") for a in argv):
        print(__doc__.strip())
        return 0
    check = "--check" in argv
    unknown = [a for a in argv if a != "--check"]
    if unknown:
        print("make_guns: unknown argument(s) %s (try --help)" % " ".join(unknown), file=sys.stderr)
        return 2
    stale = []
    for rel, build in OUTPUTS:
        path = os.path.join(ROOT, rel)
        text_out = dump(build())
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text_out:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text_out)
        print("wrote content/" + rel.replace(os.sep, "/"))
    if stale:
        print("make_guns: out of date: %s (run tools/make_guns.py)" % ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
