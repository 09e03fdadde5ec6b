#!/usr/bin/env python3
"""Checks that every quoted include of the tracked sources keeps the folder order.

Usage: check_layers.py ROOT

The order is the ORVEX_LAYERS list of ROOT/cmake/OrvexLayers.cmake, lowest first. A source
in folder F may include "G/..." when G is F or stands before F; a source under F/tests may
also include "testsupport/...". testsupport/ itself may use core/ and platform/ only.
Prints one line per offending include (file, line, both folders) and exits 1 when there is
one; exits 0 otherwise.
"""
import os
import re
import subprocess
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TEST_SUPPORT = "testsupport"


def read_layers(root):
    path = os.path.join(root, "cmake", "OrvexLayers.cmake")
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    m = re.search(r"set\(\s*ORVEX_LAYERS\s+([^)]*)\)", text)
    if not m:
        raise SystemExit(f"{path}: no ORVEX_LAYERS list")
    return m.group(1).split()


def source_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True)
        names = [n for n in out.stdout.decode("utf-8", "surrogateescape").split("\0") if n]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for top, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            names += [os.path.relpath(os.path.join(top, f), root) for f in files]
    return sorted(n.replace(os.sep, "/") for n in names if n.endswith(SOURCE_ENDINGS))


def allowed(src_folder, in_tests, target, rank):
    if target == src_folder:
        return True
    if src_folder == TEST_SUPPORT:
        return target in ("core", "platform")
    if target == TEST_SUPPORT:
        return in_tests
    return target in rank and rank[target] < rank[src_folder]


def check(root):
    layers = read_layers(root)
    rank = {name: i for i, name in enumerate(layers)}
    known = set(layers) | {TEST_SUPPORT}
    top_dirs = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and not d.startswith(".")}
    problems = []
    for name in source_files(root):
        parts = name.split("/")
        folder = parts[0]
        if len(parts) < 2 or folder not in known:
            continue
        in_tests = "tests" in parts[1:-1]
        try:
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError as e:
            problems.append(f"{name}: unreadable: {e}")
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m or "/" not in m.group(1):
                continue
            target = m.group(1).split("/", 1)[0]
            if target not in known and target not in top_dirs:
                continue  # not a folder of this tree
            if allowed(folder, in_tests, target, rank):
                continue
            if target not in known:
                why = f"{target}/ is not in the layer order"
            elif target == TEST_SUPPORT:
                why = "only test folders may use testsupport/"
            elif folder == TEST_SUPPORT:
                why = "testsupport/ may use core/ and platform/ only"
            else:
                why = f"{target} stands above {folder} in the layer order"
            problems.append(f'{name}:{number}: {folder} includes "{m.group(1)}" from {target}: {why}')
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the folder order (cmake/OrvexLayers.cmake)")
        return 1
    print("every include keeps the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
