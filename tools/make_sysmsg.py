#!/usr/bin/env python3
"""Writes data/SYS/SYSMSG.TXT, the message table, from the wording below.

The program reads the file line by line into 252 slots of 128 bytes: line n is entry n.
A slot takes at most 127 characters. Packages carry this file to the player, whose
reader may spill the line end of a 127-character line into the next slot and shift
every later entry, so every line here stays at 126 characters or fewer.
Entries the program does not use are blank lines; they keep the numbers of the others.

Entries used as printf formats get only the conversions their callers pass; no other
entry may contain a '%'.

Run from anywhere: python3 tools/make_sysmsg.py
"""

import os
import re
import sys

ENTRY_COUNT = 252
MAX_LINE = 126

# Entry number -> text. A comment names the partner entry where one shows the other
# (a caption and its text) or where the program supplies the other half.
MESSAGES = {
    0: "Welcome to Orvane Tavirex",  # caption of 1
    1: "No saved settings were found, so the defaults are in use. Do you want to open the Preferences now?",
    3: "The file could not be opened.",  # caption (text = path), or text with caption 7
    4: "Play Files Not Prepared",  # caption of 5
    5: "Preparing the play files was cancelled, or an animation document is missing or cannot be opened.",
    6: "This page or animation frame could not be read, so the play files were not prepared.",  # caption 46
    7: "Play Files Cannot Be Created",  # caption of 3
    8: "Orvane Tavirex",  # caption of 218 and of 9 in the text tools
    9: "The document has changed. Do you want to save the changes?",
    10: "Everything in it will be cleared. Do you want to continue?",  # captions 11 and 196
    11: "New Document",
    18: "Not a Document",  # caption of 19
    19: "%s is not an Orvane Tavirex document.",
    20: "Open",  # file dialog title
    22: "This file is not an Orvane Tavirex document.",  # caption 3
    23: "Save As",  # file dialog title; caption of 9
    24: "This file already exists. Do you want to replace it?",  # caption = path
    26: "The File Could Not Be Written",  # caption (text = path); caption of 100
    28: "Open Picture",
    30: "Save Picture As",
    46: "Page %d Cannot Be Read",  # caption of 6
    49: "Not Enough Memory",  # caption of 97 and 104
    75: "Open Play List",
    76: "Open Play File",
    77: "Clock Times",  # caption of 78
    78: "A time is out of range: the start hour goes up to 25, the end hour up to 24, minutes and seconds up to 59.",
    79: "Serial Port",  # caption of 80
    80: "The serial port could not be opened. Check the port, address and IRQ settings in the Preferences.",
    85: "Cannot Start",  # caption of 86
    86: "There is not enough memory for the drawing work buffers. Close other programs and start again.",
    87: "Paste Page",  # caption of 88
    88: "The pasted page has no object to select.",
    89: "The first and last frames must hold the same number of objects.",
    90: "In-between Frames",  # caption of 89
    91: "An animation needs a page with objects, or an existing animation file.",
    92: "Animation",  # caption of 91
    93: "The tooltip table names an unknown section.",  # caption = the word read
    94: "The tooltip table has a text before its first section header.",  # caption = the line
    96: "There is no page with that number.",  # caption 108
    97: "There is not enough memory to play this animation.",  # caption 49
    98: "Leave the effect editor and apply its changes?",
    99: "Effect Editor",  # caption of 98
    100: "The screen area could not be captured (error %d).",  # caption 26
    103: "Unknown Object in Play File",  # caption (text = the line read)
    104: "The page picture could not be captured for printing.",  # caption 49
    107: "There is no play list to play.",  # caption 108
    108: "Pages",  # caption of 96, 107, 110, 111
    109: "This play file cannot be opened. Prepare the play list again.",  # caption = dump path
    110: "The page is empty, so there is nothing to copy to the next page.",  # caption 108
    111: "That page number is beyond the last page of the document.",  # caption 108
    113: "Animation File Not Found",  # caption (text = path)
    114: "Open Document",
    115: "Open Text File",
    118: "Video Capture",  # caption of 206, 207, 210, 211
    163: "This is not a WAVE sound file.",
    164: "Sound File",  # caption of 163
    165: "The sound recording format could not be set up.",  # caption 166
    166: "Sound Recording",
    167: "The recording buffer could not be created.",  # caption 166
    168: "Recording could not be started.",  # caption 166
    169: "The recorded sound could not be saved. Recording has stopped.",  # caption 166
    170: "The sound file could not be read.",
    171: "Sound",  # caption of 170
    174: "This display cannot be used. Orvane Tavirex needs a true-colour mode at least 1024 pixels wide.",
    175: "Display Mode",  # caption of 174
    180: "The display must use 24-bit or 32-bit colour. Change the colour depth and start again.",
    181: "Colour Depth",  # caption of 180
    182: "Too many areas are waiting to be redrawn; some parts of the page may not be updated.",
    183: "Redraw",  # caption of 182
    184: "Play",  # caption of 185 while playing
    185: "Page %d is not in the play file index.",
    186: "Play File",  # caption of 185 while loading a page
    188: "The picture could not be loaded.",  # caption = path
    189: "Select an object first.",  # empty caption
    190: "Please fill in every field.",
    191: "Missing Entry",  # caption of 190
    192: "The play file holds pages %d to %d. Choose From and To pages within them.",
    193: "Page Range",  # caption of 192
    195: "Animation File Not Found",  # caption (text = path in the EDIT folder)
    196: "Clear Page Template Library",  # caption of 10
    197: "The open object panel is not known, so its changes were not applied.",
    198: "Apply Changes",  # caption of 197
    199: "No sound recording device was found.",  # caption 166
    206: "Disk space for the capture file could not be set aside.",  # caption 118
    207: "The capture driver could not be changed.",  # caption 118
    208: "Capture driver %d is not available.",
    209: "Capture Driver",  # caption of 208
    210: "The free disk space could not be determined.",  # caption 118
    211: "The size of the capture file could not be determined.",  # caption 118
    212: "Rebuild the user effect catalogues from the pictures in the Backgrnd folder?",
    213: "Rebuild Catalogues",  # caption of 212
    214: "Choose Capture File",
    215: "Save Captured Video As",
    218: "Do you want to quit Orvane Tavirex?",  # caption 8
    219: "Open Animation File",
    220: "Open Video File",
    221: "The template document or the text file does not exist.",  # caption 3
    222: "The source document does not exist.",  # caption 3
    223: "The text file does not exist.",  # caption 3
    224: "Select one or more objects first.",
    225: "Groups",  # caption of 224
    226: "Animation Limit",  # caption of 227 and 228
    227: "An animation document can hold at most 100 pages.",
    228: "That many in-between frames would take the animation past its limit of 100 pages.",
    230: " - ",  # between the product name and the document name in the main window title
    232: "New Library",
    235: "Choose a Folder",
    236: "The password is wrong, the two entries differ, or it is not a valid password.",
    237: "Password",  # caption of 236
    238: "The password could not be written to the file.",  # text and caption
    239: "%s could not be started.",
    240: "Cannot Start Program",  # caption of 239
    241: "This document is protected by a password.",
    242: "This document is not protected.",
    243: "Select",  # OK button of the password set-up dialog
    244: "Choose a Document to Protect",  # title of the password set-up dialog
    245: "Open Sound File",
    246: "The File Could Not Be Updated",  # caption (text = path)
    247: "The document has no pages, so no file was written.",  # caption 8
    248: "%s is not available yet.",  # caption 8; the name of a command whose part is not built
    249: "The end frame has no object in a group, so there is nothing to move. Put the objects to move in a group first.",  # caption 90
}

