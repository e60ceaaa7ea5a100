#!/usr/bin/env python3
"""Writes data/scenes/<key>.scene.json from the compact level description tools/levels/<key>.json.

The track runs along +z from the start; each segment continues where the previous one ended:
  {"flat": L}                      level track of horizontal length L
  {"ramp": L, "angle": A}          track rising (A > 0) or falling (A < 0) by A degrees over L
  {"gap": L, "drop": D}            no track over L; the next segment starts D lower (D may be negative)

Trick pieces ("tricks", optional) sit on track segments, named by their 1-based number in "track":
  "manuals": [{"on": N}]           marks a flat segment as a stretch for manuals
  "zones": [{"on": N, "name": S,   a trick zone at the top end of ramp N; its reference take-off is
             "reference": {...}}]  {"start": [0, y, z], "velocity": [0, vy, vz]} or {"record": true}
  "surfaces": [{"on": N, ...}]     a trick surface at the top end of ramp N, with "launchYaw",
                                   "launchTurnTime", "mirrorPose", "zoneName" and the same "reference"
Challenge pieces, placed by their distance z along the track (height taken from the track there):
  "pickups": [{"group": G, "kind": "marker"|"item", "at": [z, ...], "x": X, "up": U, "y": Y}]
                                   a pick-up group object named G (the challenge's [G]) with one pick-up per z,
                                   U above the track (default 1), or at height Y where given (over gaps)
  "pads": [{"at": z, "x": X}]      contact pads (layer 16) lying on the track

World pieces, placed by distance "at" along the track and sideways offset "x":
  "flocks":    [{"at": Z, "x": X, "members": N, "flying": true}]   birds (or ground animals) that flee once
                                   when the bike passes; a run reset puts them back
  "creatures": {"camera": [x, y, z], "poolSize": N, "minActive": N, "range": R,
                "spots": [{"point": [x, y, z]} | {"area": [x, y, z], "size": [w, h, d]}], "fleeAt": Z}
  "props":     [{"kind": "sign" | "gate" | "pickup" | "fade" | "stack", "at": Z, "x": X}]
  "dressing":  [{"at": Z, "x": X}]  optional decorations: all shown while a flock challenge is open,
                                   else an even half
  "scenery":   [{"kind": "spinner" | "wobble" | "sway" | "bob", "at": Z, "x": X, "y": Y}]
  "photo":     {"at": Z, "x": X}   a photo spot: passing its trigger poses the rider on a photo set that a
                                   photo camera beside the track renders into the 3840 x 2160 photo

The tutorial levels carry "tutorial" (the tip canvas tools/ui/tutorial.json with its lesson):
  {"level": 1 | 2,                 first or second tutorial level
   "stop": {"at": Z, "y": Y},      the stop point that opens the steering and trick lessons (first level)
   "slow": {"at": Z, "y": Y},      the slow-motion point that opens the hold lesson
   "cameras": [[x, y, z], [x, y, z]], "marker": {"at": Z, "x": X}}
                                   the two tip cameras (looking at the bike) and the start marker
  The stop and slow-motion points belong to the tutorial's guide object, which later visits remove.

Every box is drawn (a cube scaled to the box under it) and receives the blob shadows. An optional
"render" object adds the look of the level:
  "water": true                    a reflecting water plane at the fall height
  "scatter": N                     N tufts beside the track, drawn instanced (N + 1 instances)
  "light": [x, y, z]               euler angles of the sun (default [50, -30, 0])
The look and the dressing from shared presets and definitions (tools/scene_presets.py, tools/scatter.py):
  "fog": NAME                      a fog preset: the Environment object's FogSettings and a FogPreset
                                   object (EnvironmentPreset) that hands it the preset at start
  "scatterObjects": {"definition": "scatter/world1", "from": Z0, "to": Z1, "width": W, "seed": N,
                     "palette": NAME}
                                   objects of a scatter definition painted on the terrain beside the
                                   track (|x| up to W, the track kept clear), under a ScatterBrush; a
                                   palette preset recolours the kinds that carry a PaletteTint

World presets (tools/levels/worlds.json, the world named by the first digit of the level key) give
every level of a world its look and feel; a level's own keys win over its world's:
  "materials": {"track": M, "terrain": M}   the materials of the track boxes and the ground
  "sun": {"euler": [x, y, z], "intensity": I, "color": [r, g, b, a]}
  "ambient": [r, g, b, a]          the shader globals' first colour (sky and fog tint)
  "water": true | false, "scatter": N, "palette": [[r, g, b, a], ...]   water, tufts and their colours
  "fallHeight": H | "fallDepth": D  the height below which a fall ends the run, or its depth below the
                                   track's lowest point; "bike": {...} the bike settings
  "flocks": {"flying": B, "members": N}   defaults for the level's flocks (herds on the ground)
  "walls": {"x": X, "height": H, "material": M}   terrain walls along both sides of the track
  "trackWidth": W                  the width of the track (default 6)
  "floaters": {"every": D, "x": X}  crates floating on the water beside the track, one each D metres

Tier scripts: "tiers": {"1": [step, ...], "2": [...], "3": [...]} writes data/scripts/<key>-tier<n>.jsonl,
the touches that play that tier's challenges (frames at 60 a second):
  {"tap": F}                       a tap of the right stick (starts the run)
  {"swipe": "right"|"left"|"up"|"down", "at": F, "times": N}   N swipes of the right stick, 3 frames apart
                                   (three swipes turn one spin or flip)
  {"trick": NAME, "at": F, "hold": N}   the left stick pushed toward the trick's sector for N frames
                                   (tailwhip, can can, superman, tabletop, barspin, turndown, toboggan,
                                   hands free)
  {"manual": "back"|"nose", "from": F, "to": G}   both sticks held down (or up) from F to G
  {"hold": "left"|"right", "from": F, "to": G}    one stick held still
  {"end": F}                       the level menu ends the run at F, closes an unlock card and quits
"""
import argparse
import json
import math
import os
import sys

import generated
import scatter
import scene_presets

TRACK_LAYER = 11
TERRAIN_LAYER = 12
PROPS_LAYER = 10
TRACK_WIDTH = 6.0
TRACK_THICKNESS = 1.0
RIDE_HEIGHT = 0.5
BIKE_ID = 100
BASE_ID = 200
MENU_ID = 300
HUD_ID = 400
CONTACT_LAYER = 16
FLOCK_LAYER = 22
PICKUP_ID = 3000
PAD_ID = 5000
VISUAL_ID = 10000  # plus the id of the track box it draws
RENDER_ID = 20000
TUFT_ID = 30000  # up to 20000 tufts
TRICK_PIECE_ID = 8000
PHOTO_ID = 9000
PHOTO_LAYER = 23  # the posed model of a photo spot, seen by the photo camera only
BIKE_LAYER = 9
WORLD_ID = 60000  # flocks, creatures, props, dressing and scenery, numbered in turn
LOOK_ID = 90000  # fog preset, scatter brush and its placed objects
SCATTER_CLEARANCE = 2.0  # kept free beside the track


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


SHADOW_RECEIVERS_LAYER = 21
WATER_LAYER = 4


