#!/usr/bin/env python3
"""Writes the ambient creatures' data from the compact description tools/creatures.json.

Outputs (under data/): the seven creature prefabs and their variants under resources/creatures/, the
pooled hit effect, the creature animator controller with its clips, the flock-member controller with
its clips, the flock member prefab and the sounds both use.
"""
import argparse
import json
import os
import sys

import generated

IDLE_VARIANTS = ["idleVar0", "idleVar1", "idleVar2", "idleVar3"]


class DescriptionError(Exception):
    pass


def clip(length, loop, curves, events=()):
    return {"format": 1, "length": length, "loop": loop, "events": list(events), "curves": curves}


def bob(path, prop, values, length):
    """A curve through evenly spaced values over the clip's length (flat tangents)."""
    n = len(values) - 1
    keys = [[round(length * i / n, 4), v, 0, 0] for i, v in enumerate(values)]
    return {"path": path, "property": prop, "keys": keys}


def creature_clips():
    a = "assets/creatures/"
    clips = {
        "critter_idle": clip(1.0, True, [bob("Model", "localPosition.y", [0, 0.01, 0], 1.0)]),
        "critter_peck": clip(0.6, False, [bob("Model", "localEulerAngles.x", [0, 35, 0], 0.6)],
                             [{"time": 0.3, "function": "PlayRandomSound"}]),
        "critter_look": clip(0.8, False, [bob("Model", "localEulerAngles.y", [0, 40, -40, 0], 0.8)]),
        "critter_hop": clip(0.4, False, [bob("Model", "localPosition.y", [0, 0.06, 0], 0.4)]),
        "critter_preen": clip(1.2, False, [bob("Model", "localEulerAngles.z", [0, 20, -20, 0], 1.2)]),
        "critter_fidget": clip(0.7, False, [bob("Model", "localEulerAngles.y", [0, 15, 0], 0.7)],
                               [{"time": 0.7, "function": "ResetIdleVariant"}]),
        "critter_takeoff": clip(0.25, False, [bob("Model", "localPosition.y", [0, 0.04], 0.25)]),
        "critter_fly": clip(0.5, False, [bob("Model", "localEulerAngles.z", [0, 8, 0, -8, 0], 0.5)]),
        "critter_land": clip(0.3, False, [bob("Model", "localPosition.y", [0.04, 0], 0.3)],
                             [{"time": 0.3, "function": "ClearMoveFlags"}]),
        "critter_down": clip(0.5, True, [bob("Model", "localEulerAngles.z", [90, 90], 0.5)]),
    }
    controller = {
        "format": 1,
        "parameters": [
            {"name": "moving", "type": "Bool", "default": False},
            {"name": "landing", "type": "Bool", "default": False},
            {"name": "turn", "type": "Float", "default": 0},
            {"name": "hit", "type": "Trigger"},
            *[{"name": n, "type": "Trigger"} for n in IDLE_VARIANTS],
            {"name": "idleVarNum", "type": "Int", "default": 0},
            {"name": "idleBlend", "type": "Float", "default": 0.5},
        ],
        "layers": [{
            "name": "Base", "weight": 1, "default": "Idle",
            "states": [
                {"name": "Idle", "clip": a + "critter_idle", "speed": 1},
                {"name": "Peck", "clip": a + "critter_peck"},
                {"name": "Look", "clip": a + "critter_look"},
                {"name": "Hop", "clip": a + "critter_hop"},
                {"name": "Preen", "clip": a + "critter_preen"},
                {"name": "Fidget", "clip": a + "critter_fidget"},
                {"name": "TakeOff", "clip": a + "critter_takeoff"},
                {"name": "Fly", "clip": a + "critter_fly"},
                {"name": "Land", "clip": a + "critter_land"},
                {"name": "Down", "clip": a + "critter_down"},
            ],
            "transitions": [
                {"from": "Any", "to": "Down", "conditions": [{"param": "hit", "mode": "If"}], "duration": 0.05},
                {"from": "Idle", "to": "TakeOff", "conditions": [{"param": "moving", "mode": "If"}], "duration": 0.05},
                *[{"from": "Idle", "to": state, "conditions": [{"param": var, "mode": "If"}], "duration": 0.1}
                  for var, state in zip(IDLE_VARIANTS, ["Peck", "Look", "Hop", "Preen"])],
                {"from": "Idle", "to": "Fidget", "conditions": [{"param": "idleVarNum", "mode": "NotEqual", "value": 0}],
                 "duration": 0.1},
                *[{"from": state, "to": "Idle", "hasExitTime": True, "exitTime": 1.0, "duration": 0.1}
                  for state in ["Peck", "Look", "Hop", "Preen"]],
                {"from": "Fidget", "to": "Idle", "conditions": [{"param": "idleVarNum", "mode": "Equals", "value": 0}],
                 "duration": 0.1},
                {"from": "TakeOff", "to": "Fly", "hasExitTime": True, "exitTime": 1.0, "duration": 0.05},
                {"from": "Fly", "to": "Land", "conditions": [{"param": "landing", "mode": "If"}], "duration": 0.05},
                # Each wing beat passes through the take-off state again, so a trip started in the air
                # finds it within one beat.
                {"from": "Fly", "to": "TakeOff", "hasExitTime": True, "exitTime": 1.0, "duration": 0.0,
                 "conditions": [{"param": "moving", "mode": "If"}]},
                {"from": "Fly", "to": "Idle", "conditions": [{"param": "moving", "mode": "IfNot"},
                                                              {"param": "landing", "mode": "IfNot"}], "duration": 0.1},
                {"from": "Land", "to": "Idle", "conditions": [{"param": "landing", "mode": "IfNot"}], "duration": 0.1},
            ],
        }],
    }
    return clips, controller


