#!/usr/bin/env python3
"""Paints the objects of a scatter definition over ground: the editor side of the object scatter tool.

A definition (data/resources/scatter/<name>.data.json, of type ScatterWorldDefinition) lists kinds of
object under "scatterObjects", each with the fields that `--fields` prints. For every kind that is
included, the painter lays a grid of cells `spacing` wide over the area and puts one candidate at a
random point of each cell; it keeps a candidate where the Perlin noise at that point lies within
[minPerlin, maxPerlin], drops it onto the ground, skips ground steeper than slopeLimit (0: no limit),
and gives it a scale in [minScale, maxScale], a height offset in [minYOffset, maxYOffset], a random
tilt up to `tilt` degrees about x and z, a yaw in [0, rotation] plus yRotationOffset, and a lean
towards the ground's normal by `alignment` (0 none, 1 full).

Randomness: a kind with seed 0 draws from the painter's stream (seeded by the painter's seed); a kind
with a seed draws from a stream of its own, so kinds with the same seed share one pattern. The same
definition, area, ground and seed always give the same objects.

Standalone use, to try a definition before putting it into a level (placements as JSON, one a line):
  scatter.py DEFINITION --area X0 Z0 X1 Z1 [--height H] [--slope DEGREES] [--seed N]
The level tool (make_level.py, key "scatterObjects") calls paint() with the level's own ground.
"""
import argparse
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The record's fields in order, with the header of each group and the tooltip of each field.
FIELDS = [
    ("hierarchyName", str, "Basics", "The name used for this object in hierarchy."),
    ("prefab", str, None, "The object prefab."),
    ("include", bool, None, "Should include this object in the scatter."),
    ("spacing", float, "Size, Density, and Position",
     "The average amount of space between objects of this type. Lower is denser!"),
    ("minScale", float, None, "Minimum scale."),
    ("maxScale", float, None, "Maximum scale."),
    ("minYOffset", float, None, "Minimum Y offset."),
    ("maxYOffset", float, None, "Maximum Y offset."),
    ("tilt", float, "Rotation", "Object Random Tilt. Larger is wonkier!"),
    ("rotation", float, None, "Object Random Rotation. 0-360"),
    ("yRotationOffset", float, None, "Object Y Offset. 0-360"),
    ("alignment", float, None, "0 is no alignment, 1 is full alignment"),
    ("slopeLimit", float, None,
     "Slope Limit. Objects will not be placed on slopes over this steepness. Leave at 0 for no slope limit."),
    ("perlinScale", float, "Noise and Limits",
     "Perlin noise is used to influence whether a tree actually spawns at each point. Alter this number to "
     "adjust the scale of the perlin noise used. Smaller is a larger pattern."),
    ("minPerlin", float, None, "Minimum Perlin value required for object placement."),
    ("maxPerlin", float, None, "Maximum Perlin value allowed for object placement."),
    ("seed", int, None,
     "Random seed. Leave at 0 for normal unset. Set to number for repeatable results, or to have different "
     "objects have share the same randomness."),
]

# The game's defaults of the record (world/props/ObjectScatter.h).
DEFAULTS = {"hierarchyName": "", "include": True, "spacing": 5.0, "minScale": 1.0, "maxScale": 1.0,
            "minYOffset": 0.0, "maxYOffset": 0.0, "tilt": 0.0, "rotation": 360.0, "yRotationOffset": 0.0,
            "alignment": 0.0, "slopeLimit": 0.0, "perlinScale": 0.1, "minPerlin": 0.0, "maxPerlin": 1.0, "seed": 0}

MAX_CANDIDATES = 200000


class ScatterError(Exception):
    pass


