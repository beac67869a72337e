#!/usr/bin/env python3
"""Writes the program's help pages (data/SYS/HELP/*.HTM).

The pages are ours: the contents, the shortcut keys (read from the main menu's labels in
core/shell/main_menu.cpp, so they always match the menu), an index, a search page, the
question-and-answer page and one page for each panel context the program opens with F1.
Run from the repository root; re-running gives the same bytes.
"""
import html
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "SYS", "HELP")

STYLE = ("body{font-family:sans-serif;margin:2em;max-width:50em}"
         "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 8px;text-align:left}")


def page(title, body):
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"us-ascii\"><title>%s</title>"
            "<style>%s</style></head>\n<body>\n<h1>%s</h1>\n%s\n"
            "<p><a href=\"HELP001.HTM\">Contents</a> | <a href=\"INDEX.HTM\">Index</a> | "
            "<a href=\"HELP002.HTM\">Shortcut keys</a></p>\n</body></html>\n") % (
                html.escape(title), STYLE, html.escape(title), body)


TASKS = [
    ("Page", "manage the pages of the document in the page strip, set page attributes and flow control"),
    ("Template", "start pages from the page-template library"),
    ("Animation", "edit animation pages with generated in-between frames"),
    ("Effect", "give pages and objects their in, active and out effects, sounds and timing"),
    ("Play", "prepare the document and play it full screen, manually or by timing"),
    ("Text", "type text and give each character its font, colours, outline, shadow and bevel"),
    ("Shape", "place shapes from the shape sets and fill them"),
    ("Image", "place clip-art pictures and trim or adjust them"),
    ("Background", "give the page a colour, gradient, texture or picture background"),
    ("Video", "place video clips and choose their poster frames"),
]

# The panel contexts F1 opens; they share one page of panel help for now.
PANEL_CONTEXTS = range(101, 120)

PANEL_TEXT = (
    "<p>The panels in the right column edit the current page or the selected objects. "
    "Change a value by typing it into its field (Enter or leaving the field applies it), "
    "with the small arrows beside the field, or by dragging the mouse inside the field. "
    "Apply copies the panel's values to the selected objects; Esc puts back the values the "
    "objects had when the panel opened.</p>\n"
    "<p>Styles can be kept in the preset strip below the page and applied again with a "
    "click.</p>")


def shortcut_rows():
    src = open(os.path.join(ROOT, "core", "shell", "main_menu.cpp"), encoding="ascii").read()
    rows = []
    for text in re.findall(r'"((?:[^"\\]|\\.)*\\t(?:[^"\\]|\\.)*)"', src):
        name, keys = text.split("\\t", 1)
        name = name.replace("&&", "\0").replace("&", "").replace("\0", "&")
        rows.append((keys, name))
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    pages = {}
    tasks = "".join("<li><b>%s</b>: %s.</li>\n" % (html.escape(t), html.escape(d)) for t, d in TASKS)
    pages["HELP001.HTM"] = page("Orvane Tavirex Help", (
        "<p>Orvane Tavirex composes documents of pages on a 640 x 480 canvas and plays them "
        "full screen with transitions, sound and video.</p>\n"
        "<h2>Tasks</h2>\n<p>The task tabs above the page switch the panels:</p>\n<ul>\n%s</ul>\n"
        "<h2>Playing</h2>\n<p>Play prepares the pages into play files and shows them full "
        "screen. Enter or a click starts; Page Down and Page Up move between pages; Space "
        "pauses; Esc ends play.</p>\n"
        "<h2>Help on a panel</h2>\n<p>Press F1 in a panel to open its page.</p>") % tasks)
    rows = "".join("<tr><td>%s</td><td>%s</td></tr>\n" % (html.escape(k), html.escape(n))
                   for k, n in shortcut_rows())
    pages["HELP002.HTM"] = page("Shortcut keys", (
        "<p>The keys shown in the menus:</p>\n<table><tr><th>Keys</th><th>Command</th></tr>\n%s"
        "</table>\n<p>F1 opens help for the window that has the focus.</p>") % rows)
    for ctx in PANEL_CONTEXTS:
        pages["HELP%03d.HTM" % ctx] = page("Working with panels", PANEL_TEXT)
    entries = [("Contents", "HELP001.HTM"), ("Shortcut keys", "HELP002.HTM")]
    entries += [("Working with panels", "HELP101.HTM")]
    entries += [("Questions and answers", "ASKBOOK.HTM")]
    index = "".join("<li><a href=\"%s\">%s</a></li>\n" % (f, html.escape(n)) for n, f in sorted(entries))
    pages["INDEX.HTM"] = page("Index", "<ul>\n%s</ul>" % index)
    pages["SEARCH.HTM"] = page("Search", "<p>All help topics:</p>\n<ul>\n%s</ul>" % index)
    qa = [
        ("The page looks different when played.",
         "Play shows the pages at the play resolution chosen in the Play panel; choose the "
         "current resolution to see them as edited."),
        ("A transition does nothing.",
         "Check the page's effect and its speed in the Effect task; speed 10 is the fastest."),
        ("Where are my settings kept?",
         "In the SYS folder of the program folder (KELMORA.CFG and System.PSI)."),
    ]
    pages["ASKBOOK.HTM"] = page("Questions and answers", "".join(
        "<h2>%s</h2>\n<p>%s</p>\n" % (html.escape(q), html.escape(a)) for q, a in qa))
    for name, text in pages.items():
        with open(os.path.join(OUT, name), "w", encoding="ascii", newline="\r\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
