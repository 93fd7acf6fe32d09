#!/usr/bin/env python3
"""What a first game offers the two sides: plays a configuration headless over
many seeds with a computer player in every seat (quorvale_autoplay --survey)
and writes a report of the home land masses (squares, cities on them) and the
turn in which the sides first met (one saw a unit of the other, or fought it).

    python3 bench/first_game/survey.py BUILD [CONFIG ...] [--seeds N] [--first S]
                                       [--turns T] [--jobs J] [--out FILE]

BUILD is a build tree (its bin/quorvale_autoplay and staged Quorvale/ folder);
each CONFIG is a .qcf file (default: the staged Data/configs/AllDefault.qcf).
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

HOME = re.compile(r"survey seat (\d+): home squares (\d+) cities (\d+) own (\d+)")
CONTACT = re.compile(r"survey contact: turn (\d+)")


def play(autoplay, install, config, seed, turns):
    env = dict(os.environ)
    env["QUORVALE_INSTALL_DIR"] = install
    with tempfile.TemporaryDirectory() as home:
        # Fresh per-user folders for every run.
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            env[var] = os.path.join(home, var.lower())
        out = subprocess.run([autoplay, config, "--seed", str(seed), "--turns", str(turns), "--seat", "0=ai",
                              "--survey"], env=env, capture_output=True, text=True, timeout=1800)
    homes = [(int(m[2]), int(m[3]), int(m[4])) for m in HOME.finditer(out.stdout)]
    contact = CONTACT.search(out.stdout)
    return seed, homes, int(contact[1]) if contact else None, out.returncode


def spread(values):
    if not values:
        return "-"
    return "median %g, min %d, max %d" % (statistics.median(values), min(values), max(values))


def report(name, config, runs, turns):
    squares = [h[0] for _, homes, _, _ in runs for h in homes]
    cities = [h[1] for _, homes, _, _ in runs for h in homes]
    tiny = sum(1 for s in squares if s <= 4)
    several = sum(1 for c in cities if c >= 3)
    contacts = [c for _, _, c, _ in runs if c is not None]
    n = len(runs)
    within30 = sum(1 for c in contacts if c <= 30)
    within60 = sum(1 for c in contacts if c <= 60)
    failed = [seed for seed, homes, _, code in runs if code != 0 or not homes]
    lines = [
        "## %s (%s)" % (name, os.path.basename(config)),
        "",
        "%d seeds (%d to %d), %d turns, a computer player in both seats." % (n, runs[0][0], runs[-1][0], turns),
        "",
        "| measure | value |",
        "|---|---|",
        "| home land mass, squares | %s |" % spread(squares),
        "| home land masses of 4 squares or fewer | %d of %d |" % (tiny, len(squares)),
        "| cities on the home land mass | %s |" % spread(cities),
        "| home land masses with 3 cities or more | %d of %d |" % (several, len(squares)),
        "| first contact, turn | %s |" % spread(contacts),
        "| sides met within 30 turns | %d of %d |" % (within30, n),
        "| sides met within 60 turns | %d of %d |" % (within60, n),
        "| sides never met in %d turns | %d of %d |" % (turns, n - len(contacts), n),
    ]
    if failed:
        lines.append("| runs that failed | %s |" % ", ".join(map(str, failed)))
    lines += ["", "Per seed (seed: home squares/cities of seat 0 and seat 1, first contact turn):", ""]
    row = []
    for seed, homes, contact, _ in runs:
        h = " ".join("%d/%d" % (s, c) for s, c, _ in homes)
        row.append("%d: %s, %s" % (seed, h, contact if contact is not None else "none"))
    lines += ["    " + r for r in row]
    lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("configs", nargs="*")
    parser.add_argument("--seeds", type=int, default=50)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--turns", type=int, default=60)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out")
    args = parser.parse_args()
    autoplay = os.path.join(args.build, "bin", "quorvale_autoplay")
    install = os.path.abspath(os.path.join(args.build, "Quorvale"))
    configs = args.configs or [os.path.join(install, "Data", "configs", "AllDefault.qcf")]
    parts = ["# What a first game offers the two sides", "",
             "Made by `python3 bench/first_game/survey.py " + " ".join(
                 os.path.relpath(a) if os.path.exists(a) else a for a in sys.argv[1:]) +
             "`: `quorvale_autoplay --survey` over many seeds, the",
             "staged configurations as `quorvale_datagen` writes them.",
             "A home land mass is the land (eight-neighbour, with the map's wraps) around a seat's first",
             "city; its cities are every city on it at the start, whoever owns them. The first contact is the",
             "first turn in which one seat saw a unit or city of the other, or fought it.", ""]
    for config in configs:
        name = "configuration"
        with open(config, encoding="latin-1") as f:
            m = re.search(r"PROP_CONFIG_NAME\s*=\s*\"?([^\"\r\n]*)", f.read())
            if m:
                name = m[1]
        seeds = range(args.first, args.first + args.seeds)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = list(pool.map(lambda s: play(autoplay, install, config, s, args.turns), seeds))
        parts.append(report(name, config, runs, args.turns))
    text = "\n".join(parts)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
