#!/usr/bin/env python3
"""Writes the rider rig prefab, its animator controller, its clips and the trick curves from tools/rider/rider.json.

Outputs (all under data/):
  prefabs/rider.prefab.json          spin and flip pivots, the bike model with its wheels, the rider model with
                                     its animator and trick event bridge, the rider's bones with the offset
                                     followers and the ragdoll's pose sources
  prefabs/ragdoll.prefab.json        the rider's ragdoll (see rider_ragdoll.py)
  assets/rider/rider.controller.json parameters, states and transitions of the rider's animator
  assets/rider/<clip>.anim.json      one clip per state, with the animation events the game listens for
  assets/curves/<name>.curve.json    the curves of the rider pose steps, the surface speed gain and the swipe
"""
import argparse
import json
import os
import sys

import generated
import rider_ragdoll

CLIP_DIR = "assets/rider"
CURVE_DIR = "assets/curves"
CONTROLLER = CLIP_DIR + "/rider"

# Animator parameters: name, type, default (the game's fixed texts).
PARAMETERS = [
    ("riding", "Bool", False), ("manual", "Bool", False), ("noseManual", "Bool", False),
    ("manualPose", "Bool", False), ("noseManualPose", "Bool", False), ("airborne", "Bool", False),
    ("obstacleHit", "Trigger", None), ("landing", "Trigger", None), ("landingVariant", "Int", 99),
    ("cue", "Trigger", None), ("bodyHeight", "Float", 0.0), ("rotationPose", "Float", 0.0),
    ("rotationRate", "Float", 0.0), ("blendA", "Float", 0.5), ("blendB", "Float", 0.0), ("sway", "Float", 0.5),
    ("spare1", "Bool", False), ("spare2", "Bool", False), ("trickIndex", "Int", 0), ("trickTrigger", "Bool", False),
    ("trickSpeed", "Float", 1.0), ("idle", "Bool", True),
]


class RiderError(Exception):
    pass


def rounded(v):
    r = round(float(v), 4)
    return 0.0 if r == 0 else r


def need(desc, key, where):
    if not isinstance(desc, dict) or key not in desc:
        raise RiderError(f"{where}: missing '{key}'")
    return desc[key]


def positive(desc, key, where):
    v = need(desc, key, where)
    if isinstance(v, bool) or not isinstance(v, (int, float)) or v <= 0:
        raise RiderError(f"{where}: '{key}' must be a positive number")
    return float(v)


class Rig:
    def __init__(self, desc):
        rig = need(desc, "rig", "description")
        self.names = {k: need(rig, k, "rig") for k in ("spinPivot", "flipPivot", "bikeModel", "rider", "airReference")}
        wheels = need(rig, "wheels", "rig")
        self.wheel_x, self.wheel_z = need(wheels, "x", "rig.wheels"), need(wheels, "z", "rig.wheels")
        self.code_bones = need(rig, "codeBones", "rig")
        if not isinstance(self.code_bones, list) or len(self.code_bones) != 3:
            raise RiderError("rig: 'codeBones' must name the lean, manual and nose-manual bones")
        self.animated = need(rig, "animatedBones", "rig")
        if not isinstance(self.animated, list) or len(self.animated) != 5:
            raise RiderError("rig: 'animatedBones' must name five bones (hips, spine, head, arms, legs)")
        self.offsets = need(rig, "offsetBones", "rig")
        hips = "/".join(self.code_bones + [self.animated[0]])
        # Paths from the rider model, where the animator sits; the head hangs below the spine.
        self.paths = [hips, hips + "/" + self.animated[1], hips + "/" + self.animated[1] + "/" + self.animated[2],
                      hips + "/" + self.animated[3], hips + "/" + self.animated[4]]
        self.offset_paths = [hips + "/" + o for o in self.offsets]
        self.followers = need(rig, "offsetFollowers", "rig")
        for o in self.offsets:
            f = need(self.followers, o, "rig.offsetFollowers")
            where = f"rig.offsetFollowers.{o}"
            need(f, "target", where)
            if not isinstance(need(f, "position", where), list) or len(f["position"]) != 3:
                raise RiderError(f"{where}: 'position' must be three numbers")
            bones = need(f, "bones", where)
            if not isinstance(bones, list) or not set(bones) <= set(self.animated[1:]):
                raise RiderError(f"{where}: 'bones' must name animated bones below the hips")
        # Where the pose sources sit below the spin pivot (the bike root's marker lists them from there).
        self.pose_root = "/".join([self.names["flipPivot"], self.names["bikeModel"], self.names["rider"], hips,
                                   "PoseSources"])


