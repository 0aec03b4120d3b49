"""The gun shop's sprites (content/resources/ui/shop/): slot frame, highlight, lock, tick, price
and reward buttons, back arrow, coin counter, name plate, message bubble, the grid panel, and
two icons per gun — in colour (owned) and as a dark silhouette (locked).

The gun icons are flat renderings of the shop's own gun models (tools/make_guns.py, GUNS): each
part's mesh is cut into faces, turned to a three-quarter view, lit by one light and painted far
to near, so an icon always shows the model the turntable shows.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

import style
from style import SS, canvas, finish, shade

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import make_guns  # noqa: E402  (the gun table lives beside the generators)

AREA = "shop"

# ---------------------------------------------------------------- a tiny flat renderer


def _euler_matrix(deg):
    """Rotation of Euler angles in degrees applied Z, then X, then Y (as the engine does)."""
    x, y, z = (math.radians(a) for a in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    return _mul(ry, _mul(rx, rz))


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def _faces(mesh):
    """Unit-mesh faces as lists of points (engine sizes: box 1, sphere 1, cylinder/capsule 2 high, radius 0.5)."""
    if mesh == "box":
        h = 0.5
        c = [(x, y, z) for x in (-h, h) for y in (-h, h) for z in (-h, h)]
        idx = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
        return [[c[i] for i in f] for f in idx]
    n = 20
    ring = [(0.5 * math.cos(2 * math.pi * i / n), 0.5 * math.sin(2 * math.pi * i / n)) for i in range(n)]
    if mesh == "cylinder":
        faces = [[(x, 1, z) for x, z in ring], [(x, -1, z) for x, z in reversed(ring)]]
        for i in range(n):
            (x0, z0), (x1, z1) = ring[i], ring[(i + 1) % n]
            faces.append([(x0, -1, z0), (x0, 1, z0), (x1, 1, z1), (x1, -1, z1)])
        return faces
    # sphere and capsule: latitude bands
    faces = []
    bands = 10
    for b in range(bands):
        a0, a1 = math.pi * b / bands - math.pi / 2, math.pi * (b + 1) / bands - math.pi / 2
        for i in range(n):
            t0, t1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
            pts = []
            for a, t in ((a0, t0), (a1, t0), (a1, t1), (a0, t1)):
                x, y, z = 0.5 * math.cos(a) * math.cos(t), 0.5 * math.sin(a), 0.5 * math.cos(a) * math.sin(t)
                if mesh == "capsule":
                    y += 0.5 if y >= 0 else -0.5
                pts.append((x, y, z))
            faces.append(pts)
    if mesh == "capsule":
        for i in range(n):
            (x0, z0), (x1, z1) = ring[i], ring[(i + 1) % n]
            faces.append([(x0, -0.5, z0), (x0, 0.5, z0), (x1, 0.5, z1), (x1, -0.5, z1)])
    return faces


VIEW = _mul(_euler_matrix((20, 0, 0)), _euler_matrix((0, -128, 0)))  # turn the gun, then tilt it towards us
LIGHT = (0.45, 0.75, -0.5)


def _project(parts):
    """Every visible face of the gun: (depth, 2-D points, shading 0-1, colour)."""
    norm = math.sqrt(sum(c * c for c in LIGHT))
    light = [c / norm for c in LIGHT]
    out = []
    for p in parts:
        rot = _euler_matrix(p["rotation"])
        for face in _faces(p["mesh"]):
            world = [_apply(VIEW, [a + b for a, b in zip(_apply(rot, [v[i] * p["scale"][i] for i in range(3)]),
                                                                p["position"])]) for v in face]
            e1 = [world[1][i] - world[0][i] for i in range(3)]
            e2 = [world[2][i] - world[0][i] for i in range(3)]
            nrm = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
            length = math.sqrt(sum(c * c for c in nrm))
            if length < 1e-9:
                e2 = [world[3][i] - world[0][i] for i in range(3)] if len(world) > 3 else e2
                nrm = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
                length = math.sqrt(sum(c * c for c in nrm))
                if length < 1e-9:
                    continue
            nrm = [c / length for c in nrm]
            # The eye looks along +z. Faces are painted far to near, so hidden ones are covered;
            # each is lit on the side the eye sees.
            if nrm[2] > 0:
                nrm = [-c for c in nrm]
            depth = sum(v[2] for v in world) / len(world)
            lit = 0.55 + 0.45 * max(0.0, -sum(nrm[i] * light[i] for i in range(3)))
            out.append((depth, [(v[0], v[1]) for v in world], lit, p["colour"]))
    out.sort(key=lambda f: -f[0])
    return out


def gun_icon(k, size, silhouette=False):
    faces = _project(make_guns.gun_parts(k))
    xs = [x for f in faces for x, _ in f[1]]
    ys = [y for f in faces for _, y in f[1]]
    w, h = size
    img, d = canvas(w, h)
    W, H = img.size
    pad = 6 * SS
    scale = min((W - 2 * pad) / (max(xs) - min(xs)), (H - 2 * pad) / (max(ys) - min(ys)))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2

    def to_px(pt):
        return (W / 2 + (pt[0] - cx) * scale, H / 2 - (pt[1] - cy) * scale)

    for _, pts, lit, colour in faces:
        poly = [to_px(p) for p in pts]
        if silhouette:
            fill = (26, 30, 46, 255)
        else:
            fill = tuple(min(255, int(c * 255 * lit)) for c in colour[:3]) + (255,)
        d.polygon(poly, fill=fill, outline=fill)
    if silhouette:
        return finish(img)
    return style.outline_shadow(finish(img), radius=2, alpha=110)

# ---------------------------------------------------------------- the screen's pieces


def slot_frame(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    r = 26 * SS
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, fill=style.shade(style.PANEL_EDGE, 0.55) + (255,))
    d.rounded_rectangle((3 * SS, 3 * SS, W - 1 - 3 * SS, H - 1 - 3 * SS), radius=r - 3 * SS,
                        fill=(236, 240, 252, 255))
    well = style.vertical_gradient((W - 16 * SS, int(H * 0.62)), (200, 214, 246), (168, 186, 232))
    img.paste(well, (8 * SS, 8 * SS), style.rounded_mask(well.size, (0, 0, well.width - 1, well.height - 1), r - 8 * SS))
    return finish(img)


def highlight(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    r = 36 * SS
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).rounded_rectangle((4 * SS, 4 * SS, W - 4 * SS, H - 4 * SS), radius=r,
                                           outline=style.YELLOW + (255,), width=10 * SS)
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(4 * SS)))
    d.rounded_rectangle((6 * SS, 6 * SS, W - 6 * SS, H - 6 * SS), radius=r - 2 * SS, outline=(255, 240, 150, 255),
                        width=6 * SS)
    return finish(img)


def lock(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    sw = max(1, W // 9)
    d.arc((W * 0.2, H * 0.02, W * 0.8, H * 0.62), 180, 360, fill=style.GREY_DARK + (255,), width=sw)
    d.line((W * 0.2 + sw / 2, H * 0.32, W * 0.2 + sw / 2, H * 0.48), fill=style.GREY_DARK + (255,), width=sw)
    d.line((W * 0.8 - sw / 2, H * 0.32, W * 0.8 - sw / 2, H * 0.48), fill=style.GREY_DARK + (255,), width=sw)
    d.rounded_rectangle((W * 0.06, H * 0.4, W * 0.94, H * 0.98), radius=W * 0.12, fill=style.GOLD + (255,),
                        outline=style.GOLD_DARK + (255,), width=max(1, SS * 3))
    d.ellipse((W * 0.42, H * 0.56, W * 0.58, H * 0.72), fill=style.GOLD_DARK + (255,))
    d.rectangle((W * 0.47, H * 0.66, W * 0.53, H * 0.86), fill=style.GOLD_DARK + (255,))
    return style.outline_shadow(finish(img), radius=2)


def tick(size):
    img, d = canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=style.GREEN_DARK + (255,))
    d.ellipse((S * 0.06, S * 0.06, S * 0.94, S * 0.94), fill=style.GREEN + (255,))
    d.line([(S * 0.27, S * 0.52), (S * 0.44, S * 0.7), (S * 0.74, S * 0.32)], fill=style.WHITE + (255,),
           width=int(S * 0.13), joint="curve")
    return finish(img)


def owned_band(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=22 * SS, fill=shade(style.GREEN, 1.55) + (255,),
                        outline=style.GREEN + (255,), width=3 * SS)
    return finish(img)


def back_arrow(size):
    face = style.button(size, size, style.BLUE, style.BLUE_DARK, radius=size // 4)
    img, d = canvas(size, size)
    S = img.width
    lip = S // 10
    cy = (S - lip) / 2
    pts = [(S * 0.24, cy), (S * 0.5, cy - S * 0.24), (S * 0.5, cy - S * 0.1), (S * 0.76, cy - S * 0.1),
           (S * 0.76, cy + S * 0.1), (S * 0.5, cy + S * 0.1), (S * 0.5, cy + S * 0.24)]
    d.polygon(pts, fill=style.WHITE + (255,))
    arrow = style.outline_shadow(finish(img), radius=2, alpha=90)
    face.alpha_composite(arrow)
    return face


def counter(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=(20, 22, 40, 170),
                        outline=(255, 255, 255, 60), width=3 * SS)
    return finish(img)


def name_plate(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=(20, 22, 40, 190),
                        outline=style.GOLD + (255,), width=4 * SS)
    return finish(img)


def bubble(w, h):
    img, d = canvas(w, h)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=(30, 24, 40, 225),
                        outline=style.RED + (255,), width=4 * SS)
    return finish(img)


def make():
    written = []

    def save(img, name):
        written.append(style.save(img, AREA, name))

    grid_w, grid_h = make_guns.GRID_SIZE
    save(style.panel(grid_w, grid_h, radius=44), "grid_panel")
    save(slot_frame(*make_guns.SLOT), "slot_frame")
    save(highlight(make_guns.SLOT[0] + 24, make_guns.SLOT[1] + 24), "highlight")
    save(lock(60, 70), "lock")
    save(tick(46), "tick")
    save(owned_band(*make_guns.BAR), "owned_band")
    save(style.button(*make_guns.BAR, style.GREEN, style.GREEN_DARK, radius=22), "btn_price")
    save(style.button(380, 136, style.GREEN, style.GREEN_DARK, radius=44), "btn_reward")
    save(style.outline_shadow(style.video_icon(92), radius=2), "video")
    save(back_arrow(140), "btn_back")
    save(style.coin(92), "coin")
    save(counter(380, 112), "counter")
    save(name_plate(600, 120), "name_plate")
    save(bubble(480, 96), "bubble")
    for k in range(len(make_guns.GUNS)):
        save(gun_icon(k, make_guns.ICON), "gun_%d" % k)
        save(gun_icon(k, make_guns.ICON, silhouette=True), "gun_%d_locked" % k)
    return written