def visual(object_id, size, material, receiver=True):
    """A drawn cube of the given size under a box (a child, so the collider keeps its own size)."""
    components = [{"type": "MeshFilter", "fields": {"mesh": "assets/meshes/cube"}},
                  {"type": "MeshRenderer", "fields": {"materials": [f"assets/materials/{material}"]}}]
    if receiver:
        components.append({"type": "ShadowReceiver"})
    return {"id": object_id, "name": "Visual", "transform": {"scale": vec(*size)}, "components": components,
            "children": []}


def track_box(object_id, name, z0, h0, length, angle, material="track"):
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
        "children": [visual(VISUAL_ID + object_id, (TRACK_WIDTH, TRACK_THICKNESS, slope_length), material)],
    }


def build_track(segments, profile=None, placed=None, material="track"):
    objects, z, h, next_id = [], 0.0, 0.0, 1000
    ramps = gaps = flats = 0
    profile = [] if profile is None else profile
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
        objects.append(track_box(next_id, name, z, h, length, angle, material))
        if profile is not None:
            profile.append((z, h, length, math.tan(math.radians(angle))))
        if placed is not None:
            placed[i + 1] = {"kind": kind, "name": name, "z0": z, "h0": h, "length": length, "angle": angle,
                             "box": objects[-1]}
        next_id += 1
        z += length
        h += math.tan(math.radians(angle)) * length
    return objects, z, h


ZONE_DEPTH = 3.0


def trick_reference(piece, where):
    ref = piece.get("reference")
    if not isinstance(ref, dict):
        raise LevelError(f"{where}: needs a 'reference' ({{'start', 'velocity'}} or {{'record': true}})")
    if ref.get("record") is True:
        return {"recordNextJump": True}
    fields = {}
    for key, field in (("start", "referenceStart"), ("velocity", "referenceVelocity")):
        v = ref.get(key)
        if not isinstance(v, list) or len(v) != 3 or not all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v):
            raise LevelError(f"{where}: reference '{key}' must be three numbers")
        fields[field] = vec(*v)
    if "tolerance" in piece:
        fields["tolerance"] = number(piece, "tolerance", where)
    return fields


def trick_volume(object_id, name, seg, component, fields):
    """A trigger over the top end of a ramp, its origin at the lip, with the segment markers on its x axis."""
    lip_z = seg["z0"] + seg["length"]
    lip_h = seg["h0"] + math.tan(math.radians(seg["angle"])) * seg["length"]
    half = TRACK_WIDTH / 2.0 - 0.5
    return {
        "id": object_id, "name": name, "static": True,
        "transform": {"position": vec(0, lip_h, lip_z)},
        "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "center": vec(0, 1.0, -ZONE_DEPTH / 2.0),
                                                "size": vec(TRACK_WIDTH, 3.0, ZONE_DEPTH)}},
            {"type": component, "fields": fields},
        ],
        "children": [
            {"id": object_id + 1, "name": "Start", "transform": {"position": vec(-half, 0, 0)}, "components": [], "children": []},
            {"id": object_id + 2, "name": "End", "transform": {"position": vec(half, 0, 0)}, "components": [], "children": []},
        ],
    }


def build_trick_pieces(desc, placed):
    tricks = desc.get("tricks")
    if tricks is None:
        return []
    if not isinstance(tricks, dict):
        raise LevelError("'tricks' must be an object")
    objects, next_id = [], TRICK_PIECE_ID

    def segment(piece, where, kind):
        if not isinstance(piece, dict):
            raise LevelError(f"{where}: must be an object")
        n = piece.get("on")
        if isinstance(n, bool) or not isinstance(n, int) or n not in placed:
            raise LevelError(f"{where}: 'on' must name a track segment with ground (1-based)")
        seg = placed[n]
        if kind == "ramp" and not (seg["kind"] == "ramp" and seg["angle"] > 0):
            raise LevelError(f"{where}: segment {n} is not a rising ramp")
        if kind == "flat" and seg["kind"] != "flat":
            raise LevelError(f"{where}: segment {n} is not flat")
        return seg

    for i, piece in enumerate(tricks.get("manuals", [])):
        seg = segment(piece, f"manual stretch {i + 1}", "flat")
        seg["box"]["name"] = f"ManualStretch{i + 1}"
    for i, piece in enumerate(tricks.get("zones", [])):
        where = f"trick zone {i + 1}"
        seg = segment(piece, where, "ramp")
        name = piece.get("name")
        if not isinstance(name, str) or not name:
            raise LevelError(f"{where}: 'name' must be the zone's trick name")
        fields = {"zoneName": name}
        fields.update(trick_reference(piece, where))
        objects.append(trick_volume(next_id, f"TrickZone{i + 1}", seg, "TrickZone", fields))
        next_id += 10
    for i, piece in enumerate(tricks.get("surfaces", [])):
        where = f"trick surface {i + 1}"
        seg = segment(piece, where, "ramp")
        fields = {"launchYaw": number(piece, "launchYaw", where, 0.0),
                  "launchTurnTime": number(piece, "launchTurnTime", where, 0.5),
                  "mirrorPose": bool(piece.get("mirrorPose", False))}
        if "zoneName" in piece:
            fields["zoneName"] = str(piece["zoneName"])
        fields.update(trick_reference(piece, where))
        objects.append(trick_volume(next_id, f"TrickSurface{i + 1}", seg, "TrickSurface", fields))
        next_id += 10
    return objects


def track_height(profile, z, where):
    for z0, h0, length, slope in profile:
        if z0 <= z <= z0 + length:
            return h0 + slope * (z - z0)
    raise LevelError(f"{where}: z {z} is not over the track")


def positions(piece, where):
    at = piece.get("at")
    if isinstance(at, (int, float)) and not isinstance(at, bool):
        at = [at]
    if not isinstance(at, list) or not at:
        raise LevelError(f"{where}: 'at' must be a distance or a non-empty list of distances")
    for z in at:
        if isinstance(z, bool) or not isinstance(z, (int, float)):
            raise LevelError(f"{where}: 'at' must hold numbers")
    return [float(z) for z in at]


def named(piece, key, where):
    value = piece.get(key)
    if not isinstance(value, str) or not value or not all(c.isalnum() or c in "_-" for c in value):
        raise LevelError(f"{where}: '{key}' must be a name of letters, digits, '_' or '-'")
    return value


