#!/usr/bin/env python3
"""Writes data/scenes/<key>.scene.json from the compact level description tools/levels/<key>.json.

The track runs along +z from the start; each segment continues where the previous one ended:
  {"flat": L}                      level track of horizontal length L
  {"ramp": L, "angle": A}          track rising (A > 0) or falling (A < 0) by A degrees over L
  {"gap": L, "drop": D}            no track over L; the next segment starts D lower (D may be negative)

World pieces (optional), placed by distance "at" along the track and sideways offset "x":
  "flocks":    [{"at": Z, "x": X, "members": N, "flying": true}]   birds (or ground animals) that flee
  "creatures": {"camera": [x, y, z], "poolSize": N, "minActive": N, "range": R,
                "spots": [{"point": [x, y, z]} | {"area": [x, y, z], "size": [w, h, d]}], "fleeAt": Z}
  "props":     [{"kind": "sign" | "gate" | "pickup" | "fade" | "stack", "at": Z, "x": X}]
  "dressing":  [{"at": Z, "x": X}]                                  optional decorations (an even half shows)
  "scenery":   [{"kind": "spinner" | "wobble" | "sway" | "bob", "at": Z, "x": X, "y": Y}]
"""
import argparse
import json
import math
import os
import sys

TRACK_LAYER = 11
TERRAIN_LAYER = 12
PROPS_LAYER = 10
TRACK_WIDTH = 6.0
TRACK_THICKNESS = 1.0
RIDE_HEIGHT = 0.5
BIKE_ID = 100
BASE_ID = 200
WORLD_ID = 3000
FLOCK_LAYER = 22


class LevelError(Exception):
    pass


def rounded(value):
    r = round(value, 4)
    return 0.0 if r == 0 else r


def vec(*values):
    return [rounded(v) for v in values]


def number(desc, key, where, default=None):
    if key not in desc:
        if default is None:
            raise LevelError(f"{where}: missing '{key}'")
        return default
    value = desc[key]
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise LevelError(f"{where}: '{key}' must be a number")
    return float(value)


def track_box(object_id, name, z0, h0, length, angle):
    """A box whose top face runs from (z0, h0) over the horizontal length at the given pitch."""
    a = math.radians(angle)
    slope_length = length / math.cos(a)
    mid_z = z0 + length / 2.0
    mid_h = h0 + math.tan(a) * length / 2.0
    # The box centre lies half a thickness below the top face, along the tilted up axis.
    cz = mid_z + math.sin(a) * TRACK_THICKNESS / 2.0
    cy = mid_h - math.cos(a) * TRACK_THICKNESS / 2.0
    return {
        "id": object_id,
        "name": name,
        "layer": TRACK_LAYER,
        "static": True,
        "transform": {"position": vec(0, cy, cz), "euler": vec(-angle, 0, 0)},
        "components": [{"type": "BoxCollider", "fields": {"size": vec(TRACK_WIDTH, TRACK_THICKNESS, slope_length)}}],
        "children": [],
    }


def build_track(segments):
    objects, z, h, next_id = [], 0.0, 0.0, 1000
    ramps = gaps = flats = 0
    for i, seg in enumerate(segments):
        where = f"track segment {i + 1}"
        if not isinstance(seg, dict):
            raise LevelError(f"{where}: must be an object")
        kinds = [k for k in ("flat", "ramp", "gap") if k in seg]
        if len(kinds) != 1:
            raise LevelError(f"{where}: needs exactly one of 'flat', 'ramp', 'gap'")
        kind = kinds[0]
        length = number(seg, kind, where)
        if length <= 0:
            raise LevelError(f"{where}: length must be positive")
        if kind == "gap":
            gaps += 1
            z += length
            h -= number(seg, "drop", where, 0.0)
            continue
        angle = 0.0 if kind == "flat" else number(seg, "angle", where)
        if not -45.0 < angle < 45.0:
            raise LevelError(f"{where}: angle must lie between -45 and 45 degrees")
        if kind == "flat":
            flats += 1
            name = f"Track{flats}"
        else:
            ramps += 1
            name = f"Ramp{ramps}"
        objects.append(track_box(next_id, name, z, h, length, angle))
        next_id += 1
        z += length
        h += math.tan(math.radians(angle)) * length
    return objects, z, h


