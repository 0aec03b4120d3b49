"""Result panel sprites: the panels' cards, header ribbons, the spin bar with its multiplier
zones, its arrow, the glow behind the spin, and the claim, no-thanks, next and retry buttons.

Written to content/resources/ui/panels/. Every caption (titles, the ×N zone marks, the prize,
button texts) is a game label, not drawn here. The spin bar's zones follow the spin's zone
table: the bar is BAR_W wide with its centre at the arrow's local X 0, so a zone from x0 to x1
covers sprite columns BAR_MARGIN + 250 + x0 .. BAR_MARGIN + 250 + x1.
"""
import math

from PIL import Image, ImageDraw, ImageFilter

import style
from style import SS

# The spin's zones by the arrow's local X: (from, to, multiplier).
ZONES = [(-250, -160, 2), (-160, -52, 3), (-52, 57, 5), (57, 165, 4), (165, 250, 2)]
ZONE_COLOURS = {2: style.BLUE, 3: style.GREEN, 4: style.PURPLE, 5: style.ORANGE}
BAR_MARGIN = 20
BAR_W = 500 + 2 * BAR_MARGIN
BAR_H = 110


def ribbon(w, h, colour, dark):
    """A title ribbon: a wide band with folded tails behind its ends."""
    img, d = style.canvas(w, h)
    W, H = img.size
    tail = W // 9
    band_top, band_bottom = H * 0.12, H * 0.82
    tail_top, tail_bottom = H * 0.30, H * 0.98
    mid = (tail_top + tail_bottom) / 2
    # Each tail: a V notch cut into its outer end.
    d.polygon([(0, tail_top), (tail * 1.6, tail_top), (tail * 1.6, tail_bottom), (0, tail_bottom), (tail * 0.5, mid)],
              fill=dark + (255,))
    d.polygon([(W - tail * 1.6, tail_top), (W, tail_top), (W - tail * 0.5, mid), (W, tail_bottom),
               (W - tail * 1.6, tail_bottom)], fill=dark + (255,))
    band = style.vertical_gradient((int(W - 2 * tail), int(band_bottom - band_top)), style.shade(colour, 1.2), colour)
    mask = style.rounded_mask(band.size, (0, 0, band.width - 1, band.height - 1), int(H * 0.12))
    img.paste(band, (int(tail), int(band_top)), mask)
    d.rounded_rectangle((tail, band_top, W - tail, band_bottom), radius=int(H * 0.12),
                        outline=style.shade(dark, 0.8) + (255,), width=SS * 4)
    shine = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shine).rounded_rectangle((tail + SS * 20, band_top + SS * 10, W - tail - SS * 20,
                                             band_top + (band_bottom - band_top) * 0.42),
                                            radius=int(H * 0.08), fill=(255, 255, 255, 55))
    img.alpha_composite(shine)
    return style.finish(img)


def spin_bar():
    """The bar of multiplier zones in a dark rounded frame; thin light lines between zones."""
    img, d = style.canvas(BAR_W, BAR_H)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 3, fill=style.INK + (255,),
                        outline=style.GOLD + (255,), width=SS * 5)
    inner = Image.new("RGBA", img.size, (0, 0, 0, 0))
    idr = ImageDraw.Draw(inner)
    top, bottom = BAR_MARGIN * SS * 0.6, H - BAR_MARGIN * SS * 0.6
    for x0, x1, m in ZONES:
        a = (BAR_MARGIN + 250 + x0) * SS
        b = (BAR_MARGIN + 250 + x1) * SS
        colour = ZONE_COLOURS[m]
        face = style.vertical_gradient((b - a, int(bottom - top)), style.shade(colour, 1.25), style.shade(colour, 0.85))
        inner.paste(face, (a, int(top)))
    mask = style.rounded_mask(img.size, (BAR_MARGIN * SS, top, W - BAR_MARGIN * SS, bottom), int(H * 0.22))
    clipped = Image.new("RGBA", img.size, (0, 0, 0, 0))
    clipped.paste(inner, (0, 0), mask)
    img.alpha_composite(clipped)
    for x0, _, _ in ZONES[1:]:
        x = (BAR_MARGIN + 250 + x0) * SS
        d.line((x, top, x, bottom), fill=(255, 255, 255, 200), width=SS * 3)
    return style.finish(img)


