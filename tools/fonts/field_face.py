#!/usr/bin/python3
"""Makes assets/fonts/ClocksaverFields.ttf, the face of the dialog's fields.

The fields show a control byte of a caption as its picture from Unicode's
Control Pictures (U+2400 for NUL up to U+241F, U+2421 for DEL), which
neither DejaVu nor the faces of Windows have, and the five C1 controls that
stand for the bytes Windows-1252 leaves undefined as glyphs of their own
in the Private Use Area. This face is DejaVu Sans
Condensed cut to what Windows-1252 holds, with those pictures added: each
the control's abbreviation in small capitals stepping down from left to
right, made of the face's own letters (composite glyphs, no new outlines).
Renamed as DejaVu's licence asks of a changed face.
    /usr/bin/python3 tools/fonts/field_face.py   (python3-fonttools)
"""
import os

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(HERE, "..", "..", "assets", "fonts")
SOURCE = os.path.join(FONTS, "DejaVuSansCondensed.ttf")
OUTPUT = os.path.join(FONTS, "ClocksaverFields.ttf")
FAMILY = "Clocksaver Fields"

# The abbreviations Unicode draws for the C0 controls and DEL.
NAMES = ("NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3 "
         "DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US").split()
PICTURES = {0x2400 + i: name for i, name in enumerate(NAMES)}
PICTURES[0x2421] = "DEL"
# The five bytes Windows-1252 leaves undefined stand for C1 controls, which
# have no pictures and which edit fields drop: the fields show them as
# U+E000 + byte of the Private Use Area, drawn the same way under their ISO
# 6429 names.
PICTURES.update({0xE081: "HOP", 0xE08D: "RI", 0xE08F: "SS3", 0xE090: "DCS", 0xE09D: "OSC"})

CP1252_EXTRA = [0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178]


def main():
    font = TTFont(SOURCE)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    options.glyph_names = True
    unicodes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + CP1252_EXTRA
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)

    cmap = font.getBestCmap()
    glyf, hmtx = font["glyf"], font["hmtx"]
    cap = font["glyf"][cmap[ord("H")]].yMax
    scale = 0.5
    for code, name in sorted(PICTURES.items()):
        letters = [cmap[ord(c)] for c in name]
        glyph = Glyph()
        glyph.numberOfContours = -1
        glyph.components = []
        x, left = 60, 60
        # Down by a step a letter, from cap height to the baseline.
        steps = max(1, len(letters) - 1)
        for i, letter in enumerate(letters):
            component = GlyphComponent()
            component.glyphName = letter
            component.x = round(x)
            component.y = round((cap - cap * scale) * (steps - i) / steps) if len(letters) > 1 else 0
            component.transform = [[scale, 0], [0, scale]]
            component.flags = 0
            glyph.components.append(component)
            x += hmtx[letter][0] * scale * 0.92
        glyph_name = "uni%04X" % code
        glyf[glyph_name] = glyph
        hmtx[glyph_name] = (round(x + left), left)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = glyph_name
    font.setGlyphOrder(glyf.glyphOrder)  # the glyph table appends what it is given
    for glyph_name in ["uni%04X" % c for c in PICTURES]:
        glyf[glyph_name].recalcBounds(glyf)

    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17):
            text = record.toUnicode()
            text = text.replace("DejaVu Sans Condensed", FAMILY).replace("DejaVuSansCondensed",
                                                                         FAMILY.replace(" ", ""))
            text = text.replace("DejaVu Sans", FAMILY).replace("DejaVuSans", FAMILY.replace(" ", ""))
            record.string = text
    font["OS/2"].usLastCharIndex = max(font.getBestCmap())
    font.save(OUTPUT)
    print(OUTPUT, os.path.getsize(OUTPUT), "bytes")


if __name__ == "__main__":
    main()
