#!/usr/bin/env python3
"""Copies the icons that Resources/icons/symbol-map.json names from the Bootstrap Icons set into
Resources/icons/svg/, and removes the ones no longer named.

The set comes from Debian's package bootstrap-icons (`apt-get install bootstrap-icons`); pass
another folder of its SVG files as the first argument. Run it after adding a symbol to the map.
"""
import json
import os
import shutil
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/bootstrap-icons/svg"
icons = os.path.join(root, "Resources", "icons")
target = os.path.join(icons, "svg")

with open(os.path.join(icons, "symbol-map.json"), encoding="utf-8") as f:
    wanted = sorted(set(json.load(f).values()))

os.makedirs(target, exist_ok=True)
missing = [name for name in wanted if not os.path.isfile(os.path.join(source, name + ".svg"))]
if missing:
    sys.exit("not in the icon set: " + ", ".join(missing))
for name in wanted:
    shutil.copyfile(os.path.join(source, name + ".svg"), os.path.join(target, name + ".svg"))
for file in os.listdir(target):
    if file.endswith(".svg") and file[:-4] not in wanted:
        os.remove(os.path.join(target, file))
print(f"{len(wanted)} icons in {os.path.relpath(target, root)}")
