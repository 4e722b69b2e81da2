#!/usr/bin/env python3
"""Checks that the folders under src/ include each other only downwards.

The layers, lowest first: engine, data, session, the subsystems, live, and the front-ends
app and cli. A folder may include its own layer and those below; the subsystems may include
each other as long as no two of them do so both ways (directly or round a longer loop).
Code outside ui/ links no widgets, so it must not include a ui/ header, and the domain
libraries also stay clear of reportengine/render, which paints with QtGui.

Usage: scripts/check-layers.py [SOURCE_ROOT]; exits 1 and names every offending include.
"""

import pathlib
import re
import sys

LAYERS = {
    "engine": 0,
    "data": 1,
    "session": 2,
    "event": 3,
    "participants": 3,
    "results": 3,
    "ranking": 3,
    "reports": 3,
    "reportengine": 3,
    "live": 4,
    "app": 5,
    "cli": 5,
}
SUBSYSTEM = 3
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def top_folder(relative):
    # main.cpp at the top of src/ starts the program: it belongs to the shell.
    return relative.parts[0] if len(relative.parts) > 1 else "app"


def kind(relative):
    if len(relative.parts) == 1:
        return "ui"
    parts = relative.parts[:-1]
    if "ui" in parts:
        return "ui"
    if "render" in parts:
        return "render"
    return "core"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    edges = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        relative = path.relative_to(root)
        source = top_folder(relative)
        if source not in LAYERS:
            problems.append(f"{relative}: folder '{source}' has no layer in check-layers.py")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            included = pathlib.PurePosixPath(match.group(1))
            target = included.parts[0]
            if target not in LAYERS:
                continue
            where = f"{relative}:{number}: includes {included}"
            if target != source:
                if LAYERS[target] > LAYERS[source]:
                    problems.append(f"{where} from a higher layer")
                elif LAYERS[target] == LAYERS[source] and LAYERS[source] != SUBSYSTEM:
                    problems.append(f"{where}: the front-ends do not include each other")
                elif LAYERS[source] == SUBSYSTEM:
                    edges.setdefault(source, {}).setdefault(target, where)
            if kind(included) == "ui" and kind(relative) != "ui":
                problems.append(f"{where}: widgets only from a ui/ folder")
            if (kind(included) == "render" and kind(relative) == "core"
                    and LAYERS[source] <= SUBSYSTEM):
                problems.append(f"{where}: domain code does not paint")

    # Loops among the subsystems, each reported once by the include that closes it.
    def reach(start, goal, seen):
        for nxt in edges.get(start, {}):
            if nxt == goal:
                return [start, nxt]
            if nxt not in seen:
                seen.add(nxt)
                path = reach(nxt, goal, seen)
                if path:
                    return [start] + path
        return None

    reported = set()
    for source, targets in sorted(edges.items()):
        for target, where in sorted(targets.items()):
            loop = reach(target, source, {target})
            if loop and frozenset(loop) not in reported:
                reported.add(frozenset(loop))
                problems.append(f"{where}: include loop {source} -> {' -> '.join(loop)}")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers", file=sys.stderr)
        return 1
    print("Layers: every include points downwards, no loops among the subsystems")
    return 0


if __name__ == "__main__":
    sys.exit(main())
