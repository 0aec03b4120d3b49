#!/usr/bin/python3
"""Writes the interface sprites: content/resources/ui/<area>/<name>.png.

Each module under tools/ui_art/ (other than style.py) draws one area's sprites and exposes
`make()`, which writes them through style.save. Run from anywhere:
    /usr/bin/python3 tools/make_ui_sprites.py [AREA ...]     (all areas when none is named)
Needs Pillow (Debian: python3-pil).
"""
import importlib
import os
import sys

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui_art")
sys.path.insert(0, HERE)


def areas():
    return sorted(f[:-3] for f in os.listdir(HERE) if f.endswith(".py") and f != "style.py" and not f.startswith("_"))


def main(argv):
    known = areas()
    if any(a in ("-h", "--help") for a in argv):
        print(__doc__.strip())
        print("areas: " + ", ".join(known))
        return 0
    chosen = argv or known
    unknown = [a for a in chosen if a not in known]
    if unknown:
        print("make_ui_sprites: unknown area(s) %s; known: %s" % (", ".join(unknown), ", ".join(known)), file=sys.stderr)
        return 2
    for area in chosen:
        written = importlib.import_module(area).make()
        print("%s: %d sprites" % (area, len(written or [])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
