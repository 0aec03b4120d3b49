#!/usr/bin/python3
"""Writes content/fonts/default.ttf, the font every text of the game is drawn with: WenQuanYi
Micro Hei (Debian's fonts-wqy-microhei, face 0 of its .ttc) cut down to the characters the game
can show, so that no platform needs a system font and the download stays small.

The characters kept:
  - every character of every string in content/ (scenes, templates, levels, ad records);
  - every character of the string literals in game/ ui/ bridge/ ads/ sdk/ and java/src/ (the
    system's own texts; a literal that is only logged costs a glyph, never a box on screen);
  - printable ASCII (digits, counts like "1.50K", the Latin texts) and the common CJK
    punctuation, so that a new text in those needs no new font;
  - the characters FreeType's auto-hinter measures a font by (its Latin and Han blue-zone and
    standard-stem characters), so the kept glyphs are hinted exactly as in the full font.
Outlines, hinting instructions, metrics and the names (copyright, licence) are kept as they are;
the layout tables (GSUB, GPOS), which nothing here reads, are dropped.

    /usr/bin/python3 tools/make_font.py            # rewrite content/fonts/default.ttf
    /usr/bin/python3 tools/make_font.py --check    # exit 1 if a text has a character the font lacks,
                                                   # or the font keeps characters nothing uses
    /usr/bin/python3 tools/make_font.py --list     # every kept character and where it is first used

Needs fontTools (`bash scripts/deps.sh art`); writing also needs fonts-wqy-microhei. The licence
of the font is content/fonts/default.ttf.license, shipped beside it.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
OUT = CONTENT / "fonts" / "default.ttf"
LICENSE = CONTENT / "fonts" / "default.ttf.license"
SOURCE = pathlib.Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
SOURCE_FACE = 0
CODE_DIRS = ["game", "ui", "bridge", "ads", "sdk", "java/src"]
CODE_SUFFIXES = {".cpp", ".h", ".java"}

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
CJK_PUNCTUATION = "，。、；：？！…—·“”‘’（）《》「」【】～￥％＋－×÷"
# FreeType's auto-hinter measures a font by a few characters of each script: the tops and
# bottoms of its blue-zone characters and the stems of its standard ones (FreeType's afblue.dat
# and afscript.h). Latin's are all ASCII; Han's are these, without which the kept glyphs would
# snap to other heights than in the full font.
HINTER_REFERENCE = (
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
    "田囗"
)

USAGE = "usage: make_font.py [--check | --list | --help]"


def fail_usage(message):
    print("make_font.py: " + message + "\n" + USAGE, file=sys.stderr)
    return 2


def shown(c):
    return c >= " " and not ("\x7f" <= c <= "\x9f")


def add(wanted, text, where):
    for c in text:
        if shown(c) and c not in wanted:
            wanted[c] = where


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from json_strings(v)


ESCAPE = re.compile(r"\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unescape(body):
    """A literal's text from its source form (escapes decoded; byte escapes read as UTF-8)."""
    out = bytearray()

    def text(s):
        out.extend(s.encode("utf-8"))

    pos = 0
    for m in ESCAPE.finditer(body):
        text(body[pos:m.start()])
        e = m.group(1)
        if e[0] == "x":
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in "uU":
            text(chr(int(e[1:], 16)))
        elif e[0] in "01234567":
            out.append(int(e, 8) & 0xFF)
        else:
            text(SIMPLE_ESCAPES.get(e, e))
        pos = m.end()
    text(body[pos:])
    return out.decode("utf-8", errors="ignore")


# Comments, raw strings, strings and character literals, in the order they start.
TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def literals(source):
    for m in TOKEN.finditer(source):
        if m.group(2) is not None:
            yield m.group(2)
        elif m.group(3) is not None:
            yield unescape(m.group(3))


def wanted_characters():
    """Every character to keep -> where it is first used (a file, or why it is kept)."""
    wanted = {}
    add(wanted, ASCII, "printable ASCII")
    add(wanted, CJK_PUNCTUATION, "common CJK punctuation")
    for path in sorted(CONTENT.rglob("*.json")):
        rel = path.relative_to(ROOT)
        try:
            doc = json.loads(path.read_text(encoding="utf-8"))
        except (ValueError, UnicodeDecodeError) as e:
            raise SystemExit("make_font.py: %s: not JSON: %s" % (rel, e))
        for s in json_strings(doc):
            add(wanted, s, str(rel))
    for folder in CODE_DIRS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in CODE_SUFFIXES and path.is_file():
                rel = path.relative_to(ROOT)
                for s in literals(path.read_text(encoding="utf-8")):
                    add(wanted, s, str(rel))
    add(wanted, HINTER_REFERENCE, "the auto-hinter's reference characters")
    return wanted


def need_fonttools():
    try:
        import fontTools  # noqa: F401
    except ImportError:
        raise SystemExit("make_font.py: needs fontTools (bash scripts/deps.sh art)")


def describe(c):
    return "U+%04X %s" % (ord(c), c if c.isprintable() and c != " " else repr(c))


def check(wanted):
    from fontTools.ttLib import TTFont

    if not OUT.is_file():
        print("make_font.py: no %s (run tools/make_font.py)" % OUT.relative_to(ROOT), file=sys.stderr)
        return 1
    font = TTFont(str(OUT))
    have = {chr(c) for c in font.getBestCmap()}
    missing = sorted(set(wanted) - have)
    unused = sorted(have - set(wanted))
    for c in missing:
        print("%s: no glyph for %s, used in %s" % (OUT.relative_to(ROOT), describe(c), wanted[c]), file=sys.stderr)
    if unused:
        print("%s: keeps %d characters no text uses: %s" % (
            OUT.relative_to(ROOT), len(unused), "".join(unused)), file=sys.stderr)
    if not LICENSE.is_file():
        print("make_font.py: no %s beside the font" % LICENSE.relative_to(ROOT), file=sys.stderr)
    if missing or unused or not LICENSE.is_file():
        print("out of date (run tools/make_font.py)", file=sys.stderr)
        return 1
    return 0


def write(wanted):
    from fontTools import subset

    if not SOURCE.is_file():
        print("make_font.py: no %s (install fonts-wqy-microhei: bash scripts/deps.sh art)" % SOURCE, file=sys.stderr)
        return 1
    options = subset.Options()
    options.font_number = SOURCE_FACE
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True  # a character no font has still draws the full font's box
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "FFTM"]
    options.recalc_timestamp = False
    font = subset.load_font(str(SOURCE), options)
    have = {chr(c) for c in font.getBestCmap()}
    lacking = sorted(c for c in wanted if c not in have)
    for c in lacking:
        print("%s has no glyph for %s, used in %s" % (SOURCE.name, describe(c), wanted[c]), file=sys.stderr)
    if lacking:
        return 1
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in wanted])
    subsetter.subset(font)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    subset.save_font(font, str(OUT), options)
    print("%s: %d characters, %d bytes (%s: %d bytes)" % (
        OUT.relative_to(ROOT), len(wanted), OUT.stat().st_size, SOURCE.name, SOURCE.stat().st_size))
    return 0


def main(args):
    if args in (["--help"], ["-h"]):
        print(__doc__.strip())
        return 0
    if len(args) > 1 or (args and args[0] not in ("--check", "--list")):
        return fail_usage("unknown arguments: " + " ".join(args))
    wanted = wanted_characters()
    if args == ["--list"]:
        for c in sorted(wanted):
            print("%s\t%s" % (describe(c), wanted[c]))
        return 0
    need_fonttools()
    return check(wanted) if args == ["--check"] else write(wanted)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
