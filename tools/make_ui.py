#!/usr/bin/env python3
"""Writes a UI canvas prefab (data/prefabs/<prefab>.prefab.json) and the sprites it shows
(data/resources/<name>.png) from a compact description tools/ui/<name>.json.

A description holds "prefab" (the output name), "sprites" and "root", a tree of nodes:
  name        object name ("{i}" is replaced inside a repeated node)
  kind        canvas | panel | label | image | button | empty (default empty)
  at, size    anchored position and size delta [x, y]; anchor: center (default), stretch, bottom-left
  pivot       [x, y], default [0.5, 0.5]
  material    an image's material asset
  text, font  label text and font size; color: "#RRGGBB[AA]"; sprite: resource name; align: label alignment
  alpha       canvas-group alpha of a panel; fill: fill amount of a filled image; material: an image's material
  start       [x, y, alpha] start pose of a panel tween; steps: [[x, y, alpha, duration, delay, unscaled], ...]
  components  extra components [{"type": T, "fields": {...}}]; a string "@Path/To/Node" in a field is a
              reference to that node (path from the root's children); "@" alone is the root
  repeat      number of copies of the node; "{i}" counts from 1 ("{i}" as a whole value is the number);
              spread: [dx, dy] added to "at" for each further copy
  active      false to start inactive; children: nodes below
  transform   {"position", "euler", "scale"}: a 3D object instead of a UI rect; tag: its tag
  click       calls added to the node's Button: [{"target": "@Path:Type", "method": M, "arg": v}]
A description with "scene" instead of "prefab" writes data/scenes/<scene>.scene.json from "objects" (a list
of root nodes); "include": [{"scene": S, "objects": [names]}] copies those root objects of an existing scene
file first, as they are (a scene may include its own objects, which then stay as they are). With
"worlds": [1, ...], "scene" may be a list of names with "{w}": one scene per name and world, "{w}" replaced
everywhere (as a whole value, the number). "indent" sets the scene file's JSON indent (default 1).
"@Path:Type" is a reference to the component of that type on the node. "assets": [{"path": P, "json": {...}}]
writes data/<P> as given; a mesh {"path": P, "mesh": "paint_labels"} is a row of 17 boxes, one per part
label colour of the bike paint; {"path": P, "mesh": "quad"} one quad.
Sprites: {"name": N, "size": S, "color": C, "shape": "square" | "disc" | "ring"}; "{w}" and "{l}" in a name
with "worlds" and "levels" make one sprite per world and level, tinted along the colour.
"""
import argparse
import json
import os
import struct
import sys
import zlib

import generated

UI_LAYER = 5


class UiError(Exception):
    pass


def color(text, where):
    if not isinstance(text, str) or not text.startswith("#") or len(text) not in (7, 9):
        raise UiError(f"{where}: colour must be '#RRGGBB' or '#RRGGBBAA'")
    try:
        values = [int(text[i:i + 2], 16) for i in range(1, len(text), 2)]
    except ValueError:
        raise UiError(f"{where}: colour must be hexadecimal") from None
    return values + [255] * (4 - len(values))


def rgba(text, where):
    return [round(v / 255.0, 4) for v in color(text, where)]


# The part labels of the bike paint: one vertex colour per paintable part, in group order.
PAINT_LABELS = [[0.1, 0, 0], [0.2, 0, 0], [0.3, 0, 0], [0, 0, 0.1], [1, 0, 0], [0, 0.2, 0], [0, 0.3, 0], [0, 0.1, 0],
                [0.6, 0, 0], [0.8, 1, 0], [0.8, 0, 0], [0, 0, 0.5], [0.4, 0, 0], [0.5, 0, 0], [0, 0, 0.75], [0.9, 0, 0],
                [0, 0.5, 0]]


