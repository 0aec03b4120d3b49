"""Loader sprites: the backdrop, the game's emblem, and the loading bar's frame and fill.

Written to content/resources/ui/loader/. The title, the "loading" text, the percentage and the
health advice are the game's labels, not drawn here.
"""
import math

from PIL import Image, ImageDraw, ImageFilter

import style
from style import SS

SKY_TOP = (40, 120, 220)
SKY_BOTTOM = (20, 40, 96)


def backdrop(w, h):
    """The loading screen's backdrop: a deep blue gradient with a soft light behind the emblem
    and faint diagonal speed stripes. Drawn at a quarter of the screen and stretched: it has no
    edges to blur."""
    img = style.vertical_gradient((w, h), SKY_TOP, SKY_BOTTOM)
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    cx, cy, r = w // 2, int(h * 0.36), int(w * 0.42)
    gd.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(120, 200, 255, 90))
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(w // 10)))
    stripes = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(stripes)
    step = w // 5
    for i in range(-h // step, w // step + h // step + 2):
        x = i * step
        sd.polygon([(x, h), (x + step // 3, h), (x + step // 3 + h // 2, 0), (x + h // 2, 0)], fill=(255, 255, 255, 10))
    img.alpha_composite(stripes)
    return img


def emblem(size):
    """The game's emblem: a gold-rimmed round badge holding a cannon seen from the side, its
    crew as three small figures behind it."""
    img, d = style.canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=style.GOLD_DARK + (255,))
    m = S // 22
    d.ellipse((m, m, S - 1 - m, S - 1 - m), fill=style.GOLD + (255,))
    m2 = S // 11
    face = style.vertical_gradient((S - 2 * m2, S - 2 * m2), (70, 170, 255), style.BLUE_DARK)
    mask = Image.new("L", face.size, 0)
    ImageDraw.Draw(mask).ellipse((0, 0, face.width - 1, face.height - 1), fill=255)
    img.paste(face, (m2, m2), mask)
    # The track: a band across the lower face.
    d.polygon([(S * 0.16, S * 0.72), (S * 0.84, S * 0.72), (S * 0.78, S * 0.8), (S * 0.22, S * 0.8)],
              fill=style.shade(style.BLUE_DARK, 0.7) + (255,))
    # The crew: three stickmen, heads and bodies, behind the gun.
    for i, x in enumerate((0.3, 0.4, 0.5)):
        cx = S * x
        top = S * (0.44 - 0.02 * i)
        d.ellipse((cx - S * 0.035, top - S * 0.07, cx + S * 0.035, top), fill=style.YELLOW + (255,))
        d.line((cx, top, cx, top + S * 0.14), fill=style.YELLOW + (255,), width=int(S * 0.03))
        d.line((cx, top + S * 0.14, cx - S * 0.04, top + S * 0.24), fill=style.YELLOW + (255,), width=int(S * 0.026))
        d.line((cx, top + S * 0.14, cx + S * 0.04, top + S * 0.24), fill=style.YELLOW + (255,), width=int(S * 0.026))
    # The gun: a barrel pointing up and right on a wheeled carriage.
    barrel = [(S * 0.42, S * 0.6), (S * 0.78, S * 0.36), (S * 0.82, S * 0.42), (S * 0.48, S * 0.68)]
    d.polygon(barrel, fill=style.INK + (255,))
    d.polygon([(S * 0.78, S * 0.34), (S * 0.86, S * 0.3), (S * 0.9, S * 0.42), (S * 0.82, S * 0.46)],
              fill=style.GREY_DARK + (255,))
    d.rounded_rectangle((S * 0.38, S * 0.6, S * 0.66, S * 0.7), radius=S * 0.03, fill=style.RED_DARK + (255,))
    for wx in (0.44, 0.6):
        d.ellipse((S * (wx - 0.06), S * 0.62, S * (wx + 0.06), S * 0.74), fill=style.INK + (255,))
        d.ellipse((S * (wx - 0.025), S * 0.655, S * (wx + 0.025), S * 0.705), fill=style.GREY + (255,))
    # Muzzle flash and a shine on the badge.
    style.star(d, S * 0.9, S * 0.27, S * 0.07, S * 0.03, 6, style.YELLOW + (255,))
    shine = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shine).chord((m2, m2, S - 1 - m2, S - 1 - m2), 200, 340, fill=(255, 255, 255, 60))
    img.alpha_composite(shine)
    return style.outline_shadow(style.finish(img), radius=6, alpha=120)


def bar_frame(w, h, inset):
    """The loading bar's frame: an opaque rounded rim around a rounded window `inset` pixels in.
    The corners of the window's box belong to the rim, so a square-ended fill under it shows
    rounded ends."""
    img, d = style.canvas(w, h)
    W, H = img.size
    r = H // 2
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, fill=style.INK + (255,))
    d.rounded_rectangle((SS * 2, SS * 2, W - 1 - SS * 2, H - 1 - SS * 2), radius=r - SS * 2, outline=style.WHITE + (255,),
                        width=SS * 4)
    hole = Image.new("L", (W, H), 0)
    i = inset * SS
    ImageDraw.Draw(hole).rounded_rectangle((i, i, W - 1 - i, H - 1 - i), radius=r - i, fill=255)
    alpha = img.getchannel("A")
    alpha.paste(0, (0, 0), hole)
    img.putalpha(alpha)
    return style.finish(img)


def bar_fill(w, h):
    """The bar's fill: a glossy green band, stretched sideways by the game as the load runs."""
    img = style.vertical_gradient((w, h), style.shade(style.GREEN, 1.35), style.GREEN_DARK)
    d = ImageDraw.Draw(img)
    d.rectangle((0, int(h * 0.18), w - 1, int(h * 0.42)), fill=style.shade(style.GREEN, 1.5) + (255,))
    return img


def make():
    out = []
    big = backdrop(270, 480).resize((1080, 1920), Image.BICUBIC)
    out.append(style.save(big, "loader", "backdrop"))
    out.append(style.save(emblem(480), "loader", "logo"))
    out.append(style.save(bar_frame(820, 84, 12), "loader", "bar_frame"))
    out.append(style.save(bar_fill(16, 60), "loader", "bar_fill"))
    return out
