#!/usr/bin/env python3
"""Fails when the #include graph between modules, or between the folders of
core, has a cycle. Modules are src/<name> (src/<name>/view counts as
<name>_view); core's folders are src/core/<folder>, its top-level files
"base". Prints each graph as "from -> to, to" lines; --quiet prints only
cycles. An optional argument names another src folder."""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path, level):
    """The module (level "modules") or core folder (level "core") of a path
    relative to src/, or None when the path is outside that level."""
    parts = path.split("/")
    if level == "modules":
        if len(parts) < 2:
            return None
        return parts[0] + "_view" if len(parts) > 2 and parts[1] == "view" else parts[0]
    if parts[0] != "core" or len(parts) < 2:
        return None
    return "base" if len(parts) == 2 else parts[1]


def graph(src, level):
    edges = defaultdict(set)
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            here = unit_of(path, level)
            if here is None:
                continue
            edges[here]
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue
                    there = unit_of(m.group(1), level)
                    if there and there != here:
                        edges[here].add(there)
    return edges


def cycles(edges):
    """Strongly connected components with more than one member (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--quiet"]
    quiet = len(args) < len(sys.argv) - 1
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    failed = False
    for level in ("modules", "core"):
        edges = graph(src, level)
        if not quiet:
            print(f"{level}:")
            for v in sorted(edges):
                print(f"  {v} -> {', '.join(sorted(edges[v])) or '(nothing)'}")
        for part in cycles(edges):
            failed = True
            print(f"check-include-cycles: {level} include each other: {' <-> '.join(part)}", file=sys.stderr)
            for v in part:
                for w in sorted(edges[v] & set(part)):
                    print(f"  {v} -> {w}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
