#!/usr/bin/env python3
"""Reads every quoted include under the layered folders and fails on an include against
scripts/layers.txt (a folder including a higher or same-layer folder, or one outside its
allowed list) and on any cycle between folders. Prints file:line for each offence."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREES = ("engine", "src", "app", "board_messages", "server")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".cpp", ".hpp", ".h", ".cc", ".proto")


def read_layers(path):
    layers, only = {}, {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) < 2 or not words[0].isdigit():
            sys.exit(f"{path}:{number}: expected 'LAYER FOLDER [only:A,B]'")
        layers[words[1]] = int(words[0])
        for word in words[2:]:
            if word.startswith("only:"):
                only[words[1]] = set(filter(None, word[5:].split(",")))
    return layers, only


def folder_of(rel_dir, layers):
    """The longest listed folder containing rel_dir (back-end subfolders belong to their module)."""
    parts = rel_dir.split("/")
    for n in range(len(parts), 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in layers:
            return candidate
    return None


def main():
    layers, only = read_layers(os.path.join(ROOT, "scripts", "layers.txt"))
    problems, edges = [], {}
    for tree in TREES:
        for directory, subdirs, files in os.walk(os.path.join(ROOT, tree)):
            subdirs[:] = [d for d in subdirs if d not in ("corpus", "fixtures")]
            rel_dir = os.path.relpath(directory, ROOT)
            sources = [f for f in files if f.endswith(SOURCE)]
            if not sources:
                continue
            owner = folder_of(rel_dir, layers)
            if owner is None:
                problems.append(f"{rel_dir}/: folder has no layer in scripts/layers.txt")
                continue
            for name in sorted(sources):
                rel_file = f"{rel_dir}/{name}"
                for number, line in enumerate(open(os.path.join(directory, name), errors="replace"), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if os.path.exists(os.path.join(ROOT, target)):
                        target_dir = os.path.dirname(target)
                    elif os.path.exists(os.path.join(directory, target)):
                        target_dir = os.path.relpath(os.path.dirname(os.path.join(directory, target)), ROOT)
                    else:
                        continue  # generated or third-party
                    if target_dir.split("/")[0] not in TREES:
                        problems.append(f"{rel_file}:{number}: includes \"{target}\" from outside the layered trees")
                        continue
                    used = folder_of(target_dir, layers)
                    if used is None or used == owner:
                        continue
                    edges.setdefault(owner, {}).setdefault(used, f"{rel_file}:{number}")
                    if owner in only and used not in only[owner]:
                        problems.append(f"{rel_file}:{number}: {owner} may include only {', '.join(sorted(only[owner]))}, "
                                        f"not \"{target}\"")
                    elif layers[used] >= layers[owner]:
                        problems.append(f"{rel_file}:{number}: {owner} (layer {layers[owner]}) includes \"{target}\" "
                                        f"of {used} (layer {layers[used]}): includes must point down")
    problems += find_cycles(edges)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)")
        return 1
    print(f"check-layers: {sum(len(v) for v in edges.values())} folder dependencies, all pointing down, no cycle")
    return 0


def find_cycles(edges):
    state, stack, found = {}, [], []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                loop = stack[stack.index(nxt):] + [nxt]
                where = ", ".join(edges[a][b] for a, b in zip(loop, loop[1:]))
                found.append(f"cycle: {' -> '.join(loop)} ({where})")
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main())