def flock_clips():
    a = "assets/creatures/"
    clips = {
        "flock_idle1": clip(1.0, True, [bob("Model", "localPosition.y", [0, 0.01, 0], 1.0)]),
        "flock_idle2": clip(1.4, True, [bob("Model", "localEulerAngles.x", [0, 30, 0], 1.4)]),
        "flock_idle3": clip(0.9, True, [bob("Model", "localEulerAngles.y", [0, 30, -30, 0], 0.9)]),
        "flock_flight": clip(0.4, True, [bob("Model", "localEulerAngles.z", [0, 10, 0, -10, 0], 0.4)]),
    }
    controller = {
        "format": 1,
        "parameters": [],
        "layers": [{
            "name": "Base", "weight": 1, "default": "Idle1",
            "states": [
                {"name": "Idle1", "clip": a + "flock_idle1"},
                {"name": "Idle2", "clip": a + "flock_idle2"},
                {"name": "Idle3", "clip": a + "flock_idle3"},
                {"name": "Flight", "clip": a + "flock_flight"},
            ],
            "transitions": [],
        }],
    }
    return clips, controller


def sound(length):
    return {"format": 1, "length": length, "channels": 1, "frequency": 44100}


def creature_prefab(kind, size, scale):
    sx, sy, sz = [round(v * scale, 4) for v in size]
    return {
        "format": 1,
        "root": {
            "id": 1, "name": kind.capitalize(), "tag": "AmbientCharacter",
            "components": [
                {"type": "Animator", "id": 2, "fields": {"runtimeAnimatorController": "assets/creatures/critter",
                                                          "applyRootMotion": True}},
                {"type": "AudioSource", "id": 3, "fields": {"playOnAwake": False, "spatialBlend": 1}},
                {"type": "Rigidbody", "id": 4, "fields": {"mass": 1, "isKinematic": True, "useGravity": False}},
                {"type": "BoxCollider", "id": 5, "fields": {"isTrigger": True, "center": [0, round(sy / 2, 4), 0],
                                                             "size": [sx, sy, sz]}},
                {"type": "SphereCollider", "id": 6, "enabled": False,
                 "fields": {"isTrigger": False, "center": [0, round(sy / 2, 4), 0], "radius": round(min(sx, sz) / 2, 4)}},
                {"type": "AmbientCharacter", "id": 7, "fields": {
                    "IdleSound1": "assets/audio/critter_idle1", "IdleSound2": "assets/audio/critter_idle2",
                    "TakeOffSound1": "assets/audio/critter_takeoff1", "TakeOffSound2": "assets/audio/critter_takeoff2",
                    "TravelCollider": {"ref": 6}}},
            ],
            "children": [{"id": 10, "name": "Model", "components": [], "children": []}],
        },
    }


