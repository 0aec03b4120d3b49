"""Shared look of the game's interface sprites: palette and drawing primitives.

Every sprite is drawn at 4x and reduced with a Lanczos filter, so edges are smooth at the
size the game draws them (the sprites are made at their on-screen size at the 1080x1920
reference resolution). Pillow (Debian: python3-pil) is the only dependency; run the
generator with the system interpreter: /usr/bin/python3 tools/make_ui_sprites.py
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

SS = 4  # supersampling factor

# Palette: saturated, high-contrast colours that read on a small bright screen.
GREEN = (76, 196, 72)
GREEN_DARK = (40, 128, 40)
BLUE = (44, 150, 240)
BLUE_DARK = (22, 88, 170)
ORANGE = (255, 160, 30)
ORANGE_DARK = (200, 100, 10)
RED = (236, 64, 64)
RED_DARK = (150, 30, 36)
PURPLE = (150, 90, 230)
PURPLE_DARK = (90, 48, 160)
YELLOW = (255, 214, 40)
GOLD = (255, 196, 20)
GOLD_DARK = (196, 120, 0)
WHITE = (255, 255, 255)
GREY = (160, 166, 178)
GREY_DARK = (88, 94, 108)
INK = (34, 38, 52)
PANEL = (40, 46, 70)
PANEL_EDGE = (96, 110, 170)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def canvas(w, h):
    """A transparent supersampled canvas for a sprite of w x h pixels, and its drawer."""
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def finish(img):
    """Reduces a supersampled canvas to its sprite size."""
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def shade(colour, k):
    """colour scaled towards black (k < 1) or white (k > 1)."""
    if k <= 1:
        return tuple(int(c * k) for c in colour[:3])
    return tuple(int(c + (255 - c) * (k - 1)) for c in colour[:3])


def vertical_gradient(size, top, bottom):
    w, h = size
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        grad.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    return grad.resize((w, h))


def rounded_mask(size, box, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=255)
    return mask


def button(w, h, colour, dark=None, radius=None):
    """A glossy pill-like button face: a darker base lip under a gradient face with a top shine."""
    dark = dark or shade(colour, 0.6)
    radius = (radius if radius is not None else min(w, h) // 3) * SS
    img, d = canvas(w, h)
    W, H = img.size
    lip = H // 10
    d.rounded_rectangle((0, lip, W - 1, H - 1), radius=radius, fill=dark + (255,))
    face = vertical_gradient((W, H - lip), shade(colour, 1.18), colour)
    img.paste(face, (0, 0), rounded_mask((W, H - lip), (0, 0, W - 1, H - lip - 1), radius))
    shine = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(shine).rounded_rectangle(
        (radius // 2, H // 14, W - 1 - radius // 2, (H - lip) // 2), radius=radius // 2, fill=(255, 255, 255, 60))
    img.alpha_composite(shine)
    d.rounded_rectangle((0, 0, W - 1, H - lip - 1), radius=radius, outline=shade(colour, 0.5) + (255,), width=SS * 3)
    return finish(img)


def panel(w, h, fill=PANEL, edge=PANEL_EDGE, radius=48, alpha=240):
    """A rounded dark card with a light rim and a soft drop shadow."""
    img, d = canvas(w, h)
    W, H = img.size
    pad = 8 * SS
    shadow = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle((pad, pad * 2, W - pad, H - 1), radius=radius * SS, fill=(0, 0, 0, 120))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(pad / 2)))
    d.rounded_rectangle((pad, pad, W - pad, H - pad * 2), radius=radius * SS, fill=fill + (alpha,),
                        outline=edge + (255,), width=5 * SS)
    return finish(img)


def coin(size):
    """The game's coin: a gold disc with a rim and a raised star-like mark."""
    img, d = canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=GOLD_DARK + (255,))
    m = S // 14
    d.ellipse((m, m, S - 1 - m, S - 1 - m), fill=GOLD + (255,))
    m2 = S // 5
    d.ellipse((m2, m2, S - 1 - m2, S - 1 - m2), outline=shade(GOLD_DARK, 1.1) + (255,), width=max(1, S // 24))
    star(d, S / 2, S / 2, S * 0.2, S * 0.09, 5, shade(GOLD, 1.35) + (255,))
    shine = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shine).chord((m, m, S - 1 - m, S - 1 - m), 200, 340, fill=(255, 255, 255, 70))
    img.alpha_composite(shine)
    return finish(img)


def star(d, cx, cy, r_out, r_in, points, fill):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=fill)


def video_icon(size, colour=WHITE):
    """A film camera / play symbol: the sign for 'watch a video'."""
    img, d = canvas(size, size)
    S = img.width
    d.rounded_rectangle((S * 0.08, S * 0.25, S * 0.68, S * 0.75), radius=S * 0.08, fill=colour + (255,))
    d.polygon([(S * 0.7, S * 0.5), (S * 0.94, S * 0.3), (S * 0.94, S * 0.7)], fill=colour + (255,))
    d.polygon([(S * 0.3, S * 0.36), (S * 0.3, S * 0.64), (S * 0.5, S * 0.5)], fill=RED + (255,))
    return finish(img)


def outline_shadow(img, radius=3, alpha=140):
    """The sprite over a soft dark halo, so white symbols read on any background."""
    halo = Image.new("RGBA", img.size, (0, 0, 0, 0))
    halo.putalpha(img.getchannel("A").point(lambda a: min(255, a) * alpha // 255))
    halo = halo.filter(ImageFilter.GaussianBlur(radius))
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.alpha_composite(halo)
    out.alpha_composite(img)
    return out


def save(img, area, name):
    """Writes content/resources/ui/<area>/<name>.png and returns the path below content/."""
    rel = os.path.join("resources", "ui", area, name + ".png")
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    return rel