def pose_curves(rig, keys_by_bone):
    """keys_by_bone: one list of (time, value) per animated bone; the offset bones get a constant curve."""
    curves = []
    for path, keys in zip(rig.paths, keys_by_bone):
        curves.append({"path": path, "property": "localEulerAngles.x",
                       "keys": [[rounded(t), rounded(v), 0, 0] for t, v in keys]})
    end = max(t for keys in keys_by_bone for t, _ in keys)
    for path in rig.offset_paths:
        curves.append({"path": path, "property": "localPosition.y", "keys": [[0, 0.1, 0, 0], [rounded(end), 0.1, 0, 0]]})
    return curves


def check_pose(pose, where):
    if not isinstance(pose, list) or len(pose) != 5 or not all(isinstance(v, (int, float)) for v in pose):
        raise RiderError(f"{where}: 'pose' must be five numbers")
    return pose


def held_clip(rig, length, loop, pose, events=()):
    return {"format": 1, "length": rounded(length), "loop": loop, "events": list(events),
            "curves": pose_curves(rig, [[(0, v), (length, v)] for v in pose])}


def trick_clip(rig, length, pose, events):
    base = [0, 10, 0, 0, 15]
    return {"format": 1, "length": rounded(length), "loop": False, "events": events,
            "curves": pose_curves(rig, [[(0, b), (length / 2, v), (length, b)] for b, v in zip(base, pose)])}


def event(time, function):
    return {"time": rounded(time), "function": function}


def cond(param, mode, value=None):
    c = {"param": param, "mode": mode}
    if value is not None:
        c["value"] = value
    return c