def pickup_groups(desc, profile):
    groups = desc.get("pickups", [])
    if not isinstance(groups, list):
        raise LevelError("'pickups' must be a list")
    objects, seen, next_id = [], set(), PICKUP_ID
    for i, group in enumerate(groups):
        where = f"pick-up group {i + 1}"
        if not isinstance(group, dict):
            raise LevelError(f"{where}: must be an object")
        name = named(group, "group", where)
        if name in seen:
            raise LevelError(f"{where}: group '{name}' given twice")
        seen.add(name)
        kind = group.get("kind", "marker")
        if kind not in ("marker", "item"):
            raise LevelError(f"{where}: 'kind' must be 'marker' or 'item'")
        x = number(group, "x", where, 0.0)
        up = number(group, "up", where, 1.0)
        group_id = next_id
        next_id += 1
        children = []
        height = group.get("y")
        for n, z in enumerate(positions(group, where)):
            h = float(height) - up if isinstance(height, (int, float)) and not isinstance(height, bool) else track_height(profile, z, where)
            base = next_id
            next_id += 10
            model = {"id": base + 3, "name": "Model", "components": [
                {"type": "MeshFilter", "id": base + 4}, {"type": "MeshRenderer", "id": base + 5}], "children": []}
            if kind == "marker":
                component = {"type": "ChallengeCollectible", "id": base + 2, "fields": {
                    "model": {"ref": base + 3}, "particles": {"ref": base + 6}, "sound": {"ref": base + 7}}}
                size = vec(1.2, 2.0, 1.2)
            else:
                component = {"type": "ChallengeItem", "id": base + 2, "fields": {
                    "model": {"ref": base + 3}, "animateAway": True}}
                size = vec(1.0, 1.6, 1.0)
            effects = [{"type": "ParticleSystem", "id": base + 6},
                       {"type": "AudioSource", "id": base + 7, "fields": {"clip": "assets/audio/pickup", "playOnAwake": False}}]
            children.append({
                "id": base, "name": f"{name}{n + 1}",
                "transform": {"position": vec(x, h + up, z)},
                "components": [],
                "children": [{
                    "id": base + 1, "name": "Pickup", "static": True,
                    "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": size}}, component] + effects,
                    "children": [model],
                }],
            })
        objects.append({"id": group_id, "name": name, "components": [], "children": children})
    return objects


def contact_pads(desc, profile):
    pads = desc.get("pads", [])
    if not isinstance(pads, list):
        raise LevelError("'pads' must be a list")
    objects = []
    for i, pad in enumerate(pads):
        where = f"contact pad {i + 1}"
        if not isinstance(pad, dict):
            raise LevelError(f"{where}: must be an object")
        for z in positions(pad, where):
            h = track_height(profile, z, where)
            objects.append({
                "id": PAD_ID + len(objects), "name": f"ContactPad{len(objects) + 1}", "layer": CONTACT_LAYER, "static": True,
                "transform": {"position": vec(number(pad, "x", where, 0.0), h + 0.05, z)},
                "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(2.0, 0.1, 2.0)}}],
                "children": [],
            })
    return objects