def hit_effect():
    return {
        "format": 1,
        "root": {
            "id": 1, "name": "HitEffect",
            "components": [{"type": "ParticleSystem", "id": 2, "fields": {
                "main": {"duration": 0.5, "loop": False, "startLifetime": 0.6, "startSpeed": 2, "startSize": 0.05,
                         "maxParticles": 30, "playOnAwake": True},
                "emission": {"enabled": True, "rateOverTime": 40}}}],
            "children": [],
        },
    }


def flock_member():
    return {
        "format": 1,
        "root": {
            "id": 1, "name": "FlockBird",
            "components": [{"type": "Animator", "id": 2, "fields": {"runtimeAnimatorController": "assets/creatures/flock_member"}}],
            "children": [{"id": 10, "name": "Model", "components": [], "children": []}],
        },
    }


def build(desc):
    if not isinstance(desc, dict) or desc.get("format") != 1:
        raise DescriptionError("'format' must be 1")
    types = desc.get("types")
    if not isinstance(types, list) or len(types) != 7:
        raise DescriptionError("'types' must list the seven creature types")
    files = {}
    for i, t in enumerate(types):
        where = f"type {i + 1}"
        name, kind, size = t.get("name"), t.get("kind"), t.get("size")
        if name != f"critter{i + 1}":
            raise DescriptionError(f"{where}: 'name' must be critter{i + 1}")
        if not isinstance(kind, str) or not kind.isalpha():
            raise DescriptionError(f"{where}: 'kind' must be a word")
        if not (isinstance(size, list) and len(size) == 3 and all(isinstance(v, (int, float)) and v > 0 for v in size)):
            raise DescriptionError(f"{where}: 'size' must be three positive numbers")
        scale = t.get("variantScale", 1.0)
        files[f"resources/creatures/{name}.prefab.json"] = creature_prefab(kind, size, 1.0)
        files[f"resources/creatures/{name}_v.prefab.json"] = creature_prefab(kind, size, scale)
    files["resources/creatures/hit_effect.prefab.json"] = hit_effect()
    files["prefabs/flock_bird.prefab.json"] = flock_member()
    clips, controller = creature_clips()
    for n, c in clips.items():
        files[f"assets/creatures/{n}.anim.json"] = c
    files["assets/creatures/critter.controller.json"] = controller
    clips, controller = flock_clips()
    for n, c in clips.items():
        files[f"assets/creatures/{n}.anim.json"] = c
    files["assets/creatures/flock_member.controller.json"] = controller
    sounds = desc.get("sounds", {})
    for role, prefix in (("idle", "critter_idle"), ("takeOff", "critter_takeoff"), ("flee", "flock_flee")):
        lengths = sounds.get(role)
        if not isinstance(lengths, list) or not lengths:
            raise DescriptionError(f"sounds: '{role}' must list clip lengths")
        for k, length in enumerate(lengths):
            files[f"assets/audio/{prefix}{k + 1}.clip.json"] = sound(length)
    return files


def render(doc):
    return json.dumps(doc, indent=2) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", default=os.path.join(root, "tools", "creatures.json"))
    parser.add_argument("--data", default=os.path.join(root, "data"), help="the data folder")
    parser.add_argument("--check", action="store_true", help="compare with the written files instead of writing")
    args = parser.parse_args(argv)
    try:
        with open(args.description, encoding="utf-8") as f:
            files = build(json.load(f))
    except OSError as e:
        print(f"make_creatures: cannot read {args.description}: {e.strerror}", file=sys.stderr)
        return 2
    except json.JSONDecodeError as e:
        print(f"make_creatures: {args.description}:{e.lineno}: not JSON: {e.msg}", file=sys.stderr)
        return 2
    except DescriptionError as e:
        print(f"make_creatures: {args.description}: {e}", file=sys.stderr)
        return 2
    return generated.put_all("make_creatures", args.data, files, render, args.description, args.check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