def bike_entry(desc):
    bike = desc.get("bike", {})
    height = number(bike, "height", "bike", RIDE_HEIGHT + 0.05)
    if height <= RIDE_HEIGHT:
        raise LevelError("bike: 'height' must be above the ride height of 0.5")
    physics = {k: bike[k] for k in ("pushSpeed", "drag") if k in bike}
    state = {"ref": BIKE_ID, "component": "BikeState"}
    detector = {"ref": BIKE_ID, "component": "CrashDetector"}
    overrides = [{
        "path": "BikeBody", "component": "BikePhysics",
        "events": {
            "onTakeOff": [{"target": state, "method": "SetAirborne", "arg": True}],
            "onLand": [
                {"target": detector, "method": "CheckAngles"},
                {"target": detector, "method": "CheckLandingRays", "arg": True},
                {"target": state, "method": "SetAirborne", "arg": False},
            ],
        },
    }]
    if physics:
        overrides.insert(0, {"path": "BikeBody", "component": "BikePhysics", "fields": physics})
    # The root carries the start pose; the moving body sits at its origin.
    return {
        "id": BIKE_ID,
        "prefab": "prefabs/bike",
        "name": "BikeRoot",
        "transform": {"position": vec(0, height, 1.0)},
        "overrides": overrides,
    }


def base_entry():
    player_input = {"ref": BASE_ID, "path": "LevelManager", "component": "PlayerInput"}
    return {
        "id": BASE_ID,
        "prefab": "prefabs/level_base",
        "name": "LevelBase",
        "overrides": [
            {"path": "StickCanvas/StickLeft", "component": "TouchJoystick", "events": {
                "onPress": [{"target": player_input, "method": "OnLeftStickPress", "dynamic": True}]}},
            {"path": "StickCanvas/StickRight", "component": "TouchJoystick", "events": {
                "onPress": [{"target": player_input, "method": "OnRightStickPress", "dynamic": True}],
                "onStick": [{"target": player_input, "method": "OnSwipe", "dynamic": True}]}},
        ],
    }


def track_height_at(segments, at):
    """Height of the track top at distance `at` along it (gaps keep the height they start with)."""
    z, h = 0.0, 0.0
    for seg in segments:
        kind = next(k for k in ("flat", "ramp", "gap") if k in seg)
        length = float(seg[kind])
        angle = float(seg.get("angle", 0.0)) if kind == "ramp" else 0.0
        if at <= z + length:
            return h + math.tan(math.radians(angle)) * (at - z) if kind != "gap" else h
        z += length
        h += math.tan(math.radians(angle)) * length if kind != "gap" else -float(seg.get("drop", 0.0))
    return h


class Ids:
    def __init__(self, start):
        self.next = start

    def take(self):
        self.next += 1
        return self.next


def point(desc, key, where):
    value = desc.get(key)
    if not (isinstance(value, list) and len(value) == 3 and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)):
        raise LevelError(f"{where}: '{key}' must be three numbers")
    return vec(*value)