def bike_entry(desc):
    bike = desc.get("bike", {})
    height = number(bike, "height", "bike", RIDE_HEIGHT + 0.05)
    if height <= RIDE_HEIGHT:
        raise LevelError("bike: 'height' must be above the ride height of 0.5")
    physics = {k: bike[k] for k in ("pushSpeed", "drag") if k in bike}
    state = {"ref": BIKE_ID, "component": "BikeState"}
    detector = {"ref": BIKE_ID, "component": "CrashDetector"}
    tricks = {"ref": BIKE_ID, "component": "TrickController"}
    rotation = {"ref": BIKE_ID, "component": "AirTrickRotation"}
    scorer = {"ref": BIKE_ID, "component": "ComboScorer"}
    rider = {"ref": BIKE_ID, "component": "RiderAnimationController"}
    # The crash rules decide first; the rotation settles before the combo is banked.
    overrides = [{
        "path": "BikeBody", "component": "BikePhysics",
        "events": {
            "onTakeOff": [
                {"target": state, "method": "SetAirborne", "arg": True},
                {"target": tricks, "method": "OnTakeOff"},
                {"target": rotation, "method": "OnTakeOff"},
                {"target": rider, "method": "ResetAirPose"},
            ],
            "onLand": [
                {"target": detector, "method": "CheckAngles"},
                {"target": detector, "method": "CheckLandingRays", "arg": True},
                {"target": state, "method": "SetAirborne", "arg": False},
                {"target": rotation, "method": "OnLand"},
                {"target": tricks, "method": "OnLanding"},
                {"target": scorer, "method": "Land"},
                {"target": rider, "method": "PlayLanding"},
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


def menu_ref(path, component):
    return {"ref": MENU_ID, "path": path, "component": component} if path else {"ref": MENU_ID, "component": component}


def hud_ref(path, component):
    return {"ref": HUD_ID, "path": path, "component": component} if path else {"ref": HUD_ID, "component": component}


def base_entry():
    player_input = {"ref": BASE_ID, "path": "LevelManager", "component": "PlayerInput"}
    info = menu_ref("Info", "LevelInfoPanel")
    sounds = menu_ref("Sounds", "UISounds")
    text = "TextMeshProUGUI"
    return {
        "id": BASE_ID,
        "prefab": "prefabs/level_base",
        "name": "LevelBase",
        "overrides": [
            # The HUD's texts and controls (tools/ui/hud.json), its menus and overlays (tools/ui/level_menu.json).
            {"path": "LevelManager", "component": "HudController", "fields": {
                "LevelMenu": {"ref": BASE_ID, "path": "LevelMenu", "component": "LevelMenuController"},
                "TrickPopup": hud_ref("", "TrickPopup"),
                "ButtonsSlide": hud_ref("Buttons", "UISlideIn"),
                "HudButton1": hud_ref("Buttons/Pause", "Button"),
                "HudButton2": hud_ref("Buttons/Menu", "Button"),
                "HudButton3": hud_ref("Buttons/Restart", "Button"),
                "PauseMenu": menu_ref("Pause", "PauseMenu"),
                "PauseBackdrop": menu_ref("Backdrop/Dim", "Image"),
                "HintPanel": hud_ref("", "LevelHintPanel"),
                "LevelLabel": hud_ref("LevelLabel", text),
                "ScoreText": hud_ref("Score", text),
                "ComboText": hud_ref("Combo", text),
                "DistanceText": hud_ref("DistanceLabel/Distance", text),
                "TotalDistanceText": hud_ref("TotalDistance", text),
                "DistanceSlide": hud_ref("DistanceLabel", "UISlideIn"),
                "DistanceBlink": hud_ref("DistanceLabel/Distance", "BlinkingText"),
                "TrickText": hud_ref("TrickText", text),
                "MessageText": hud_ref("Message", text),
                "ChallengeIcon": hud_ref("ChallengeIcon", "Image"),
                "ChallengeIconOnce": hud_ref("ChallengeIconOnce", "Image"),
                "Sounds": sounds}},
            {"path": "LevelManager", "component": "ChallengeManager", "fields": {
                "levelInfoPanel": info, "uiSounds": sounds}},
            {"path": "LevelMenu", "component": "LevelMenuController", "fields": {
                "MenuCanvas": menu_ref("", "Canvas"),
                "MenuCanvasGroup": menu_ref("", "CanvasGroup"),
                "Screens": menu_ref("", "ScreenGroup"),
                "InfoPanel": info,
                "ViewsCanvas": menu_ref("Views", "Canvas"),
                "CardCanvas": menu_ref("Card", "Canvas"),
                "PhotoCanvas": menu_ref("Photo", "Canvas"),
                "Backdrop": menu_ref("Blur", "BlurSlidePanel"),
                "UnlockCard": menu_ref("Card", "MessageCardAnimated"),
                "PhotoBadge": menu_ref("PhotoBadge", "PanelTween"),
                "NextButtonA": menu_ref("NextPanel/Next", "Button"),
                "NextButtonB": menu_ref("MenuButtons/Next", "Button"),
                "NextLevelPulse": menu_ref("NextPanel/Pulse", "PulseHint"),
                "LastLevelPulse": menu_ref("NextPanel/LastPulse", "PulseHint"),
                "PhotoSlide": menu_ref("Photo", "UISlideTween"),
                "MenuViewCanvas": menu_ref("MenuView", "Canvas"),
                "Sounds": sounds}},
            # The camera rig rides on the bike's follow object.
            {"path": "CameraRig", "component": "CameraYawFollow", "fields": {
                "Target": {"ref": BIKE_ID, "path": "BikeBody/BikeFollow", "component": "Transform"}}},
            {"path": "StickCanvas/StickLeft", "component": "TouchJoystick", "events": {
                "onPress": [{"target": player_input, "method": "OnLeftStickPress", "dynamic": True}]}},
            {"path": "StickCanvas/StickRight", "component": "TouchJoystick", "events": {
                "onPress": [{"target": player_input, "method": "OnRightStickPress", "dynamic": True}],
                "onStick": [{"target": player_input, "method": "OnSwipe", "dynamic": True}]}},
        ],
    }


def clicks(path, *calls):
    return {"path": path, "component": "Button", "events": {"onClick": [dict(c) for c in calls]}}


def hud_entry():
    """The heads-up display (tools/ui/hud.json); its buttons call the HUD's run flow."""
    hud = {"ref": BASE_ID, "path": "LevelManager", "component": "HudController"}
    return {
        "id": HUD_ID,
        "prefab": "prefabs/hud",
        "name": "HudCanvas",
        "overrides": [
            clicks("Buttons/Pause", {"target": hud, "method": "PauseFromButton"}),
            clicks("Buttons/Menu", {"target": hud, "method": "OpenMenu"}),
            clicks("Buttons/Restart", {"target": hud, "method": "RestartOnce"}),
        ],
    }


def menu_entry():
    """The level-menu canvas (tools/ui/level_menu.json), wired to the HUD and the challenge tracking
    of the level base; named apart from the base's own LevelMenu object."""
    hud = {"ref": BASE_ID, "path": "LevelManager", "component": "HudController"}
    menu = {"ref": BASE_ID, "path": "LevelMenu", "component": "LevelMenuController"}
    card = {"ref": MENU_ID, "path": "Card", "component": "MessageCardAnimated"}
    challenges = {"ref": BASE_ID, "path": "LevelManager", "component": "ChallengeManager"}
    return {
        "id": MENU_ID,
        "prefab": "prefabs/level_menu",
        "name": "LevelMenuCanvas",
        "overrides": [
            {"path": "Info", "component": "LevelInfoPanel", "events": {
                "onScoreCounted": [{"target": challenges, "method": "ShowRunResult"}]}},
            {"path": "Pause", "component": "FocusPause", "fields": {"hud": hud}},
            clicks("Pause/Resume", {"target": hud, "method": "OnFocusRegained"}),
            clicks("LevelTitle/Play", {"target": hud, "method": "Play"}),
            clicks("PauseTitle/Resume", {"target": hud, "method": "Resume"},
                   {"target": hud, "method": "SetGameState", "arg": 2}),
            clicks("MenuButtons/Close", {"target": menu, "method": "HideLevelMenu"},
                   {"target": hud, "method": "ShowHud"}, {"target": hud, "method": "SetGameState", "arg": 2}),
            clicks("MenuButtons/Next", {"target": hud, "method": "NextLevel"}),
            clicks("Buttons/Retry", {"target": hud, "method": "RestartFromMenu"}),
            clicks("Buttons/Home", {"target": hud, "method": "GoHome"}),
            clicks("NextPanel/Next", {"target": hud, "method": "NextLevel"}),
            clicks("Views/Continue", {"target": menu, "method": "EndRun"}),
            clicks("PhotoBadge/Open", {"target": menu, "method": "ShowPhotoPanel"}),
            clicks("Photo/Share", {"target": menu, "method": "SharePhoto"}),
            clicks("Photo/Close", {"target": menu, "method": "HidePhotoPanel"}),
            clicks("Card/Controls/Next/Button", {"target": card, "method": "ShowSecondPage"}),
            clicks("Card/Controls/Close/Button", {"target": card, "method": "Close"}),
        ],
    }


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


def flock_entries(flocks, profile, ids, defaults=None):
    out = []
    defaults = defaults or {}
    for i, f in enumerate(flocks):
        where = f"flock {i + 1}"
        if not isinstance(f, dict):
            raise LevelError(f"{where}: must be an object")
        at = number(f, "at", where)
        x = number(f, "x", where, 0.0)
        count = int(number(f, "members", where, float(defaults.get("members", 5))))
        if count < 1:
            raise LevelError(f"{where}: 'members' must be at least 1")
        flying = f.get("flying", defaults.get("flying", True))
        if not isinstance(flying, bool):
            raise LevelError(f"{where}: 'flying' must be true or false")
        h = track_height(profile, at, where)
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


def creature_entries(desc, profile, ids):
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
            "transform": {"position": vec(0, track_height(profile, flee_at, where) + 1.5, flee_at)},
            "components": [trigger_box((TRACK_WIDTH, 4, 2)), {"type": "LayerMaskTrigger", "fields": {
                "Mask": ["RiderIgnoreA"], "OccupiedValue": True, "ReportVacated": False,
                "OnChanged": [{"target": {"ref": spawner_id, "component": "AmbientSpawner"}, "method": "FleeAll"}]}}],
            "children": [],
        })
    return out


PROP_KINDS = ("sign", "gate", "pickup", "fade", "stack")
PROP_SOUND = {"playOnAwake": False, "clip": "assets/audio/prop_swing"}


def prop_entry(p, i, profile, ids):
    where = f"prop {i + 1}"
    kind = p.get("kind")
    if kind not in PROP_KINDS:
        raise LevelError(f"{where}: 'kind' must be one of {', '.join(PROP_KINDS)}")
    at = number(p, "at", where)
    x = number(p, "x", where, 0.0)
    pos = vec(x, track_height(profile, at, where), at)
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


def world_entries(desc, profile, world=None):
    ids = Ids(WORLD_ID)
    out = []
    flocks = desc.get("flocks", [])
    if not isinstance(flocks, list):
        raise LevelError("'flocks' must be a list")
    out.extend(flock_entries(flocks, profile, ids, (world or {}).get("flocks")))
    if "creatures" in desc:
        if not isinstance(desc["creatures"], dict):
            raise LevelError("'creatures' must be an object")
        out.extend(creature_entries(desc["creatures"], profile, ids))
    props = desc.get("props", [])
    if not isinstance(props, list):
        raise LevelError("'props' must be a list")
    out.extend(prop_entry(p, i, profile, ids) for i, p in enumerate(props))
    dressing = desc.get("dressing", [])
    if not isinstance(dressing, list):
        raise LevelError("'dressing' must be a list")
    if dressing or flocks:
        children = []
        for i, d in enumerate(dressing):
            where = f"dressing {i + 1}"
            if not isinstance(d, dict):
                raise LevelError(f"{where}: must be an object")
            at = number(d, "at", where)
            x = number(d, "x", where, 5.0)
            children.append({"id": ids.take(), "name": f"Decoration{i + 1}", "static": True,
                             "transform": {"position": vec(x, track_height(profile, at, where), at)},
                             "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}], "children": []})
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


TUTORIAL_ID = 70000


def tutorial_entries(desc, profile):
    tut = desc.get("tutorial")
    if tut is None:
        return []
    where = "tutorial"
    if not isinstance(tut, dict):
        raise LevelError("'tutorial' must be an object")
    level = tut.get("level")
    if level not in (1, 2):
        raise LevelError(f"{where}: 'level' must be 1 or 2")
    ids = Ids(TUTORIAL_ID + 100)
    manager = {"ref": BASE_ID, "path": "LevelManager"}
    tutorial = {"ref": TUTORIAL_ID, "component": "TutorialController"}
    guide_id = ids.take()
    points = []
    for key, component in (("stop", "TutorialFinishTrigger"), ("slow", "TutorialFailTrigger")):
        if key not in tut:
            continue
        w = f"{where}: {key}"
        spot = tut[key]
        if not isinstance(spot, dict):
            raise LevelError(f"{w}: must be an object")
        points.append({
            "id": ids.take(), "name": "StopPoint" if key == "stop" else "SlowMotionPoint",
            "transform": {"position": vec(0, number(spot, "y", w), number(spot, "at", w))},
            "components": [trigger_box((TRACK_WIDTH, 8, 1)), {"type": component, "fields": {"Tutorial": tutorial}}],
            "children": []})
    cameras = tut.get("cameras")
    if not (isinstance(cameras, list) and len(cameras) == 2):
        raise LevelError(f"{where}: 'cameras' must list the two tip cameras")
    camera_ids = []
    objects = []
    for i, c in enumerate(cameras):
        cam = {"cameras": c}
        camera_ids.append(ids.take())
        objects.append({
            "id": camera_ids[-1], "name": f"TipCamera{'AB'[i]}",
            "transform": {"position": point({"p": cam["cameras"]}, "p", f"{where}: camera {i + 1}")},
            "components": [{"type": "CinemachineVirtualCamera", "fields": {"Priority": 0, "m_Lens": {"FieldOfView": 50}}},
                           {"type": "CinemachineComposer", "fields": {"m_ScreenX": 0.5, "m_ScreenY": 0.5}},
                           {"type": "VirtualCameraTargets", "fields": {"LookAtName": "BikeFollow", "FollowName": "BikeFollow"}}],
            "children": []})
    guide = {"id": guide_id, "name": "TutorialGuide", "components": [], "children": points}
    marker = None
    if "marker" in tut:
        m = tut["marker"]
        w = f"{where}: marker"
        at = number(m, "at", w)
        marker_id = ids.take()
        position = (number(m, "x", w, 3.0), track_height(profile, at, w) + 1.0, at)
        marker = {"id": marker_id, "name": "StartMarker", "transform": {"position": vec(*position)},
                  "components": [], "children": [visual(marker_id + 5000, (0.4, 2.0, 0.4), "obstacle", False)]}
    if level == 2 and marker:
        # A returning player's start switches the marker off, and the second level's lesson with it.
        guide["transform"] = {"position": vec(*(-c for c in position))}
        marker["children"].append(guide)
    else:
        objects.append(guide)
    if marker:
        objects.append(marker)
    objects.insert(0, {
        "id": TUTORIAL_ID,
        "prefab": "prefabs/tutorial",
        "name": "Tutorial",
        "overrides": [
            {"component": "TutorialController", "fields": {
                "IsFirstLevel": level == 1, "IsSecondLevel": level == 2,
                "HudPartA": {"ref": BASE_ID, "path": "StickCanvas", "component": "Canvas"},
                "HudPartB": {"ref": HUD_ID, "component": "Canvas"},
                "Hud": dict(manager, component="HudController"),
                "Input": dict(manager, component="PlayerInput"),
                "TipCameraA": {"ref": camera_ids[0], "component": "CinemachineVirtualCamera"},
                "TipCameraB": {"ref": camera_ids[1], "component": "CinemachineVirtualCamera"},
                "GuideObject": {"ref": guide_id}}},
            {"path": "HoldTips/Gauge", "component": "TutorialHoldGauge", "fields": {
                "Input": dict(manager, component="PlayerInput")}},
        ],
    })
    return objects


def numbers(value, count, where):
    if not (isinstance(value, list) and len(value) == count
            and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)):
        raise LevelError(f"{where} must be {count} numbers")
    return vec(*value)


DEFAULT_PALETTE = [[0.3, 0.5, 0.25, 1], [0.42, 0.55, 0.2, 1], [0.25, 0.42, 0.3, 1]]


def render_objects(desc, fall_height, length, end_z, world=None):
    """The look of the level: sun, shader globals, water and scattered tufts."""
    world = world or {}
    render = desc.get("render", {})
    if not isinstance(render, dict):
        raise LevelError("'render' must be an object")
    unknown = set(render) - {"water", "scatter", "light"}
    if unknown:
        raise LevelError(f"render: unknown key '{sorted(unknown)[0]}'")
    sun = world.get("sun", {})
    light = numbers(render.get("light", sun.get("euler", [50, -30, 0])), 3, "render: 'light'")
    light_fields = {"type": "Directional", "intensity": number(sun, "intensity", "world sun", 0.8)}
    if "color" in sun:
        light_fields["color"] = numbers(sun["color"], 4, "world sun: 'color'")
    ambient = numbers(world.get("ambient", [0.55, 0.65, 0.8, 1]), 4, "world: 'ambient'")
    objects = [{
        "id": RENDER_ID, "name": "Sun", "transform": {"euler": light},
        "components": [{"type": "Light", "fields": light_fields}], "children": [],
    }, {
        "id": RENDER_ID + 10, "name": "Environment",
        "components": [{"type": "GlobalShaderSettings", "fields": {"GlobalColorA": ambient}},
                       {"type": "ShaderKeywordHelper"}],
        "children": [],
    }]
    if render.get("water", world.get("water", False)) is True:
        objects.append({
            "id": RENDER_ID + 20, "name": "Water", "layer": WATER_LAYER, "static": True,
            "transform": {"position": vec(0, fall_height + 0.5, length / 2.0 - 20.0), "scale": vec(200, 1, length)},
            "components": [{"type": "MeshFilter", "fields": {"mesh": "assets/meshes/plane"}},
                           {"type": "MeshRenderer", "fields": {"materials": ["assets/materials/water"]}},
                           {"type": "PlanarWater", "fields": {"ReflectionSize": 512}}],
            "children": [],
        })
    count = render.get("scatter", world.get("scatter", 0))
    if isinstance(count, bool) or not isinstance(count, int) or not 0 <= count <= 20000:
        raise LevelError("render: 'scatter' must be a whole number of tufts up to 20000")
    if count:
        tufts = []
        for i in range(count):
            side = -1 if i % 2 else 1
            # A fixed pattern, so the scene is the same on every run of the tool.
            x = side * (TRACK_WIDTH / 2 + 1.5 + (i * 7919 % 97) / 97.0 * 12.0)
            z = (i * 104729 % 997) / 997.0 * end_z
            s = 0.3 + (i * 31 % 17) / 17.0 * 0.5
            # Reeds standing in the water, relative to the root (itself the first tuft).
            tufts.append({"id": TUFT_ID + i, "name": f"Tuft{i}",
                          "transform": {"position": vec(x - TRACK_WIDTH / 2 - 2.0, s * 0.5, z), "scale": vec(s * 0.4, s * 2.0, s * 0.4)},
                          "components": [], "children": []})
        objects.append({
            "id": RENDER_ID + 30, "name": "TuftTemplate", "active": False,
            "components": [{"type": "MeshFilter", "fields": {"mesh": "assets/meshes/cube"}}], "children": [],
        })
        objects.append({
            "id": RENDER_ID + 40, "name": "Tufts", "transform": {"position": vec(TRACK_WIDTH / 2 + 2.0, fall_height + 0.5, 0)},
            "components": [{"type": "InstancedScatterRenderer", "fields": {
                "Template": {"ref": RENDER_ID + 30}, "InstanceMaterial": "assets/materials/scatter",
                "PaletteColors": [numbers(c, 4, "world: 'palette' colour") for c in world.get("palette", DEFAULT_PALETTE)]}}],
            "children": tufts,
        })
    return objects


def look_entries(desc, objects, terrain_h, end_z):
    """The fog preset and the scattered objects; adds FogSettings to the Environment object."""
    out = []
    try:
        if "fog" in desc:
            if not isinstance(desc["fog"], str):
                raise LevelError("'fog' must name a fog preset")
            fields = scene_presets.environment_preset_fields(desc["fog"])
            for o in objects:
                if o.get("name") == "Environment":
                    o["components"].append({"type": "FogSettings"})
            out.append({"id": LOOK_ID, "name": "FogPreset", "components": [{"type": "EnvironmentPreset", "fields": fields}],
                        "children": []})
        if "scatterObjects" in desc:
            out.append(scatter_entry(desc["scatterObjects"], terrain_h, end_z))
    except scene_presets.PresetError as e:
        raise LevelError(str(e))
    return out


def scatter_entry(sc, terrain_h, end_z):
    where = "scatterObjects"
    if not isinstance(sc, dict):
        raise LevelError(f"{where}: must be an object")
    unknown = set(sc) - {"definition", "from", "to", "width", "seed", "palette"}
    if unknown:
        raise LevelError(f"{where}: unknown key '{sorted(unknown)[0]}'")
    definition = sc.get("definition")
    if not isinstance(definition, str) or not definition.replace("/", "").replace("_", "").isalnum():
        raise LevelError(f"{where}: 'definition' must name a definition under data/resources, e.g. scatter/world1")
    z0 = number(sc, "from", where, 0.0)
    z1 = number(sc, "to", where, end_z)
    width = number(sc, "width", where, 40.0)
    seed = sc.get("seed", 1)
    if isinstance(seed, bool) or not isinstance(seed, int):
        raise LevelError(f"{where}: 'seed' must be a whole number")
    clear = TRACK_WIDTH / 2.0 + SCATTER_CLEARANCE
    if z1 <= z0 or width <= clear:
        raise LevelError(f"{where}: the area is empty ('to' after 'from', 'width' above {clear})")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "data", "resources", definition + ".data.json")
    try:
        records = scatter.read_definition(path)
        placed = scatter.paint(records, (-width, z0, width, z1),
                               lambda x, z: None if abs(x) < clear else (terrain_h, (0.0, 1.0, 0.0)), seed)
    except scatter.ScatterError as e:
        raise LevelError(f"{where}: {e}")
    palette = scene_presets.palette(sc["palette"]) if "palette" in sc else None
    children = []
    for i, p in enumerate(placed):
        entry = {"id": LOOK_ID + 10 + i, "prefab": p["prefab"], "name": p["name"],
                 "transform": {"position": vec(*p["position"]), "euler": vec(*p["euler"]), "scale": vec(*[p["scale"]] * 3)}}
        if palette and p["prefab"] == "prefabs/scatter_rock":
            entry["overrides"] = [{"component": "PaletteTint", "fields": {"Palette": palette}}]
        children.append(entry)
    return {"id": LOOK_ID + 1, "name": "Scatter", "static": True,
            "components": [{"type": "ScatterBrush", "fields": {"Placed": [{"ref": c["id"]} for c in children]}}],
            "children": children}


def photo_spot(desc, profile):
    """The photo spot: trigger, photo set (holder with the two posed models), pivot and photo camera."""
    spot = desc.get("photo")
    if spot is None:
        return []
    if not isinstance(spot, dict):
        raise LevelError("'photo' must be an object")
    unknown = set(spot) - {"at", "x"}
    if unknown:
        raise LevelError(f"photo: unknown key '{sorted(unknown)[0]}'")
    z = number(spot, "at", "photo")
    x = number(spot, "x", "photo", 0.0)
    h = track_height(profile, z, "photo")
    capture = {"ref": PHOTO_ID + 40, "component": "PhotoCapture"}
    model = lambda oid, name, scale, material: {
        "id": oid, "name": name, "layer": PHOTO_LAYER, "transform": {"scale": vec(*scale)},
        "components": [{"type": "MeshFilter", "fields": {"mesh": "assets/meshes/cube"}},
                       {"type": "MeshRenderer", "fields": {"materials": [f"assets/materials/{material}"]}}],
        "children": []}
    return [{
        "id": PHOTO_ID, "name": "PhotoSpot", "transform": {"position": vec(x, h + 1.5, z)},
        "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(TRACK_WIDTH, 3, 1)}},
                       {"type": "PhotoTrigger", "fields": {"Photo": capture}}],
        "children": [],
    }, {
        "id": PHOTO_ID + 10, "name": "PhotoHolder", "layer": PHOTO_LAYER,
        "components": [],
        "children": [model(PHOTO_ID + 11, "PhotoRider", (0.35, 0.8, 0.35), "rider"),
                     model(PHOTO_ID + 12, "PhotoBike", (0.15, 0.6, 1.5), "bike")],
    }, {
        "id": PHOTO_ID + 20, "name": "PhotoPivot", "transform": {"position": vec(x, h, z)},
        "components": [], "children": [],
    }, {
        "id": PHOTO_ID + 40, "name": "PhotoCamera",
        "transform": {"position": vec(x + 7, h + 3.5, z), "euler": vec(10, -90, 0)},
        "components": [
            {"type": "Camera", "enabled": False, "fields": {"fieldOfView": 45, "clearFlags": "SolidColor",
                                          "backgroundColor": [0.55, 0.7, 0.9, 1],
                                          "cullingMask": -1 & ~(1 << BIKE_LAYER)}},
            {"type": "AudioSource", "id": PHOTO_ID + 41, "fields": {"playOnAwake": False}},
            {"type": "PhotoCapture", "fields": {"PreviewMaterial": "assets/materials/photo_preview",
                                                "ShutterSource": {"ref": PHOTO_ID + 41},
                                                "ShutterClip": "assets/audio/shutter"}},
        ],
        "children": [],
    }]


WALL_ID = 40000
FLOATER_ID = 45000


def wall_objects(world, length, fall_height, top):
    """Rock walls along both sides of the track: terrain, so landing on one ends the run."""
    walls = world.get("walls")
    if walls is None:
        return []
    x = number(walls, "x", "world walls", 12.0)
    height = number(walls, "height", "world walls", 8.0)
    material = walls.get("material", "terrain")
    base = fall_height - 4.0
    size = (4.0, top - base + height, length)
    objects = []
    for i, side in enumerate((-1, 1)):
        objects.append({
            "id": WALL_ID + 10 * i, "name": f"Wall{i + 1}", "layer": TERRAIN_LAYER, "tag": "Ground", "static": True,
            "transform": {"position": vec(side * (x + 2.0), base + size[1] / 2.0, length / 2.0 - 20.0)},
            "components": [{"type": "BoxCollider", "fields": {"size": vec(*size)}}],
            "children": [visual(WALL_ID + 10 * i + 1, size, material)],
        })
    return objects


def floater_objects(world, end_z, fall_height):
    """Crates riding the waves of the water beside the track."""
    floaters = world.get("floaters")
    if floaters is None:
        return []
    every = number(floaters, "every", "world floaters", 30.0)
    if every <= 0:
        raise LevelError("world floaters: 'every' must be positive")
    x = number(floaters, "x", "world floaters", 7.0)
    water = fall_height + 0.5
    objects, z, i = [], every / 2.0, 0
    while z < end_z:
        oid = FLOATER_ID + 10 * i
        side = -1 if i % 2 else 1
        objects.append({
            "id": oid, "name": f"Floater{i + 1}", "transform": {"position": vec(side * x, water, z)},
            "components": [{"type": "WaterFollower", "fields": {
                "WaterMaterial": "assets/materials/water", "YOffset": rounded(water), "FollowNormal": True,
                "WavesSupported": True, "WaveCount": 4}}],
            "children": [visual(oid + 1, (1.2, 0.8, 1.2), "obstacle", receiver=False)],
        })
        z += every
        i += 1
    return objects


def build_scene(desc, world=None):
    """The scene of a level description under its world's presets ("trackWidth" widens the track)."""
    global TRACK_WIDTH
    saved = TRACK_WIDTH
    TRACK_WIDTH = number(world or {}, "trackWidth", "world", saved)
    try:
        return build_level_scene(desc, world or {})
    finally:
        TRACK_WIDTH = saved


def build_level_scene(desc, world):
    if not isinstance(desc, dict):
        raise LevelError("the description must be a JSON object")
    if desc.get("format") != 1:
        raise LevelError("'format' must be 1")
    segments = desc.get("track")
    if not isinstance(segments, list) or not segments:
        raise LevelError("'track' must be a non-empty list of segments")
    profile = []
    placed = {}
    materials = world.get("materials", {})
    track, end_z, end_h = build_track(segments, profile, placed, materials.get("track", "track"))
    trick_pieces = build_trick_pieces(desc, placed)
    if "bike" in world:
        desc = dict(desc, bike=dict(world["bike"], **desc.get("bike", {})))
    bike = bike_entry(desc)

    obstacle = desc.get("obstacle", {})
    back = number(obstacle, "fromEnd", "obstacle", 4.0)
    if back <= 0:
        raise LevelError("obstacle: 'fromEnd' must be positive")
    obstacle_z = end_z - back
    obstacle_h = end_h

    lowest = min(min(h, h + slope * n) for _, h, n, slope in profile)
    if "fallDepth" in world and "fallHeight" not in desc:
        fall_height = rounded(lowest - number(world, "fallDepth", "world"))
    else:
        fall_height = number(desc, "fallHeight", "level", number(world, "fallHeight", "world", -6.0))
    terrain_h = fall_height - 4.0
    length = end_z + 40.0

    objects = [base_entry(), bike, menu_entry(), hud_entry()]
    objects.extend(track)
    objects.extend(trick_pieces)
    objects.append({
        "id": 2000, "name": "Terrain", "layer": TERRAIN_LAYER, "tag": "Ground", "static": True,
        "transform": {"position": vec(0, terrain_h - 0.5, length / 2.0 - 20.0)},
        "components": [{"type": "BoxCollider", "fields": {"size": vec(200, 1, length)}}],
        "children": [visual(2001, (200, 1, length), materials.get("terrain", "terrain"))],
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
        "children": [visual(2022, (TRACK_WIDTH, 1.5, 1), "obstacle"), {
            "id": 2021, "name": "ContactZone",
            "transform": {"position": vec(0, 0.25, -1.5)},
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": vec(TRACK_WIDTH, 2.5, 2)}},
                           {"type": "BikeContactZone"}],
            "children": [],
        }],
    })
    objects.extend(pickup_groups(desc, profile))
    objects.extend(contact_pads(desc, profile))
    objects.extend(world_entries(desc, profile, world))
    objects.extend(wall_objects(world, length, fall_height, max(max(h, h + slope * n) for _, h, n, slope in profile)))
    objects.extend(floater_objects(world, end_z, fall_height))
    objects.extend(render_objects(desc, fall_height, length, end_z, world))
    objects.extend(tutorial_entries(desc, profile))
    objects.extend(look_entries(desc, objects, terrain_h, end_z))
    photo = photo_spot(desc, profile)
    if photo:
        objects.extend(photo)
        bike["overrides"].append({"component": "PoseBaker", "fields": {"Pivot": {"ref": PHOTO_ID + 20, "component": "Transform"}}})
        objects[0]["overrides"].append({"path": "MainCamera", "component": "Camera",
                                        "fields": {"cullingMask": -1 & ~(1 << PHOTO_LAYER)}})
    return {"format": 1, "objects": objects}


