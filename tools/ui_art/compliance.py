"""Compliance sprites: the privacy-policy and age-rating panels (two looks each, as the channels'
records choose them), their close buttons, and the icons of the two corner buttons.

Written to content/resources/ui/compliance/. Texts (titles, the body, the age badge's "8+") are
drawn by the game's labels, not here.
"""
from PIL import Image, ImageDraw, ImageFilter

import style
from style import SS

CREAM = (250, 246, 236)
NAVY = (30, 38, 64)
HEADER = 150  # px: the title band at the top of every panel


def card(w, h, fill, band, rim):
    """A rounded card with a coloured title band across its top, a rim and a soft shadow."""
    img, d = style.canvas(w, h)
    W, H = img.size
    pad = 10 * SS
    r = 44 * SS
    shadow = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle((pad, pad * 2, W - pad, H - 1), radius=r, fill=(0, 0, 0, 130))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(pad / 2)))
    box = (pad, pad, W - pad, H - pad * 2)
    d.rounded_rectangle(box, radius=r, fill=fill + (255,))
    # The title band: the card's top, clipped to its rounded corners.
    band_img = style.vertical_gradient((W, (HEADER * SS)), style.shade(band, 1.15), band)
    mask = Image.new("L", (W, HEADER * SS), 0)
    ImageDraw.Draw(mask).rounded_rectangle((pad, pad, W - pad, HEADER * SS + r), radius=r, fill=255)
    img.paste(band_img, (0, 0), mask)
    d.line((pad, HEADER * SS, W - pad, HEADER * SS), fill=style.shade(band, 0.7) + (255,), width=3 * SS)
    d.rounded_rectangle(box, radius=r, outline=rim + (255,), width=6 * SS)
    return style.finish(img)


def close_button(size, face, mark):
    """A round close button: a disc with a rim and a bold X."""
    img, d = style.canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=style.shade(face, 0.6) + (255,))
    m = S // 14
    d.ellipse((m, m, S - 1 - m, S - 1 - m), fill=face + (255,))
    k = S * 0.32
    w = max(1, S // 9)
    d.line((k, k, S - k, S - k), fill=mark + (255,), width=w)
    d.line((k, S - k, S - k, k), fill=mark + (255,), width=w)
    return style.finish(img)


def shield_icon(size):
    """The privacy button: a blue shield with a white keyhole, on a round white plate."""
    img, d = style.canvas(size, size)
    S = img.width
    d.ellipse((0, 0, S - 1, S - 1), fill=style.BLUE_DARK + (255,))
    m = S // 16
    d.ellipse((m, m, S - 1 - m, S - 1 - m), fill=style.WHITE + (255,))
    cx = S / 2
    top, bottom, half = S * 0.2, S * 0.82, S * 0.27
    shield = [(cx - half, top + S * 0.06), (cx, top), (cx + half, top + S * 0.06),
              (cx + half, S * 0.5), (cx, bottom), (cx - half, S * 0.5)]
    d.polygon(shield, fill=style.BLUE + (255,))
    d.ellipse((cx - S * 0.07, S * 0.38, cx + S * 0.07, S * 0.52), fill=style.WHITE + (255,))
    d.polygon([(cx - S * 0.04, S * 0.48), (cx + S * 0.04, S * 0.48), (cx + S * 0.06, S * 0.64), (cx - S * 0.06, S * 0.64)],
              fill=style.WHITE + (255,))
    return style.outline_shadow(style.finish(img), radius=3, alpha=110)


def age_badge(size):
    """The age-rating button's plate: a green rounded square with a white rim; the label on it
    shows the age."""
    img, d = style.canvas(size, size)
    S = img.width
    r = S // 5
    d.rounded_rectangle((0, 0, S - 1, S - 1), radius=r, fill=style.GREEN_DARK + (255,))
    m = S // 16
    d.rounded_rectangle((m, m, S - 1 - m, S - 1 - m), radius=r - m, fill=style.WHITE + (255,))
    m2 = S // 8
    face = style.vertical_gradient((S - 2 * m2, S - 2 * m2), style.shade(style.GREEN, 1.15), style.GREEN_DARK)
    img.paste(face, (m2, m2), style.rounded_mask(face.size, (0, 0, face.width - 1, face.height - 1), r - m2))
    return style.outline_shadow(style.finish(img), radius=3, alpha=110)


def make():
    out = []
    # Privacy policy: a light card (dark text) and a dark one (light text), narrower, which the
    # panel enlarges to the screen.
    out.append(style.save(card(864, 1240, CREAM, style.ORANGE, style.ORANGE_DARK), "compliance", "privacy_light"))
    out.append(style.save(card(760, 1100, NAVY, style.BLUE, style.PANEL_EDGE), "compliance", "privacy_dark"))
    # Age-rating tips: the same two looks, shorter.
    out.append(style.save(card(864, 900, CREAM, style.GREEN, style.GREEN_DARK), "compliance", "age_light"))
    out.append(style.save(card(760, 800, NAVY, style.GREEN_DARK, style.PANEL_EDGE), "compliance", "age_dark"))
    out.append(style.save(close_button(104, style.RED, style.WHITE), "compliance", "close_red"))
    out.append(style.save(close_button(104, style.GREY_DARK, style.WHITE), "compliance", "close_grey"))
    out.append(style.save(shield_icon(104), "compliance", "icon_privacy"))
    out.append(style.save(age_badge(104), "compliance", "icon_age"))
    return out