def build(desc):
    if not isinstance(desc, dict) or desc.get("format") != 1:
        raise RiderError("the description must be a JSON object with 'format': 1")
    rig = Rig(desc)
    clips, states, transitions = {}, [], []

    def clip_state(name, clip, **extra):
        clips[name] = clip
        state = {"name": name, "clip": f"{CLIP_DIR}/{name}"}
        state.update(extra)
        states.append(state)

    def blend_state(name, parameter, children):
        states.append({"name": name, "blendTree": {"parameter": parameter, "children": [
            {"threshold": t, "clip": f"{CLIP_DIR}/{c}"} for t, c in children]}})

    def go(frm, to, conditions=(), duration=0.1, exit_time=None):
        t = {"from": frm, "to": to, "conditions": list(conditions), "duration": duration}
        if exit_time is not None:
            t["hasExitTime"] = True
            t["exitTime"] = exit_time
        transitions.append(t)

    ride = need(desc, "ride", "description")
    ride_states = need(ride, "states", "ride")
    ready_at = positive(ride, "readyEventAt", "ride")
    for name in ("Idle", "RideLeft", "RideCentre", "RideRight", "Manual", "NoseManual", "PivotLeft", "PivotRight",
                 "AirLow", "AirCentre", "AirHigh", "Obstacle"):
        s = need(ride_states, name, "ride.states")
        where = f"ride.states.{name}"
        length = positive(s, "length", where)
        events = [event(ready_at, "OnRiderReady")] if name.startswith("Ride") else []
        clips[name] = held_clip(rig, length, bool(s.get("loop", True)), check_pose(need(s, "pose", where), where), events)

    states.append({"name": "Idle", "clip": f"{CLIP_DIR}/Idle"})
    blend_state("Riding", "sway", [(0, "RideLeft"), (0.5, "RideCentre"), (1, "RideRight")])
    for name in ("Manual", "NoseManual", "PivotLeft", "PivotRight", "Obstacle"):
        states.append({"name": name, "clip": f"{CLIP_DIR}/{name}"})
    blend_state("Air", "rotationPose", [(-1, "AirLow"), (0, "AirCentre"), (1, "AirHigh")])

    go("Any", "Obstacle", [cond("obstacleHit", "If")])
    go("Idle", "Riding", [cond("riding", "If")])
    go("Riding", "Air", [cond("airborne", "If")])
    go("Riding", "Manual", [cond("manualPose", "If")])
    go("Manual", "Riding", [cond("manualPose", "IfNot")])
    go("Riding", "NoseManual", [cond("noseManualPose", "If")])
    go("NoseManual", "Riding", [cond("noseManualPose", "IfNot")])
    go("Riding", "PivotLeft", [cond("manual", "If")])
    go("PivotLeft", "Riding", [cond("manual", "IfNot")])
    go("Riding", "PivotRight", [cond("noseManual", "If")])
    go("PivotRight", "Riding", [cond("noseManual", "IfNot")])

    landings = need(ride, "landings", "ride")
    if not isinstance(landings, list) or len(landings) != 4:
        raise RiderError("ride: 'landings' must list the four landing variants")
    for variant, l in enumerate(landings):
        where = f"ride.landings[{variant}]"
        name = need(l, "name", where)
        clip_state(name, held_clip(rig, positive(l, "length", where), False, check_pose(need(l, "pose", where), where)))
        # The landing trigger comes a frame after touch-down, so the bike may already be riding.
        for frm in ("Air", "Riding"):
            go(frm, name, [cond("landing", "If"), cond("landingVariant", "Equals", variant)], 0.05)
        go(name, "Riding", duration=0.1, exit_time=1.0)
    go("Air", "Riding", [cond("airborne", "IfNot")], 0.1)

    tricks = need(desc, "tricks", "description")
    length = positive(tricks, "length", "tricks")
    safe_at = positive(tricks, "safeAt", "tricks")
    level_length = positive(tricks, "levelLength", "tricks")
    level_up_at = positive(tricks, "levelUpAt", "tricks")
    end_length = positive(tricks, "endLength", "tricks")
    levels = int(positive(tricks, "levels", "tricks"))
    with_levels = set(need(tricks, "withLevels", "tricks"))
    if safe_at >= length or level_up_at >= level_length:
        raise RiderError("tricks: events must lie inside their clips")
    indices = need(tricks, "indices", "tricks")
    for key in sorted(indices, key=int):
        n = int(key)
        where = f"tricks.indices.{key}"
        pose = check_pose(indices[key], where)
        name = f"Trick{n:02d}"
        safe = event(safe_at, "OnTrickSafe")
        go("Air", name, [cond("trickTrigger", "If"), cond("trickIndex", "Equals", n)], 0.05)
        if n not in with_levels:
            # Safe again as it ends: the air frames in between mark it unfinished, and a trick that has
            # played through must not crash the landing.
            clip_state(name, trick_clip(rig, length, pose, [safe, event(length, "OnTrickFinished"),
                                                            event(length, "OnTrickSafe")]), tag="Trick")
            go(name, "Air", duration=0.05, exit_time=1.0)
            continue
        # A trick with levels rises one level for each further clip the held stick asks for.
        clip_state(name, trick_clip(rig, length, pose, [safe]), tag="Trick")
        end = f"{name}End"
        previous = name
        for level in range(1, levels + 1):
            step = f"{name}Level{level}"
            clip_state(step, trick_clip(rig, level_length, [v * (1 + 0.1 * level) for v in pose],
                                        [event(level_up_at, "OnTrickLevelUp")]), tag="Trick")
            go(previous, step, [cond("trickTrigger", "If")], 0.05, exit_time=1.0)
            go(previous, end, duration=0.05, exit_time=1.0)
            previous = step
        go(previous, end, duration=0.05, exit_time=1.0)
        clip_state(end, held_clip(rig, end_length, False, [0, 10, 0, 0, 15],
                                  [event(end_length, "OnTrickFinished"), event(end_length, "OnTrickSafe")]),
                   tag="Trick")
        go(end, "Air", duration=0.05, exit_time=1.0)

    parameters = []
    for name, kind, default in PARAMETERS:
        p = {"name": name, "type": kind}
        if default is not None:
            p["default"] = default
        parameters.append(p)
    controller = {"format": 1, "parameters": parameters,
                  "layers": [{"name": "Base Layer", "weight": 1, "default": "Idle", "states": states,
                              "transitions": transitions}]}

    curves = {}
    for name, keys in need(desc, "curves", "description").items():
        if not isinstance(keys, list) or not keys or not all(isinstance(k, list) and len(k) == 4 for k in keys):
            raise RiderError(f"curves.{name}: keys must be [time, value, inTangent, outTangent] lists")
        curves[name] = {"format": 1, "keys": [[rounded(v) for v in k] for k in keys], "preWrap": "Clamp", "postWrap": "Clamp"}

    try:
        ragdoll = need(desc, "ragdoll", "description")
        sources, by_part = rider_ragdoll.check(ragdoll)
        ragdoll_prefab = rider_ragdoll.build_ragdoll(ragdoll, sources, by_part)
    except rider_ragdoll.RagdollError as e:
        raise RiderError(f"ragdoll: {e}")

    return {"prefabs/rider.prefab.json": build_prefab(rig, sources),
            "prefabs/ragdoll.prefab.json": ragdoll_prefab,
            CONTROLLER + ".controller.json": controller,
            **{f"{CLIP_DIR}/{name}.anim.json": clip for name, clip in clips.items()},
            **{f"{CURVE_DIR}/{name}.curve.json": c for name, c in curves.items()}}


def node(oid, name, children=(), components=(), position=(0, 0, 0)):
    return {"id": oid, "name": name, "layer": 9, "transform": {"position": [rounded(v) for v in position]},
            "components": list(components), "children": list(children)}


def shape(oid, name, position, scale, material):
    """A box drawn for the bike or the rider (the renderer's stand-in for their meshes)."""
    n = node(oid, name, position=position,
             components=[{"type": "MeshFilter", "fields": {"mesh": "assets/meshes/cube"}},
                         {"type": "MeshRenderer", "fields": {"materials": [material]}}])
    n["transform"]["scale"] = [rounded(v) for v in scale]
    return n