def read_definition(path):
    """The records of a definition file, checked and completed with the defaults."""
    where = os.path.relpath(path, ROOT) if os.path.isabs(path) else path
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except OSError as e:
        raise ScatterError(f"{where}: cannot read: {e.strerror}")
    except json.JSONDecodeError as e:
        raise ScatterError(f"{where}:{e.lineno}: not JSON: {e.msg}")
    if not isinstance(doc, dict) or doc.get("format") != 1:
        raise ScatterError(f"{where}: 'format' must be 1")
    if doc.get("type", "ScatterWorldDefinition") != "ScatterWorldDefinition":
        raise ScatterError(f"{where}: 'type' must be ScatterWorldDefinition")
    records = doc.get("data", {}).get("scatterObjects") if isinstance(doc.get("data"), dict) else None
    if not isinstance(records, list):
        raise ScatterError(f"{where}: data.scatterObjects must be a list")
    kinds = {name: kind for name, kind, _, _ in FIELDS}
    out = []
    for i, rec in enumerate(records):
        w = f"{where}: scatterObjects[{i}]"
        if not isinstance(rec, dict):
            raise ScatterError(f"{w}: must be an object")
        unknown = set(rec) - set(kinds)
        if unknown:
            raise ScatterError(f"{w}: unknown field '{sorted(unknown)[0]}'")
        full = dict(DEFAULTS, **rec)
        for name, kind in kinds.items():
            value = full.get(name)
            if name == "prefab":
                if not isinstance(value, str) or not value:
                    raise ScatterError(f"{w}: 'prefab' must name a prefab")
            elif kind is bool and not isinstance(value, bool):
                raise ScatterError(f"{w}: '{name}' must be true or false")
            elif kind is int and (isinstance(value, bool) or not isinstance(value, int)):
                raise ScatterError(f"{w}: '{name}' must be a whole number")
            elif kind is float and (isinstance(value, bool) or not isinstance(value, (int, float))):
                raise ScatterError(f"{w}: '{name}' must be a number")
            elif kind is str and not isinstance(value, str):
                raise ScatterError(f"{w}: '{name}' must be a text")
        if full["include"] and full["spacing"] <= 0:
            raise ScatterError(f"{w}: 'spacing' must be positive")
        if full["minScale"] > full["maxScale"] or full["minYOffset"] > full["maxYOffset"]:
            raise ScatterError(f"{w}: a minimum above its maximum")
        out.append(full)
    return out


def _permutation():
    p = list(range(256))
    random.Random(0).shuffle(p)
    return p + p


_PERM = _permutation()


def perlin(x, y):
    """Gradient noise of the plane, about 0.5 on average and within [0, 1]."""
    def fade(t):
        return t * t * t * (t * (t * 6 - 15) + 10)

    def grad(h, dx, dy):
        h &= 7
        u, v = (dx, dy) if h < 4 else (dy, dx)
        return (u if h & 1 == 0 else -u) + (2.0 * v if h & 2 == 0 else -2.0 * v)

    xi, yi = math.floor(x), math.floor(y)
    xf, yf = x - xi, y - yi
    xi &= 255
    yi &= 255
    u, v = fade(xf), fade(yf)
    aa, ab = _PERM[_PERM[xi] + yi], _PERM[_PERM[xi] + yi + 1]
    ba, bb = _PERM[_PERM[xi + 1] + yi], _PERM[_PERM[xi + 1] + yi + 1]
    x1 = grad(aa, xf, yf) + u * (grad(ba, xf - 1, yf) - grad(aa, xf, yf))
    x2 = grad(ab, xf, yf - 1) + u * (grad(bb, xf - 1, yf - 1) - grad(ab, xf, yf - 1))
    n = x1 + v * (x2 - x1)
    return min(1.0, max(0.0, (n / 2.0 + 1.0) / 2.0))


def _lean(normal, alignment, yaw):
    """Euler x and z (degrees) that turn up towards the normal by the alignment, given the yaw that
    the engine applies after them."""
    nx, ny, nz = normal
    a = math.radians(yaw)
    # The normal as seen before the yaw turns it.
    lx = nx * math.cos(a) - nz * math.sin(a)
    lz = nx * math.sin(a) + nz * math.cos(a)
    ex = math.degrees(math.atan2(lz, ny)) * alignment
    ez = -math.degrees(math.atan2(lx, math.hypot(ny, lz))) * alignment
    return ex, ez