def arrow(w, h):
    """The pointer above the bar: a white downward arrow head with a red core and a dark rim."""
    img, d = style.canvas(w, h)
    W, H = img.size
    d.polygon([(W * 0.04, H * 0.04), (W * 0.96, H * 0.04), (W * 0.5, H * 0.96)], fill=style.INK + (255,))
    d.polygon([(W * 0.16, H * 0.12), (W * 0.84, H * 0.12), (W * 0.5, H * 0.82)], fill=style.WHITE + (255,))
    d.polygon([(W * 0.32, H * 0.2), (W * 0.68, H * 0.2), (W * 0.5, H * 0.58)], fill=style.RED + (255,))
    return style.outline_shadow(style.finish(img), radius=3, alpha=120)


def glow(size, rays=16):
    """Soft golden rays around a bright core, fading out towards the edge."""
    img = Image.new("RGBA", (size * SS // 2, size * SS // 2), (0, 0, 0, 0))
    W = img.width
    c = W / 2
    d = ImageDraw.Draw(img)
    for i in range(rays):
        a0 = 2 * math.pi * i / rays
        a1 = a0 + math.pi / rays * 0.9
        d.polygon([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)), (c + c * math.cos(a1), c + c * math.sin(a1))],
                  fill=style.YELLOW + (110,))
    core = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(core).ellipse((c * 0.55, c * 0.55, c * 1.45, c * 1.45), fill=(255, 236, 150, 150))
    img.alpha_composite(core.filter(ImageFilter.GaussianBlur(W / 14)))
    # Fade with the distance from the centre.
    fade = Image.new("L", img.size, 0)
    fd = ImageDraw.Draw(fade)
    steps = 48
    for k in range(steps, 0, -1):
        r = c * k / steps
        fd.ellipse((c - r, c - r, c + r, c + r), fill=int(255 * (1 - (k / steps) ** 1.6)))
    alpha = Image.composite(img.getchannel("A"), Image.new("L", img.size, 0), fade)
    img.putalpha(alpha)
    return img.resize((size, size), Image.LANCZOS)


def coin_icon(size):
    return style.outline_shadow(style.coin(size), radius=2, alpha=110)


def make():
    out = []
    out.append(style.save(style.panel(960, 1100, alpha=255), "panels", "win_card"))
    out.append(style.save(style.panel(960, 560, alpha=255), "panels", "win_card_small"))
    out.append(style.save(style.panel(960, 770, fill=(54, 40, 58), edge=(170, 90, 100), alpha=255), "panels", "lose_card"))
    out.append(style.save(ribbon(860, 190, style.ORANGE, style.ORANGE_DARK), "panels", "ribbon_win"))
    out.append(style.save(ribbon(860, 190, style.RED, style.RED_DARK), "panels", "ribbon_lose"))
    out.append(style.save(spin_bar(), "panels", "spin_bar"))
    out.append(style.save(arrow(64, 72), "panels", "arrow"))
    out.append(style.save(glow(820), "panels", "glow"))
    out.append(style.save(style.button(440, 150, style.GREEN, style.GREEN_DARK), "panels", "btn_claim"))
    out.append(style.save(style.video_icon(84), "panels", "video"))
    out.append(style.save(style.button(320, 100, style.GREY, style.GREY_DARK), "panels", "btn_no_thanks"))
    out.append(style.save(style.button(480, 160, style.BLUE, style.BLUE_DARK), "panels", "btn_next"))
    out.append(style.save(style.button(480, 160, style.ORANGE, style.ORANGE_DARK), "panels", "btn_retry"))
    out.append(style.save(coin_icon(80), "panels", "coin"))
    return out