def offset_follower(rig, bone, bone_ids, target_id):
    f = rig.followers[bone]
    return {"type": "RiderOffsetFollower", "fields": {
        "poseMode": int(f.get("poseMode", 0)), "target": {"ref": target_id, "component": "Transform"},
        "bones": [{"ref": bone_ids[b], "component": "Transform"} for b in f["bones"]],
        "releaseInAir": bool(f.get("releaseInAir", False)), "dropWhenNotReady": bool(f.get("dropWhenNotReady", False))}}


def build_prefab(rig, sources):
    ids = iter(range(2, 1000))
    def chain(names, leaf_children):
        child = leaf_children
        for name in reversed(names):
            child = [node(next(ids), name, child)]
        return child
    spine_id = next(ids)
    head = node(next(ids), rig.animated[2], position=(0, 0.4, 0))
    spine = node(spine_id, rig.animated[1], [head], position=(0, 0.3, 0))
    arms = node(next(ids), rig.animated[3], position=(0, 0.5, 0.2))
    legs = node(next(ids), rig.animated[4], position=(0, -0.3, 0))
    bone_ids = {rig.animated[1]: spine["id"], rig.animated[3]: arms["id"], rig.animated[4]: legs["id"]}
    # The points the offset followers pull toward sit on the bike model, so the lean bones do not carry them.
    targets = {o: 94 + i for i, o in enumerate(rig.offsets)}
    hips_children = [spine, arms, legs]
    hips_children += [node(next(ids), o, components=[offset_follower(rig, o, bone_ids, targets[o])]) for o in rig.offsets]
    hips_children.append(shape(next(ids), "RiderShape", (0, 0.2, -0.1), (0.35, 0.8, 0.35), "assets/materials/rider"))
    # The ragdoll samples these; below the hips they follow the lean, the manual bones and the hips' animation.
    hips_children.append(rider_ragdoll.pose_sources(sources, 200))
    bones = chain(rig.code_bones + [rig.animated[0]], hips_children)
    rider = node(100, rig.names["rider"],
                 [node(next(ids), rig.names["airReference"], position=(0, 0.5, 0))] + bones,
                 [{"type": "Animator", "id": 101, "fields": {"runtimeAnimatorController": CONTROLLER,
                                                             "keepAnimatorControllerStateOnDisable": True}},
                  {"type": "TrickEventBridge", "id": 102}],
                 position=(0, 0.6, 0))
    points = [node(targets[o], rig.followers[o]["target"], position=rig.followers[o]["position"]) for o in rig.offsets]
    model = node(90, rig.names["bikeModel"],
                 [node(91, rig.wheel_x, position=(0, -0.2, 0.6)), node(92, rig.wheel_z, position=(0, -0.2, -0.6)), rider,
                  shape(93, "BikeShape", (0, 0, 0), (0.15, 0.6, 1.5), "assets/materials/bike")] + points,
                 [{"type": "MeshFilter"}, {"type": "MeshRenderer"}], position=(0, -0.1, 0))
    flip = node(80, rig.names["flipPivot"], [model])
    root = node(1, rig.names["spinPivot"], [flip])
    return {"format": 1, "root": root}


def pose_source_paths(desc):
    """The pose sources' paths below the spin pivot, in source order."""
    rig = Rig(desc)
    sources, _ = rider_ragdoll.check(need(desc, "ragdoll", "description"))
    return [rig.pose_root + "/" + p for p in rider_ragdoll.source_paths(sources)]


def render(doc):
    return json.dumps(doc, indent=1) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(root, "tools", "rider", "rider.json"))
    parser.add_argument("--out", default=os.path.join(root, "data"), help="the data folder")
    parser.add_argument("--check", action="store_true", help="compare with the written files instead of writing")
    parser.add_argument("--pose-paths", action="store_true",
                        help="print the pose sources' paths below the spin pivot in source order, and write nothing")
    args = parser.parse_args(argv)
    try:
        with open(args.source, encoding="utf-8") as f:
            desc = json.load(f)
        outputs = build(desc)
        if args.pose_paths:
            print("\n".join(pose_source_paths(desc)))
            return 0
    except OSError as e:
        print(f"make_rider: cannot read {args.source}: {e.strerror}", file=sys.stderr)
        return 2
    except json.JSONDecodeError as e:
        print(f"make_rider: {args.source}:{e.lineno}: not JSON: {e.msg}", file=sys.stderr)
        return 2
    except RiderError as e:
        print(f"make_rider: {args.source}: {e}", file=sys.stderr)
        return 2
    return generated.put_all("make_rider", args.out, outputs, render, args.source, args.check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