def trigger_box(size):
    return {"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(*size)}}


def flock_entries(flocks, segments, ids):
    out = []
    for i, f in enumerate(flocks):
        where = f"flock {i + 1}"
        at = number(f, "at", where)
        x = number(f, "x", where, 0.0)
        count = int(number(f, "members", where, 5.0))
        if count < 1:
            raise LevelError(f"{where}: 'members' must be at least 1")
        flying = f.get("flying", True)
        if not isinstance(flying, bool):
            raise LevelError(f"{where}: 'flying' must be true or false")
        h = track_height_at(segments, at)
        flock_id = ids.take()
        members, member_ids = [], []
        for k in range(count):
            mid = ids.take()
            member_ids.append(mid)
            members.append({"id": mid, "prefab": "prefabs/flock_bird", "name": f"Bird{k + 1}",
                            "transform": {"position": vec(((k % 3) - 1) * 0.6, 0, (k // 3) * 0.6)}})
        clips = {f"FleeSound{k}": f"assets/audio/flock_flee{k}" for k in (1, 2, 3)}
        out.append({
            "id": flock_id, "name": f"Flock{i + 1}", "layer": FLOCK_LAYER,
            "transform": {"position": vec(x, h, at)},
            "components": [
                trigger_box((TRACK_WIDTH + 4, 4, 8)),
                {"type": "AudioSource", "fields": {"playOnAwake": False}},
                {"type": "AnimalFlock", "fields": dict({"Members": [{"ref": m} for m in member_ids], "Flying": flying}, **clips)},
            ],
            "children": members,
        })
    return out


def creature_entries(desc, segments, ids):
    where = "creatures"
    spawner_id = ids.take()
    camera_id = ids.take()
    spots = desc.get("spots", [])
    if not isinstance(spots, list) or not spots:
        raise LevelError(f"{where}: 'spots' must list landing spots")
    out = [{
        "id": camera_id, "name": "CreatureCamera",
        "transform": {"position": point(desc, "camera", where), "euler": [10, 0, 0]},
        "components": [{"type": "Camera", "enabled": False}], "children": [],
    }]
    children = []
    for i, spot in enumerate(spots):
        w = f"{where}: spot {i + 1}"
        if "point" in spot:
            children.append({"id": ids.take(), "name": f"Spot{i + 1}", "tag": "SpotPoint",
                             "transform": {"position": point(spot, "point", w)},
                             "components": [trigger_box((0.4, 0.4, 0.4))], "children": []})
        elif "area" in spot:
            children.append({"id": ids.take(), "name": f"Spot{i + 1}", "tag": "SpotArea",
                             "transform": {"position": point(spot, "area", w)},
                             "components": [trigger_box(point(spot, "size", w))], "children": []})
        else:
            raise LevelError(f"{w}: needs 'point' or 'area'")
    out.append({"id": ids.take(), "name": "LandingSpots", "components": [], "children": children})
    pool = int(number(desc, "poolSize", where, 8.0))
    out.append({
        "id": spawner_id, "name": "AmbientSpawner",
        "components": [{"type": "AmbientSpawner", "fields": {
            "PoolSize": pool, "MinActive": int(number(desc, "minActive", where, 3.0)),
            "Range": number(desc, "range", where, 10.0), "ViewCamera": {"ref": camera_id},
            "GroundMask": ["Default", "Track", "Terrain"]}}],
        "children": [],
    })
    if "fleeAt" in desc:
        flee_at = number(desc, "fleeAt", where)
        out.append({
            "id": ids.take(), "name": "FleeZone",
            "transform": {"position": vec(0, track_height_at(segments, flee_at) + 1.5, flee_at)},
            "components": [trigger_box((TRACK_WIDTH, 4, 2)), {"type": "LayerMaskTrigger", "fields": {
                "Mask": ["RiderIgnoreA"], "OccupiedValue": True, "ReportVacated": False,
                "OnChanged": [{"target": {"ref": spawner_id, "component": "AmbientSpawner"}, "method": "FleeAll"}]}}],
            "children": [],
        })
    return out


PROP_KINDS = ("sign", "gate", "pickup", "fade", "stack")
PROP_SOUND = {"playOnAwake": False, "clip": "assets/audio/prop_swing"}


def prop_entry(p, i, segments, ids):
    where = f"prop {i + 1}"
    kind = p.get("kind")
    if kind not in PROP_KINDS:
        raise LevelError(f"{where}: 'kind' must be one of {', '.join(PROP_KINDS)}")
    at = number(p, "at", where)
    x = number(p, "x", where, 0.0)
    pos = vec(x, track_height_at(segments, at), at)
    name = f"{kind.capitalize()}{i + 1}"
    if kind == "sign":
        sign_id = ids.take()
        return {"id": sign_id, "name": name, "transform": {"position": pos},
                "components": [trigger_box((1, 2, 1)), {"type": "AudioSource", "fields": PROP_SOUND},
                               {"type": "TriggeredTweenProp", "fields": {
                                   "Reverse": bool(p.get("reverse", False)),
                                   "Sound": {"ref": sign_id, "component": "AudioSource"}}}],
                "children": []}
    if kind == "gate":
        gate_id = ids.take()
        return {"id": ids.take(), "name": name + "Hinge", "transform": {"position": pos},
                "components": [], "children": [{
                    "id": gate_id, "name": name, "transform": {"position": [0, 1, 0]},
                    "components": [trigger_box((2, 2, 0.5)), {"type": "AudioSource", "fields": PROP_SOUND},
                                   {"type": "SwingGate", "fields": {"Sound": {"ref": gate_id, "component": "AudioSource"}}}],
                    "children": []}]}
    if kind == "pickup":
        visual_id = ids.take()
        return {"id": ids.take(), "name": name, "transform": {"position": vec(pos[0], pos[1] + 1, pos[2])},
                "components": [trigger_box((1, 1, 1)), {"type": "CollectiblePop", "fields": {"Visual": {"ref": visual_id}}}],
                "children": [{"id": visual_id, "name": "Visual", "components": [], "children": []}]}
    if kind == "fade":
        return {"id": ids.take(), "name": name, "transform": {"position": pos},
                "components": [trigger_box((TRACK_WIDTH, 1, 3)),
                               {"type": "TouchFadeTrigger", "fields": {"FadeMaterial": "assets/materials/fade_surface"}}],
                "children": []}
    body_id = ids.take()
    return {"id": ids.take(), "name": name, "transform": {"position": pos},
            "components": [trigger_box((2, 2, 2)), {"type": "KinematicUntilHit", "fields": {"Body": {"ref": body_id}}}],
            "children": [{"id": body_id, "name": "Crates", "transform": {"position": [0, 0.5, 0]},
                          "components": [{"type": "Rigidbody", "fields": {"isKinematic": True}},
                                         {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}],
                          "children": []}]}


SCENERY = {"spinner": "Spinner", "wobble": "Wobble", "sway": "Sway", "bob": "PerlinWobble"}


def world_entries(desc, segments):
    ids = Ids(WORLD_ID)
    out = []
    flocks = desc.get("flocks", [])
    if not isinstance(flocks, list):
        raise LevelError("'flocks' must be a list")
    out.extend(flock_entries(flocks, segments, ids))
    if "creatures" in desc:
        if not isinstance(desc["creatures"], dict):
            raise LevelError("'creatures' must be an object")
        out.extend(creature_entries(desc["creatures"], segments, ids))
    props = desc.get("props", [])
    if not isinstance(props, list):
        raise LevelError("'props' must be a list")
    out.extend(prop_entry(p, i, segments, ids) for i, p in enumerate(props))
    dressing = desc.get("dressing", [])
    if not isinstance(dressing, list):
        raise LevelError("'dressing' must be a list")
    if dressing or flocks:
        children = []
        for i, d in enumerate(dressing):
            at = number(d, "at", f"dressing {i + 1}")
            x = number(d, "x", f"dressing {i + 1}", 0.0)
            children.append({"id": ids.take(), "name": f"Decoration{i + 1}", "static": True,
                             "transform": {"position": vec(x, track_height_at(segments, at), at)},
                             "components": [], "children": []})
        out.append({"id": ids.take(), "name": "LevelDressing", "components": [{"type": "LevelDressing"}],
                    "children": children})
    for i, sc in enumerate(desc.get("scenery", [])):
        kind = sc.get("kind")
        if kind not in SCENERY:
            raise LevelError(f"scenery {i + 1}: 'kind' must be one of {', '.join(SCENERY)}")
        at = number(sc, "at", f"scenery {i + 1}")
        out.append({"id": ids.take(), "name": f"Scenery{i + 1}",
                    "transform": {"position": vec(number(sc, "x", "scenery", 0.0), number(sc, "y", "scenery", 2.0), at)},
                    "components": [{"type": SCENERY[kind]}], "children": []})
    return out


def build_scene(desc):
    if not isinstance(desc, dict):
        raise LevelError("the description must be a JSON object")
    if desc.get("format") != 1:
        raise LevelError("'format' must be 1")
    segments = desc.get("track")
    if not isinstance(segments, list) or not segments:
        raise LevelError("'track' must be a non-empty list of segments")
    track, end_z, end_h = build_track(segments)
    bike = bike_entry(desc)

    obstacle = desc.get("obstacle", {})
    back = number(obstacle, "fromEnd", "obstacle", 4.0)
    if back <= 0:
        raise LevelError("obstacle: 'fromEnd' must be positive")
    obstacle_z = end_z - back
    obstacle_h = end_h

    fall_height = number(desc, "fallHeight", "level", -6.0)
    terrain_h = fall_height - 4.0
    length = end_z + 40.0

    objects = [base_entry(), bike]
    objects.extend(track)
    objects.append({
        "id": 2000, "name": "Terrain", "layer": TERRAIN_LAYER, "tag": "Ground", "static": True,
        "transform": {"position": vec(0, terrain_h - 0.5, length / 2.0 - 20.0)},
        "components": [{"type": "BoxCollider", "fields": {"size": vec(200, 1, length)}}],
        "children": [],
    })
    objects.append({
        "id": 2010, "name": "FallHeight", "static": True,
        "transform": {"position": vec(0, fall_height - 0.5, length / 2.0 - 20.0)},
        "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(200, 1, length)}},
                       {"type": "FallHeightMarker"}],
        "children": [],
    })
    objects.append({
        "id": 2020, "name": "FinishObstacle", "layer": PROPS_LAYER, "static": True,
        "transform": {"position": vec(0, obstacle_h + 0.75, obstacle_z + 0.5)},
        "components": [{"type": "BoxCollider", "fields": {"size": vec(TRACK_WIDTH, 1.5, 1)}}],
        "children": [{
            "id": 2021, "name": "ContactZone",
            "transform": {"position": vec(0, 0.25, -1.5)},
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(TRACK_WIDTH, 2.5, 2)}},
                           {"type": "BikeContactZone"}],
            "children": [],
        }],
    })
    objects.extend(world_entries(desc, segments))
    return {"format": 1, "objects": objects}


def render(scene):
    return json.dumps(scene, indent=2) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("keys", nargs="+", help="level keys, e.g. 1-1")
    parser.add_argument("--levels", default=os.path.join(root, "tools", "levels"), help="folder of level descriptions")
    parser.add_argument("--out", default=os.path.join(root, "data", "scenes"), help="folder of the scene files")
    parser.add_argument("--check", action="store_true", help="compare with the written scenes instead of writing")
    args = parser.parse_args(argv)
    status = 0
    for key in args.keys:
        source = os.path.join(args.levels, key + ".json")
        target = os.path.join(args.out, key + ".scene.json")
        try:
            with open(source, encoding="utf-8") as f:
                desc = json.load(f)
            text = render(build_scene(desc))
        except OSError as e:
            print(f"make_level: cannot read {source}: {e.strerror}", file=sys.stderr)
            return 2
        except json.JSONDecodeError as e:
            print(f"make_level: {source}:{e.lineno}: not JSON: {e.msg}", file=sys.stderr)
            return 2
        except LevelError as e:
            print(f"make_level: {source}: {e}", file=sys.stderr)
            return 2
        if args.check:
            try:
                with open(target, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print(f"make_level: {target} differs from what {source} produces", file=sys.stderr)
                status = 1
            continue
        tmp = target + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, target)
        print(f"wrote {target}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