def paint(records, area, ground, seed=1):
    """Placements of the included records over area (x0, z0, x1, z1); ground(x, z) gives (height,
    (nx, ny, nz)) or None where there is no ground. Each placement: record index, name, prefab,
    position, euler angles and uniform scale."""
    x0, z0, x1, z1 = area
    if x1 < x0 or z1 < z0:
        raise ScatterError("the area's minimum lies above its maximum")
    shared = random.Random(seed)
    placements = []
    for index, rec in enumerate(records):
        if not rec["include"]:
            continue
        rng = random.Random(rec["seed"]) if rec["seed"] != 0 else shared
        spacing = rec["spacing"]
        columns = max(1, int(math.ceil((x1 - x0) / spacing)))
        rows = max(1, int(math.ceil((z1 - z0) / spacing)))
        if columns * rows > MAX_CANDIDATES:
            raise ScatterError(f"{rec['hierarchyName'] or rec['prefab']}: spacing {spacing} gives more than "
                               f"{MAX_CANDIDATES} candidates over the area")
        # Where this record samples the noise field, so records do not share one pattern by accident.
        ox, oz = rng.uniform(0.0, 1000.0), rng.uniform(0.0, 1000.0)
        count = 0
        for row in range(rows):
            for column in range(columns):
                x = min(x1, x0 + (column + rng.random()) * spacing)
                z = min(z1, z0 + (row + rng.random()) * spacing)
                scale = rng.uniform(rec["minScale"], rec["maxScale"])
                offset = rng.uniform(rec["minYOffset"], rec["maxYOffset"])
                tilt_x = rng.uniform(-rec["tilt"], rec["tilt"])
                tilt_z = rng.uniform(-rec["tilt"], rec["tilt"])
                yaw = rng.uniform(0.0, rec["rotation"]) + rec["yRotationOffset"]
                noise = perlin(x * rec["perlinScale"] + ox, z * rec["perlinScale"] + oz)
                if noise < rec["minPerlin"] or noise > rec["maxPerlin"]:
                    continue
                hit = ground(x, z)
                if hit is None:
                    continue
                height, normal = hit
                length = math.sqrt(sum(c * c for c in normal)) or 1.0
                normal = tuple(c / length for c in normal)
                slope = math.degrees(math.acos(max(-1.0, min(1.0, normal[1]))))
                if rec["slopeLimit"] > 0 and slope > rec["slopeLimit"]:
                    continue
                lean_x, lean_z = _lean(normal, rec["alignment"], yaw)
                placements.append({
                    "record": index,
                    "name": f"{rec['hierarchyName'] or 'Scattered'}{count + 1}",
                    "prefab": rec["prefab"],
                    "position": [x, height + offset, z],
                    "euler": [lean_x + tilt_x, yaw % 360.0, lean_z + tilt_z],
                    "scale": scale,
                })
                count += 1
    return placements


def flat_ground(height, slope_degrees=0.0):
    """Ground for trying a definition: a plane through (0, height, 0) rising along +x by the slope."""
    a = math.radians(slope_degrees)
    normal = (-math.sin(a), math.cos(a), 0.0)
    return lambda x, z: (height + math.tan(a) * x, normal)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("definition", nargs="?", help="definition file (.data.json)")
    parser.add_argument("--area", nargs=4, type=float, metavar=("X0", "Z0", "X1", "Z1"), help="area to paint")
    parser.add_argument("--height", type=float, default=0.0, help="height of the trial ground (default 0)")
    parser.add_argument("--slope", type=float, default=0.0, help="slope of the trial ground in degrees, rising along +x")
    parser.add_argument("--seed", type=int, default=1, help="the painter's seed (default 1)")
    parser.add_argument("--fields", action="store_true", help="print the record's fields with their tooltips")
    args = parser.parse_args(argv)
    if args.fields:
        for name, kind, header, tip in FIELDS:
            if header:
                print(f"[{header}]")
            print(f"  {name} ({kind.__name__}): {tip}")
        return 0
    if not args.definition or not args.area:
        parser.error("a definition and --area are needed")
    try:
        records = read_definition(args.definition)
        placements = paint(records, args.area, flat_ground(args.height, args.slope), args.seed)
    except ScatterError as e:
        print(f"scatter: {e}", file=sys.stderr)
        return 2
    for p in placements:
        print(json.dumps(p))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
