"""The main screen's sprites: content/resources/ui/main/*.png.

Drawn at their on-screen size at the 1080x1920 reference resolution: the three upgrade cards and
their icons (stickmen, damage, range), the price pill, coin and video icons, the coin counter's
pill, the level badge, the settings gear, the shop button, the hand of the drag hint, and the
settings panel's card, switches and close button. Text is drawn by the game's labels.
"""
import math

from PIL import Image, ImageDraw

import style
from style import SS

AREA = "main"


def card(w, h, colour):
    """An upgrade card: a saturated rounded face with a darker lip and a lighter inner well."""
    dark = style.shade(colour, 0.55)
    img, d = style.canvas(w, h)
    W, H = img.size
    r = 40 * SS
    lip = 14 * SS
    d.rounded_rectangle((0, lip, W - 1, H - 1), radius=r, fill=dark + (255,))
    face = style.vertical_gradient((W, H - lip), style.shade(colour, 1.25), colour)
    img.paste(face, (0, 0), style.rounded_mask((W, H - lip), (0, 0, W - 1, H - lip - 1), r))
    d.rounded_rectangle((0, 0, W - 1, H - lip - 1), radius=r, outline=style.WHITE + (255,), width=6 * SS)
    # The well behind the icon.
    m = 22 * SS
    well = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(well).rounded_rectangle((m, m, W - 1 - m, int(H * 0.52)), radius=r - m // 2,
                                           fill=(255, 255, 255, 70))
    img.alpha_composite(well)
    return style.finish(img)


def pill(w, h, fill, alpha=230, edge=None):
    img, d = style.canvas(w, h)
    W, H = img.size
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=fill + (alpha,),
                        outline=(edge or style.shade(fill, 1.6)) + (255,), width=4 * SS)
    return style.finish(img)


def stickman_icon(size):
    """Three stickmen side by side with a plus: more stickmen."""
    img, d = style.canvas(size, size)
    S = img.width

    def man(cx, cy, s, colour):
        w = max(SS, int(s * 0.16))
        d.ellipse((cx - s * 0.17, cy - s * 0.62, cx + s * 0.17, cy - s * 0.28), fill=colour)
        d.line((cx, cy - s * 0.28, cx, cy + s * 0.12), fill=colour, width=w)
        d.line((cx - s * 0.3, cy - s * 0.12, cx + s * 0.3, cy - s * 0.12), fill=colour, width=w)
        d.line((cx, cy + s * 0.1, cx - s * 0.22, cy + s * 0.5), fill=colour, width=w)
        d.line((cx, cy + s * 0.1, cx + s * 0.22, cy + s * 0.5), fill=colour, width=w)

    side = style.shade(style.YELLOW, 0.8) + (255,)
    man(S * 0.19, S * 0.6, S * 0.44, side)
    man(S * 0.81, S * 0.6, S * 0.44, side)
    man(S * 0.5, S * 0.52, S * 0.62, style.YELLOW + (255,))
    # plus badge
    cx, cy, r = S * 0.82, S * 0.18, S * 0.16
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=style.GREEN + (255,), outline=style.WHITE + (255,), width=SS * 3)
    t = r * 0.55
    d.line((cx - t, cy, cx + t, cy), fill=style.WHITE + (255,), width=int(r * 0.35))
    d.line((cx, cy - t, cx, cy + t), fill=style.WHITE + (255,), width=int(r * 0.35))
    return style.outline_shadow(style.finish(img), radius=3)


def damage_icon(size):
    """A bullet in front of a burst: harder hits."""
    img, d = style.canvas(size, size)
    S = img.width
    style.star(d, S * 0.5, S * 0.5, S * 0.48, S * 0.3, 10, style.ORANGE + (255,))
    style.star(d, S * 0.5, S * 0.5, S * 0.36, S * 0.22, 10, style.YELLOW + (255,))
    # A bullet pointing up and to the right.
    bullet = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    b = ImageDraw.Draw(bullet)
    w, h = S * 0.2, S * 0.62
    x0, y0 = S / 2 - w / 2, S / 2 - h / 2 + S * 0.04
    b.rectangle((x0, y0 + w * 0.5, x0 + w, y0 + h), fill=style.GOLD_DARK + (255,))
    b.ellipse((x0, y0, x0 + w, y0 + w * 1.2), fill=style.shade(style.GREY, 1.2) + (255,))
    b.rectangle((x0, y0 + w * 0.6, x0 + w, y0 + w * 1.1), fill=style.shade(style.GREY, 1.2) + (255,))
    b.rectangle((x0 - w * 0.08, y0 + h - w * 0.3, x0 + w * 1.08, y0 + h), fill=style.shade(style.GOLD_DARK, 0.8) + (255,))
    bullet = bullet.rotate(-35, resample=Image.BICUBIC, center=(S / 2, S / 2))
    img.alpha_composite(bullet)
    return style.outline_shadow(style.finish(img), radius=3)