# The conversions each format entry must carry, in order.
FORMATS = {19: "s", 46: "d", 100: "d", 185: "d", 192: "dd", 208: "d", 239: "s", 248: "s"}

CONVERSION = re.compile(r"%([-+ #0]*)(\d*)(\.\d+)?([a-zA-Z%])")


def conversions(text):
    out = ""
    for m in CONVERSION.finditer(text):
        if m.group(4) != "%":
            out += m.group(4)
    return out


def check(entries):
    for n, text in entries.items():
        if not 0 <= n < ENTRY_COUNT:
            raise SystemExit(f"entry {n}: outside 0..{ENTRY_COUNT - 1}")
        if len(text) > MAX_LINE:
            raise SystemExit(f"entry {n}: {len(text)} characters, at most {MAX_LINE}")
        if not text.isascii() or any(ord(c) < 32 or ord(c) == 127 for c in text):
            raise SystemExit(f"entry {n}: only printable ASCII")
        if not text:
            raise SystemExit(f"entry {n}: a used entry needs a text")
        want = FORMATS.get(n, "")
        if conversions(text) != want or text.count("%") != len(want):
            raise SystemExit(f"entry {n}: conversions must be exactly '{want}'")


def render(entries):
    lines = [entries.get(n, "") for n in range(ENTRY_COUNT)]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main():
    check(MESSAGES)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "data", "SYS", "SYSMSG.TXT")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(render(MESSAGES))
    print(f"wrote {target}: {ENTRY_COUNT} lines, {len(MESSAGES)} used")
    return 0


if __name__ == "__main__":
    sys.exit(main())