LEFT_STICK = (300, 500)
RIGHT_STICK = (1800, 500)
SWIPE = 200
PUSH = 150
# Touch positions count y upward from the bottom of the screen.
DIRECTIONS = {"right": (1, 0), "left": (-1, 0), "up": (0, 1), "down": (0, -1)}
# The left stick's eight sectors, clockwise from the right.
TRICK_SECTORS = {"tailwhip": 0, "can can": 1, "superman": 2, "tabletop": 3, "barspin": 4, "turndown": 5,
                 "toboggan": 6, "hands free": 7}
END_BUTTON = "LevelBase/LevelMenu/EndRunButton"
CARD_CLOSE = "LevelMenuCanvas/Card/Controls/Close/Button"


def frame_of(step, key, where):
    value = step.get(key)
    if isinstance(value, bool) or not isinstance(value, int) or value < 0:
        raise LevelError(f"{where}: '{key}' must be a frame number")
    return value


def tier_script(steps, where):
    """The input lines of one tier's plan, in frame order (touch ids in the order the touches begin)."""
    if not isinstance(steps, list) or not steps:
        raise LevelError(f"{where}: must be a non-empty list of steps")
    lines, touches, ended = [], [0], False

    def touch(frame, phase, x, y, tid):
        lines.append((frame, len(lines), {"frame": frame, "touch": tid, "phase": phase, "x": x, "y": y}))

    def new_touch():
        touches[0] += 1
        return touches[0] - 1

    for i, step in enumerate(steps):
        w = f"{where}, step {i + 1}"
        if not isinstance(step, dict):
            raise LevelError(f"{w}: must be an object")
        if ended:
            raise LevelError(f"{w}: comes after the end of the run")
        if "tap" in step:
            f, tid = frame_of(step, "tap", w), new_touch()
            touch(f, "began", *RIGHT_STICK, tid)
            touch(f + 4, "ended", *RIGHT_STICK, tid)
        elif "swipe" in step:
            d = DIRECTIONS.get(step["swipe"])
            if d is None:
                raise LevelError(f"{w}: 'swipe' must be one of {', '.join(DIRECTIONS)}")
            f = frame_of(step, "at", w)
            times = step.get("times", 3)
            if isinstance(times, bool) or not isinstance(times, int) or times < 1:
                raise LevelError(f"{w}: 'times' must be a whole number of swipes")
            tid = new_touch()
            x, y = RIGHT_STICK
            for k in range(times):
                touch(f + 3 * k, "began", x, y, tid)
                touch(f + 3 * k + 1, "moved", x + d[0] * SWIPE, y + d[1] * SWIPE, tid)
                touch(f + 3 * k + 2, "ended", x + d[0] * SWIPE, y + d[1] * SWIPE, tid)
        elif "trick" in step:
            sector = TRICK_SECTORS.get(step["trick"])
            if sector is None:
                raise LevelError(f"{w}: 'trick' must be one of {', '.join(TRICK_SECTORS)}")
            f, hold = frame_of(step, "at", w), frame_of(step, "hold", w) if "hold" in step else 12
            a = math.radians(45.0 * sector)
            x, y = LEFT_STICK
            tx, ty = x + round(math.cos(a) * PUSH), y - round(math.sin(a) * PUSH)
            tid = new_touch()
            touch(f, "began", x, y, tid)
            touch(f + 1, "moved", tx, ty, tid)
            touch(f + max(hold, 2), "ended", tx, ty, tid)
        elif "manual" in step:
            kind = step["manual"]
            if kind not in ("back", "nose"):
                raise LevelError(f"{w}: 'manual' must be 'back' or 'nose'")
            f, g = frame_of(step, "from", w), frame_of(step, "to", w)
            if g <= f + 1:
                raise LevelError(f"{w}: 'to' must come after 'from'")
            dy = -PUSH if kind == "back" else PUSH
            for x, y in (LEFT_STICK, RIGHT_STICK):
                tid = new_touch()
                touch(f, "began", x, y, tid)
                touch(f + 1, "moved", x, y + dy, tid)
                touch(g, "ended", x, y + dy, tid)
        elif "hold" in step:
            stick = {"left": LEFT_STICK, "right": RIGHT_STICK}.get(step["hold"])
            if stick is None:
                raise LevelError(f"{w}: 'hold' must be 'left' or 'right'")
            f, g = frame_of(step, "from", w), frame_of(step, "to", w)
            if g <= f:
                raise LevelError(f"{w}: 'to' must come after 'from'")
            tid = new_touch()
            touch(f, "began", *stick, tid)
            touch(g, "ended", *stick, tid)
        elif "end" in step:
            f = frame_of(step, "end", w)
            lines.append((f, len(lines), {"frame": f, "ui": "click", "object": END_BUTTON}))
            lines.append((f + 30, len(lines), {"frame": f + 30, "ui": "click", "object": CARD_CLOSE}))
            lines.append((f + 70, len(lines), {"frame": f + 70, "quit": True}))
            ended = True
        else:
            raise LevelError(f"{w}: needs one of 'tap', 'swipe', 'trick', 'manual', 'hold', 'end'")
    if not ended:
        raise LevelError(f"{where}: the plan must end the run with an 'end' step")
    lines.sort(key=lambda entry: (entry[0], entry[1]))
    return "".join(json.dumps(entry[2]) + "\n" for entry in lines)


