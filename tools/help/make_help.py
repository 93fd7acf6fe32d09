#!/usr/bin/env python3
"""Writes the help pages in Data/help and the topic map Data/help.ini.

The unit table comes from the default unit database's recipes
(tools/datagen/default_units.cpp) and the key table from Data/keys.txt and the
command names in shell/hot_keys.cpp, so those pages follow the data. Run from
the repository's top folder: python3 tools/help/make_help.py
"""
import html
import os
import re

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(TOP, "Data", "help")

# topic -> (file, title); the menu items that open them are in the comments.
TOPICS = [
    (1, "manual.html", "The Manual"),                                  # Help > The Manual
    (119, "rules.html", "Rules of Play"),                              # Rules > Rules Document
    (120, "unit_classes.html", "Unit Classifications"),
    (121, "movement.html", "Unit Movement"),
    (122, "combat.html", "Unit Combat"),
    (123, "production.html", "Unit Production"),
    (124, "resource_drain.html", "Resource Drain"),
    (125, "construction.html", "Unit Construction"),
    (126, "gifting.html", "Unit Gifting"),
    (127, "treaties.html", "Treaties"),
    (128, "game_setup.html", "Game Setup Interface"),
    (129, "main_menu.html", "Main Menu Help"),
    (130, "weather.html", "Weather"),
    (131, "units.html", "Quorvale Game Units"),
    (132, "play_interface.html", "Game Play Interface"),
    (133, "unit_processing.html", "Unit Processing, Queue and Control"),
    (134, "unit_actions.html", "Unit Actions"),
    (135, "unit_orders.html", "Unit Orders"),
    (136, "info_window.html", "Information Window"),
    (137, "network.html", "Network Play"),
    (138, "hot_keys.html", "Default Hot Keys"),
    (139, "questions.html", "Common Questions"),
    (140, "guide.html", "User's Guide"),
] + [(300 + i, "hint_%d.html" % (i + 1), t) for i, t in enumerate([
    "Hint 1: Read the Manual",
    "Hint 2: Loading and Unloading Units",
    "Hint 3: Unit Actions",
    "Hint 4: The Command Queue",
    "Hint 5: Quick Order Points",
    "Hint 6: Map Tool Tips",
    "Hint 7: Movement and Patrol Paths",
    "Hint 8: How Units Are Processed",
    "Hint 9: Group Actions",
])]

PAGES = {}


def page(name, body):
    PAGES[name] = body.strip() + "\n"


def title_of(name):
    for _, f, t in TOPICS:
        if f == name:
            return t
    return {"index.html": "Quorvale Help"}[name]


def nav(name):
    links = ['<a href="index.html">Contents</a>', '<a href="manual.html">The Manual</a>',
             '<a href="rules.html">Rules</a>', '<a href="guide.html">User\'s Guide</a>']
    return '<p class="nav">' + " | ".join(links) + "</p>"


def write_all():
    os.makedirs(OUT, exist_ok=True)
    for name, body in sorted(PAGES.items()):
        t = html.escape(title_of(name))
        text = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>%s - Quorvale Help</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n"
                "<body>\n%s\n<h1>%s</h1>\n%s</body>\n</html>\n" % (t, nav(name), t, body))
        with open(os.path.join(OUT, name), "w", newline="\n") as f:
            f.write(text)
    with open(os.path.join(TOP, "Data", "help.ini"), "w", newline="\r\n") as f:
        f.write("; Help topics of the game: HF_<topic> is the page in Data\\help.\n[HELP]\n")
        for topic, name, _ in TOPICS:
            f.write("HF_%d=%s\n" % (topic, name))


# ---- data-made tables

def unit_rows():
    src = open(os.path.join(TOP, "tools", "datagen", "default_units.cpp")).read()
    rows = []
    pat = re.compile(r'\{"(\w\w)", "([^"]+)", "([^"]+)", "([^"]+)", "([^"]+)", (\w+), (\w+), (\w+), '
                     r'(\d+), (\d+), (\d+), (\d+), (\d+), ATT\(([^)]*)\), ([^}]*)\}')
    for m in pat.finditer(src):
        rest = [x.strip() for x in m.group(15).split(",")]
        ident, long_name, _, _, desc, _, domain, _, speed, rng, hits, dmg, dfn = m.groups()[:13]
        att = [int(x) for x in m.group(14).split(",")]
        build_first = int(rest[6])
        rows.append(dict(id=ident, name=long_name, desc=desc, domain=domain[2:], speed=int(speed),
                         range=int(rng), hits=int(hits), defence=int(dfn), attack=att, build=build_first,
                         capacity=rest[5]))
    return rows


def units_table():
    kinds = {"CITY": "City", "GROUND": "Ground", "SEA": "Sea", "AIR": "Air", "ORBIT": "Orbital",
             "SUB": "Submerged", "FLAG": "Banner"}
    out = ['<table>', '<tr><th>Unit</th><th>Kind</th><th>Moves</th><th>Hits</th><th>Defence</th>'
           '<th>Best attack</th><th>Fuel (turns)</th><th>Turns to build</th><th>What it is for</th></tr>']
    for r in unit_rows():
        best = max(r["attack"])
        cap = r["capacity"]
        desc = r["desc"]
        if cap.isdigit() and int(cap) > 0:
            desc += " Carries %s." % cap
        out.append("<tr><td>%s (%s)</td><td>%s</td><td>%s</td><td>%d</td><td>%d</td><td>%s</td><td>%s</td>"
                   "<td>%s</td><td>%s</td></tr>" % (
                       html.escape(r["name"]), r["id"], kinds.get(r["domain"], r["domain"]),
                       r["speed"] or "-", r["hits"], r["defence"], best or "-", r["range"] or "-",
                       r["build"] or "-", html.escape(desc)))
    out.append("</table>")
    return "\n".join(out)


def hot_key_table():
    src = open(os.path.join(TOP, "shell", "hot_keys.cpp")).read()
    names = dict(re.findall(r'\{"(\w+)", \d+, "([^"]+)"\}', src))
    out = ['<table>', '<tr><th>Key</th><th>Command</th></tr>']
    for line in open(os.path.join(TOP, "Data", "keys.txt")):
        m = re.match(r"\[(\w+)\]\[(\w+)\](?:\[([^\]]*)\])?", line.strip())
        if not m or m.group(1) == "**":
            continue
        key = m.group(2)
        if m.group(3):
            mods = {"C": "Ctrl", "S": "Shift", "A": "Alt"}
            key = " + ".join([mods.get(c, c) for c in m.group(3)] + [key])
        out.append("<tr><td>%s</td><td>%s</td></tr>" % (html.escape(key),
                                                       html.escape(names.get(m.group(1), m.group(1)))))
    out.append("</table>")
    return "\n".join(out)


exec(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages.py")).read())
write_all()
