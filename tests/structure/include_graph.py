#!/usr/bin/env python3
"""Checks the include graph of src/: folders include downwards only, and no
unit (a source and its header) includes another that leads back to it; and
that only the platform layer touches what the replacement rule and the
stops of a run are made of, so that every file either program writes goes
by the one rule (the viewer's page as much as the lists).

    include_graph.py SRC_DIR
"""
import os
import re
import sys

# What each folder may include besides itself.
BELOW = {
    "screen": set(),
    "platform": {"screen"},
    "util": {"platform", "screen"},
    "settings": {"util", "platform", "screen"},
    "list": {"settings", "util", "platform", "screen"},
    "run": {"list", "settings", "util", "platform", "screen"},
    "view": {"platform", "screen"},
}

# The calls and headers that make a replacement or handle a stop, which only
# src/platform may name: outside it, a file is written through
# CreateReplacement, Seal and Place, and a stop is held with StopsHeld.
PLATFORM_ONLY = re.compile(
    r"\b(rename|renameat|unlink|unlinkat|mkstemp|mkostemp|fsync|fdatasync|_commit|flock|signal|sigaction|"
    r"sigprocmask|raise|MoveFileExA?W?|MoveFileA?W?|DeleteFileA?W?|SetConsoleCtrlHandler|LockFileEx)\s*\("
    r"|#\s*include\s*<(csignal|signal\.h|sys/file\.h)>|\bsig_atomic_t\b|XXXXXX|\.tmp\b")


def units(src):
    graph = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cc", ".h")):
                continue
            path = os.path.join(root, name)
            unit = os.path.relpath(path, src).rsplit(".", 1)[0]
            edges = graph.setdefault(unit, set())
            with open(path, encoding="latin-1") as f:
                for line in f:
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if m and "/" in m.group(1):
                        target = m.group(1).rsplit(".", 1)[0]
                        if target != unit:
                            edges.add(target)
    return graph


def platform_only(src):
    faults = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            path = os.path.join(root, name)
            unit = os.path.relpath(path, src)
            if unit.startswith("platform" + os.sep) or not name.endswith((".cc", ".h")):
                continue
            with open(path, encoding="latin-1") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("//", 1)[0]
                    m = PLATFORM_ONLY.search(code)
                    if m:
                        faults.append(f"{unit}:{number}: {m.group(0).strip()}: only the platform layer may")
    return faults


def main():
    graph = units(sys.argv[1])
    faults = platform_only(sys.argv[1])
    for unit, edges in sorted(graph.items()):
        folder = unit.split("/")[0]
        for target in sorted(edges):
            other = target.split("/")[0]
            if other != folder and other not in BELOW.get(folder, set()):
                faults.append(f"{unit} includes {target}: {folder} may not include {other}")
    state = {}

    def visit(unit, stack):
        state[unit] = 1
        stack.append(unit)
        for target in sorted(graph.get(unit, ())):
            if state.get(target) == 1:
                faults.append("circle: " + " -> ".join(stack[stack.index(target):] + [target]))
            elif target in graph and target not in state:
                visit(target, stack)
        stack.pop()
        state[unit] = 2

    for unit in sorted(graph):
        if unit not in state:
            visit(unit, [])
    for fault in faults:
        print(fault)
    print(f"{len(graph)} units, {sum(len(e) for e in graph.values())} includes, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