def range_icon(size):
    """A crosshair with arrows pointing out: a longer reach."""
    img, d = style.canvas(size, size)
    S = img.width
    c = S / 2
    white = style.WHITE + (255,)
    red = style.RED + (255,)
    w = int(S * 0.07)
    d.ellipse((c - S * 0.3, c - S * 0.3, c + S * 0.3, c + S * 0.3), outline=white, width=w)
    d.ellipse((c - S * 0.1, c - S * 0.1, c + S * 0.1, c + S * 0.1), fill=red)
    for k in range(4):
        a = k * math.pi / 2
        ux, uy = math.cos(a), math.sin(a)
        d.line((c + ux * S * 0.14, c + uy * S * 0.14, c + ux * S * 0.4, c + uy * S * 0.4), fill=white, width=w)
        tip = (c + ux * S * 0.49, c + uy * S * 0.49)
        px, py = -uy, ux
        d.polygon([tip, (c + ux * S * 0.37 + px * S * 0.09, c + uy * S * 0.37 + py * S * 0.09),
                   (c + ux * S * 0.37 - px * S * 0.09, c + uy * S * 0.37 - py * S * 0.09)], fill=style.YELLOW + (255,))
    return style.outline_shadow(style.finish(img), radius=3)


def video_badge(size):
    """The video symbol on a red disc, so it reads on any card."""
    img, d = style.canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=style.WHITE + (255,))
    d.ellipse((S * 0.06, S * 0.06, S * 0.94, S * 0.94), fill=style.RED + (255,))
    base = style.finish(img)
    icon = style.video_icon(int(size * 0.7))
    base.alpha_composite(icon, ((size - icon.width) // 2, (size - icon.height) // 2))
    return base


def gear(size):
    """The settings button: a white gear on a round blue button."""
    face = style.button(size, size, style.BLUE, radius=size // 2)
    img, d = style.canvas(size, size)
    S = img.width
    c = S / 2
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = i * 2 * math.pi / (teeth * 4)
        r = S * (0.33 if (i // 2) % 2 == 0 else 0.25)
        pts.append((c + r * math.cos(a), c * 0.94 + r * math.sin(a)))
    d.polygon(pts, fill=style.WHITE + (255,))
    d.ellipse((c - S * 0.11, c * 0.94 - S * 0.11, c + S * 0.11, c * 0.94 + S * 0.11), fill=style.BLUE_DARK + (255,))
    face.alpha_composite(style.finish(img))
    return face


def shop(size):
    """The shop button: a gun over an orange button."""
    face = style.button(size, size, style.ORANGE, radius=size // 4)
    img, d = style.canvas(size, size)
    S = img.width
    white = style.WHITE + (255,)
    ink = style.INK + (255,)
    # A stubby cannon, the game's gun, seen from the side.
    d.rounded_rectangle((S * 0.18, S * 0.3, S * 0.78, S * 0.5), radius=S * 0.06, fill=white, outline=ink, width=SS * 3)
    d.rectangle((S * 0.74, S * 0.33, S * 0.86, S * 0.47), fill=white, outline=ink, width=SS * 3)
    d.polygon([(S * 0.3, S * 0.48), (S * 0.46, S * 0.48), (S * 0.4, S * 0.7), (S * 0.24, S * 0.7)], fill=white,
              outline=ink)
    d.ellipse((S * 0.5, S * 0.52, S * 0.7, S * 0.72), fill=style.GOLD + (255,), outline=ink, width=SS * 3)
    face.alpha_composite(style.finish(img))
    return face


def hand(w, h):
    """A pointing hand, white with a dark outline, finger up."""
    img, d = style.canvas(w, h)
    W, H = img.size
    ink = style.INK + (255,)
    white = style.WHITE + (255,)
    o = 5 * SS

    def shape(fill, grow):
        g = grow
        d.rounded_rectangle((W * 0.36 - g, H * 0.04 - g, W * 0.56 + g, H * 0.62 + g), radius=W * 0.1 + g, fill=fill)
        for k, x in enumerate((0.56, 0.72)):
            d.rounded_rectangle((W * x - g, H * (0.36 + 0.03 * k) - g, W * (x + 0.17) + g, H * 0.66 + g),
                                radius=W * 0.08 + g, fill=fill)
        d.rounded_rectangle((W * 0.14 - g, H * 0.44 - g, W * 0.38 + g, H * 0.7 + g), radius=W * 0.1 + g, fill=fill)
        d.rounded_rectangle((W * 0.2 - g, H * 0.5 - g, W * 0.9 + g, H * 0.96 + g), radius=W * 0.2 + g, fill=fill)

    shape(ink, o)
    shape(white, 0)
    return style.outline_shadow(style.finish(img), radius=4, alpha=90)


def badge(w, h):
    """The level badge: a purple ribbon with folded ends."""
    img, d = style.canvas(w, h)
    W, H = img.size
    dark = style.PURPLE_DARK + (255,)
    fold = int(W * 0.08)
    d.polygon([(0, H * 0.25), (fold * 1.6, H * 0.25), (fold * 1.6, H * 0.95), (0, H * 0.95), (fold * 0.6, H * 0.6)], fill=dark)
    d.polygon([(W, H * 0.25), (W - fold * 1.6, H * 0.25), (W - fold * 1.6, H * 0.95), (W, H * 0.95),
               (W - fold * 0.6, H * 0.6)], fill=dark)
    m = fold
    face = style.vertical_gradient((W - 2 * m, int(H * 0.82)), style.shade(style.PURPLE, 1.25), style.PURPLE)
    img.paste(face, (m, 0), style.rounded_mask(face.size, (0, 0, face.width - 1, face.height - 1), H // 5))
    d.rounded_rectangle((m, 0, W - m - 1, int(H * 0.82) - 1), radius=H // 5, outline=style.WHITE + (255,), width=5 * SS)
    return style.finish(img)


def switch(w, h, on):
    """A toggle switch: green with the knob right (on) or grey with the knob left (off)."""
    img, d = style.canvas(w, h)
    W, H = img.size
    colour = style.GREEN if on else style.GREY_DARK
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=colour + (255,), outline=style.WHITE + (255,),
                        width=5 * SS)
    k = int(H * 0.12)
    x0 = W - H + k if on else k
    d.ellipse((x0, k, x0 + H - 2 * k, H - k), fill=style.WHITE + (255,))
    return style.finish(img)


def close_button(size):
    face = style.button(size, size, style.RED, radius=size // 2)
    img, d = style.canvas(size, size)
    S = img.width
    w = int(S * 0.13)
    d.line((S * 0.32, S * 0.3, S * 0.68, S * 0.66), fill=style.WHITE + (255,), width=w)
    d.line((S * 0.68, S * 0.3, S * 0.32, S * 0.66), fill=style.WHITE + (255,), width=w)
    face.alpha_composite(style.finish(img))
    return face


def make():
    out = []
    save = lambda img, name: out.append(style.save(img, AREA, name))
    save(card(300, 350, style.BLUE), "card_stickman")
    save(card(300, 350, style.RED), "card_damage")
    save(card(300, 350, style.GREEN), "card_range")
    save(stickman_icon(150), "icon_stickman")
    save(damage_icon(150), "icon_damage")
    save(range_icon(150), "icon_range")
    save(pill(250, 84, style.INK), "price_pill")
    save(style.coin(64), "coin_small")
    save(style.coin(90), "coin")
    save(video_badge(70), "video")
    save(pill(340, 110, style.INK, alpha=200, edge=style.GOLD), "money_pill")
    save(badge(400, 130), "level_badge")
    save(gear(130), "settings")
    save(shop(150), "shop")
    save(hand(120, 150), "hand")
    save(style.panel(820, 720), "settings_panel")
    save(switch(200, 96, True), "switch_on")
    save(switch(200, 96, False), "switch_off")
    save(close_button(110), "close")
    save(pill(640, 110, style.INK, alpha=150, edge=style.WHITE), "hint_pill")
    save(pill(170, 60, style.INK, alpha=200), "label_pill")
    return out