def box(center, size, colour):
    cx, cy, cz = center
    hx, hy, hz = [v / 2.0 for v in size]
    signs = [(sx, sy, sz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    vertices = [[round(cx + sx * hx, 4), round(cy + sy * hy, 4), round(cz + sz * hz, 4)] for sx, sy, sz in signs]
    normals = [[round(v * 0.57735, 5) for v in sign] for sign in signs]
    faces = [[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1], [2, 3, 7], [2, 7, 6], [0, 2, 6],
             [0, 6, 4], [1, 5, 7], [1, 7, 3]]
    return vertices, faces, [colour + [1] for _ in vertices], normals


def mesh_asset(kind, where):
    vertices, triangles, colours, normals = [], [], [], []
    if kind == "paint_labels":
        parts = [box([i * 0.12 - 1.0, 0.5, 0], [0.1, 0.3, 0.1], c) for i, c in enumerate(PAINT_LABELS)]
    elif kind == "quad":
        parts = [box([0, 0.9, 0], [0.5, 1.8, 0.05], [1, 1, 1])]
    else:
        raise UiError(f"{where}: unknown mesh '{kind}'")
    for v, f, c, n in parts:
        base = len(vertices)
        vertices += v
        colours += c
        normals += n
        triangles += [[base + a, base + b, base + c2] for a, b, c2 in f]
    return {"format": 1, "vertices": vertices, "normals": normals, "uv": [[0, 0] for _ in vertices],
            "colors": colours, "submeshes": [triangles]}


def build_assets(desc):
    out = {}
    for i, a in enumerate(desc.get("assets", [])):
        where = f"asset {i + 1}"
        if not isinstance(a, dict) or not isinstance(a.get("path"), str):
            raise UiError(f"{where}: needs a 'path'")
        if ".." in a["path"].split("/") or a["path"].startswith("/"):
            raise UiError(f"{where}: the path must stay inside the data folder")
        if "mesh" in a:
            out[a["path"]] = mesh_asset(a["mesh"], where)
        elif "json" in a:
            out[a["path"]] = a["json"]
        else:
            raise UiError(f"{where}: needs 'json' or 'mesh'")
    return out


def rect_of(node, where):
    anchor = node.get("anchor", "center")
    anchors = {"center": ([0.5, 0.5], [0.5, 0.5]), "stretch": ([0, 0], [1, 1]), "bottom-left": ([0, 0], [0, 0])}
    if anchor not in anchors:
        raise UiError(f"{where}: unknown anchor '{anchor}'")
    lo, hi = anchors[anchor]
    return {"anchorMin": lo, "anchorMax": hi, "anchoredPosition": node.get("at", [0, 0]),
            "sizeDelta": node.get("size", [0, 0]), "pivot": node.get("pivot", [0.5, 0.5])}


def expand(nodes, where):
    out = []
    for n in nodes:
        if not isinstance(n, dict) or "name" not in n:
            raise UiError(f"{where}: every node needs a 'name'")
        count = n.get("repeat", 1)
        for i in range(1, count + 1):
            # "{i}" as a whole value is the number itself.
            text = json.dumps(n).replace('"{i}"', str(i)).replace("{i}", str(i))
            copy = json.loads(text) if count > 1 else dict(n)
            copy.pop("repeat", None)
            spread = copy.pop("spread", None)
            if spread is not None:
                at = copy.get("at", [0, 0])
                copy["at"] = [round(at[0] + (i - 1) * spread[0], 4), round(at[1] + (i - 1) * spread[1], 4)]
            out.append(copy)
    return out


class Builder:
    def __init__(self, first_id=1):
        self.next_id = first_id
        self.paths = {}
        self.pending = []

    def node(self, n, path):
        where = path or "root"
        oid = self.next_id
        self.next_id += 1
        self.paths[path] = oid
        kind = n.get("kind", "empty")
        comps = []
        if kind == "canvas":
            comps.append({"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay",
                                                       "sortingOrder": n.get("order", 0)}})
            comps.append({"type": "CanvasScaler", "fields": {"uiScaleMode": "ConstantPixelSize", "scaleFactor": 1}})
        elif kind == "panel":
            comps.append({"type": "CanvasGroup", "fields": {"alpha": n.get("alpha", 1)}})
        elif kind == "label":
            fields = {"text": n.get("text", ""), "fontSize": n.get("font", 40)}
            if "color" in n:
                fields["color"] = rgba(n["color"], where)
            if "align" in n:
                fields["alignment"] = n["align"]
            comps += [{"type": "CanvasRenderer"}, {"type": "TextMeshProUGUI", "fields": fields}]
        elif kind in ("image", "button"):
            fields = {"color": rgba(n.get("color", "#FFFFFF"), where), "raycastTarget": kind == "button"}
            if "sprite" in n:
                fields["sprite"] = "resources/" + n["sprite"]
            if "material" in n:
                fields["material"] = n["material"]
            if "fill" in n:
                fields.update({"type": "Filled", "fillMethod": "Horizontal", "fillAmount": n["fill"]})
            comps += [{"type": "CanvasRenderer"}, {"type": "Image", "fields": fields}]
            if kind == "button":
                comps.append({"type": "Button"})
        elif kind != "empty":
            raise UiError(f"{where}: unknown kind '{kind}'")
        if "steps" in n or "start" in n:
            start = n.get("start", [0, 0, 1])
            steps = []
            for k, s in enumerate(n.get("steps", [])):
                if not isinstance(s, list) or len(s) not in (5, 6):
                    raise UiError(f"{where}: step {k} must be [x, y, alpha, duration, delay, unscaled]")
                steps.append({"Label": f"step {k}", "Position": [s[0], s[1], 0], "Alpha": s[2], "Duration": s[3],
                              "Delay": s[4], "IndependentUpdate": bool(s[5]) if len(s) == 6 else False})
            comps.append({"type": "PanelTween", "fields": {"StartPosition": [start[0], start[1], 0],
                                                           "StartAlpha": start[2], "Steps": steps}})
        for c in n.get("components", []):
            if not isinstance(c, dict) or "type" not in c:
                raise UiError(f"{where}: a component needs a 'type'")
            comps.append(json.loads(json.dumps(c)))
        if "click" in n:
            buttons = [c for c in comps if c["type"] == "Button"]
            if not buttons:
                raise UiError(f"{where}: 'click' needs a button")
            buttons[0].setdefault("events", {})["onClick"] = json.loads(json.dumps(n["click"]))
        for c in comps:
            self.pending.append((c, where))
        if "transform" in n:
            obj = {"id": oid, "name": n["name"], "transform": n["transform"], "components": comps, "children": []}
        else:
            obj = {"id": oid, "name": n["name"], "layer": UI_LAYER, "rect": rect_of(n, where), "components": comps,
                   "children": []}
        if "tag" in n:
            obj["tag"] = n["tag"]
        if n.get("active", True) is False:
            obj["active"] = False
        for child in expand(n.get("children", []), where):
            obj["children"].append(self.node(child, (path + "/" if path else "") + child["name"]))
        return obj

    def resolve(self, value, where):
        if isinstance(value, str) and value.startswith("@"):
            target, _, component = value[1:].partition(":")
            if target not in self.paths:
                raise UiError(f"{where}: reference to unknown node '{target}'")
            return {"ref": self.paths[target], "component": component} if component else {"ref": self.paths[target]}
        if isinstance(value, list):
            return [self.resolve(v, where) for v in value]
        if isinstance(value, dict):
            return {k: self.resolve(v, where) for k, v in value.items()}
        return value

    def finish(self):
        for comp, where in self.pending:
            for part in ("fields", "events"):
                if part in comp:
                    comp[part] = self.resolve(comp[part], f"{where}: {comp['type']}")


def build_prefab(desc):
    if not isinstance(desc, dict) or desc.get("format") != 1:
        raise UiError("the description must be an object with 'format': 1")
    if "root" not in desc or "prefab" not in desc:
        raise UiError("the description needs 'prefab' and 'root'")
    b = Builder()
    root = b.node(expand([desc["root"]], "root")[0], "")
    b.finish()
    return {"format": 1, "root": root}


def scene_variants(desc):
    if "worlds" not in desc:
        return [(desc["scene"], desc)]
    names = desc["scene"] if isinstance(desc["scene"], list) else [desc["scene"]]
    out = []
    for name in names:
        for w in desc["worlds"]:
            text = json.dumps(dict(desc, scene=name)).replace('"{w}"', str(w)).replace("{w}", str(w))
            variant = json.loads(text)
            out.append((variant["scene"], variant))
    return out


def max_id(obj):
    ids = [obj.get("id", 0)] + [c.get("id", 0) for c in obj.get("components", [])]
    return max(ids + [max_id(ch) for ch in obj.get("children", [])])


def build_scene(desc, data_dir):
    if not isinstance(desc, dict) or desc.get("format") != 1:
        raise UiError("the description must be an object with 'format': 1")
    if not isinstance(desc.get("objects"), list):
        raise UiError("a scene description needs 'objects', a list of root nodes")
    kept = []
    for inc in desc.get("include", []):
        source = os.path.join(data_dir, "scenes", inc.get("scene", "") + ".scene.json")
        try:
            with open(source, encoding="utf-8") as f:
                roots = json.load(f)["objects"]
        except (OSError, ValueError, KeyError) as e:
            raise UiError(f"include: cannot read the objects of {source}: {e}") from None
        for name in inc.get("objects", []):
            found = [o for o in roots if o.get("name") == name]
            if not found:
                raise UiError(f"include: {source} has no root object '{name}'")
            kept.append(found[0])
    first = max([max_id(o) for o in kept] + [0]) + 1
    b = Builder(first)
    objects = [b.node(n, n["name"]) for n in expand(desc["objects"], "objects")]
    b.finish()
    return {"format": 1, "objects": kept + objects}


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def sprite_image(size, rgba8, shape):
    r = size / 2.0
    def pixel(x, y):
        d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
        inside = shape == "square" or (d <= r and (shape != "ring" or d >= r * 0.6))
        return rgba8 if inside else [0, 0, 0, 0]
    return png(size, size, pixel)


def build_sprites(desc):
    out = {}
    for i, s in enumerate(desc.get("sprites", [])):
        where = f"sprite {i + 1}"
        if not isinstance(s, dict) or "name" not in s:
            raise UiError(f"{where}: needs a 'name'")
        size = s.get("size", 16)
        if not isinstance(size, int) or not 1 <= size <= 256:
            raise UiError(f"{where}: 'size' must be an integer from 1 to 256")
        base = color(s.get("color", "#FFFFFF"), where)
        shape = s.get("shape", "square")
        if shape not in ("square", "disc", "ring"):
            raise UiError(f"{where}: unknown shape '{shape}'")
        if "{w}" in s["name"]:
            for w in range(1, s.get("worlds", 1) + 1):
                for l in range(1, s.get("levels", 1) + 1):
                    # Each level its own shade, so pictures tell levels apart.
                    shade = [min(255, v * (60 + 5 * l) // 100 + 20 * w) for v in base[:3]] + [base[3]]
                    out[s["name"].replace("{w}", str(w)).replace("{l}", str(l))] = sprite_image(size, shade, shape)
        else:
            out[s["name"]] = sprite_image(size, base, shape)
    return out


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="+", help="descriptions in tools/ui, e.g. level_menu")
    parser.add_argument("--ui", default=os.path.join(root, "tools", "ui"), help="folder of UI descriptions")
    parser.add_argument("--data", default=os.path.join(root, "data"), help="the data folder")
    parser.add_argument("--check", action="store_true", help="compare with the written files instead of writing")
    args = parser.parse_args(argv)
    status = 0
    for name in args.names:
        source = os.path.join(args.ui, name + ".json")
        try:
            with open(source, encoding="utf-8") as f:
                desc = json.load(f)
            if isinstance(desc, dict) and "scene" in desc:
                files = {}
                for scene_name, scene_desc in scene_variants(desc):
                    files[os.path.join(args.data, "scenes", scene_name + ".scene.json")] = (
                        json.dumps(build_scene(scene_desc, args.data), indent=desc.get("indent", 1)) + "\n").encode("utf-8")
            else:
                files = {os.path.join(args.data, "prefabs", desc.get("prefab", name) + ".prefab.json"):
                         (json.dumps(build_prefab(desc), indent=1) + "\n").encode("utf-8")}
            for path, asset in build_assets(desc).items():
                files[os.path.join(args.data, path)] = (json.dumps(asset, indent=1) + "\n").encode("utf-8")
            for sprite, data in build_sprites(desc).items():
                files[os.path.join(args.data, "resources", sprite + ".png")] = data
        except OSError as e:
            print(f"make_ui: cannot read {source}: {e.strerror}", file=sys.stderr)
            return 2
        except json.JSONDecodeError as e:
            print(f"make_ui: {source}:{e.lineno}: not JSON: {e.msg}", file=sys.stderr)
            return 2
        except UiError as e:
            print(f"make_ui: {source}: {e}", file=sys.stderr)
            return 2
        for target, data in files.items():
            if not generated.put("make_ui", target, data, source, args.check):
                status = 1
        if not args.check:
            print(f"wrote {len(files)} files from {source}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