def tier_scripts(desc):
    """Script name to text for each tier the description plans."""
    tiers = desc.get("tiers", {})
    if not isinstance(tiers, dict):
        raise LevelError("'tiers' must be an object")
    out = {}
    for tier, steps in sorted(tiers.items()):
        if tier not in ("1", "2", "3"):
            raise LevelError(f"tiers: '{tier}' is not a tier (1, 2 or 3)")
        out[tier] = tier_script(steps, f"tier {tier}")
    return out


def load_worlds(path):
    """The world presets by world digit; a missing file gives none."""
    try:
        with open(path, encoding="utf-8") as f:
            worlds = json.load(f)
    except FileNotFoundError:
        return {}
    if not isinstance(worlds, dict) or worlds.get("format") != 1 or not isinstance(worlds.get("worlds"), dict):
        raise LevelError(f"{path}: needs 'format' 1 and a 'worlds' object")
    for name, preset in worlds["worlds"].items():
        if not isinstance(preset, dict):
            raise LevelError(f"{path}: world {name} must be an object")
    return worlds["worlds"]


def render(scene):
    return json.dumps(scene, indent=2) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("keys", nargs="*", help="level keys, e.g. 1-1")
    parser.add_argument("--all", action="store_true", help="every description in the levels folder")
    parser.add_argument("--levels", default=os.path.join(root, "tools", "levels"), help="folder of level descriptions")
    parser.add_argument("--out", default=os.path.join(root, "data", "scenes"), help="folder of the scene files")
    parser.add_argument("--scripts", default=os.path.join(root, "data", "scripts"), help="folder of the tier scripts")
    parser.add_argument("--check", action="store_true", help="compare with the written files instead of writing")
    args = parser.parse_args(argv)
    keys = list(args.keys)
    if args.all:
        keys += sorted(n[:-5] for n in os.listdir(args.levels)
                       if n.endswith(".json") and n != "worlds.json" and n[:-5] not in keys)
    if not keys:
        parser.error("name level keys or give --all")
    worlds_path = os.path.join(args.levels, "worlds.json")
    try:
        worlds = load_worlds(worlds_path)
    except (OSError, json.JSONDecodeError, LevelError) as e:
        print(f"make_level: {worlds_path}: {e}", file=sys.stderr)
        return 2
    status = 0
    for key in keys:
        source = os.path.join(args.levels, key + ".json")
        target = os.path.join(args.out, key + ".scene.json")
        try:
            with open(source, encoding="utf-8") as f:
                desc = json.load(f)
            world = worlds.get(key.split("-")[0], {})
            text = render(build_scene(desc, world))
            scripts = tier_scripts(desc)
        except OSError as e:
            print(f"make_level: cannot read {source}: {e.strerror}", file=sys.stderr)
            return 2
        except json.JSONDecodeError as e:
            print(f"make_level: {source}:{e.lineno}: not JSON: {e.msg}", file=sys.stderr)
            return 2
        except LevelError as e:
            print(f"make_level: {source}: {e}", file=sys.stderr)
            return 2
        outputs = [(target, text)]
        outputs += [(os.path.join(args.scripts, f"{key}-tier{t}.jsonl"), script) for t, script in scripts.items()]
        for path, content in outputs:
            if not generated.put("make_level", path, content, source, args.check):
                status = 1
            elif not args.check:
                print(f"wrote {path}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
