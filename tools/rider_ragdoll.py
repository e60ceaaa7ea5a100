"""The rider's ragdoll and its pose sources, built by make_rider.py from the 'ragdoll' section of
tools/rider/rider.json:
  the Ragdoll object (prefabs/ragdoll): 13 parts (RagdollPart00-12) with bodies, colliders and character joints,
  the attached transform, the burst and trail particles and the crash follow point;
  the PoseSources node that rides in the rider rig below the hips, in the rider model's frame (source 2 below
  source 1, as part 1 below part 0); the bike root's EmptyMarkerA lists them in source order.
"""

PART_COUNT = 13
SOURCE_COUNT = 14


class RagdollError(Exception):
    pass


def rounded(v):
    r = round(float(v), 4)
    return 0.0 if r == 0 else r


def vec(values):
    return [rounded(v) for v in values]


def check_sources(desc):
    sources = desc.get("sources")
    if not isinstance(sources, list) or len(sources) != SOURCE_COUNT:
        raise RagdollError(f"'sources' must list {SOURCE_COUNT} pose sources")
    by_part = {}
    for i, s in enumerate(sources):
        where = f"source {i + 1}"
        if s.get("source") != i + 1:
            raise RagdollError(f"{where}: 'source' must be {i + 1} (sources are listed in order)")
        if not isinstance(s.get("name"), str) or not s["name"]:
            raise RagdollError(f"{where}: missing 'name'")
        pos = s.get("position")
        if not isinstance(pos, list) or len(pos) != 3:
            raise RagdollError(f"{where}: 'position' must be three numbers")
        if "part" in s:
            by_part[s["part"]] = s
    if sorted(by_part) != list(range(PART_COUNT)):
        raise RagdollError(f"the sources must carry the parts 0 to {PART_COUNT - 1} once each")
    if by_part[0]["source"] != 1 or by_part[1]["source"] != 2 or by_part[2]["source"] != 4:
        raise RagdollError("parts 0, 1 and 2 are posed from sources 1, 2 and 4")
    for part, s in by_part.items():
        j = s.get("joint")
        if part == 0:
            if j is not None:
                raise RagdollError("part 0 is the root of the chain and has no joint")
        elif j not in by_part or j == part:
            raise RagdollError(f"part {part}: 'joint' must name another part")
    if by_part[1].get("joint") != 0:
        raise RagdollError("part 1 hangs below part 0 and is jointed to it")
    return sources, by_part


def collider(shape, where):
    if not isinstance(shape, list) or not shape:
        raise RagdollError(f"{where}: 'shape' must be [kind, radius(, length)]")
    if shape[0] == "sphere" and len(shape) == 2:
        return {"type": "SphereCollider", "fields": {"radius": rounded(shape[1])}}
    if shape[0] == "capsule" and len(shape) == 3:
        return {"type": "CapsuleCollider", "fields": {"radius": rounded(shape[1]), "height": rounded(shape[2])}}
    raise RagdollError(f"{where}: unknown shape {shape!r}")


def part_name(k):
    return f"RagdollPart{k:02d}"


def build_ragdoll(desc, sources, by_part):
    layer = desc.get("layer", 15)
    ids = {k: 100 + 10 * k for k in range(PART_COUNT)}
    objects = {}
    for k in range(PART_COUNT):
        s = by_part[k]
        pos = s["position"]
        if k == 1:  # local to part 0, like source 2 to source 1
            base = by_part[0]["position"]
            pos = [a - b for a, b in zip(pos, base)]
        comps = [
            {"type": "Rigidbody", "id": ids[k] + 1,
             "fields": {"mass": rounded(s.get("mass", 1)), "isKinematic": True, "angularDrag": 0.5}},
            collider(s.get("shape"), f"part {k}"),
        ]
        if "joint" in s:
            # The joint's own limits (twist -20..70, swings 40) suit every part.
            comps.append({"type": "CharacterJoint", "id": ids[k] + 2,
                          "fields": {"connectedBody": {"ref": ids[s["joint"]] + 1}}})
        objects[k] = {"id": ids[k], "name": part_name(k), "layer": layer,
                      "transform": {"position": vec(pos)}, "components": comps, "children": []}
    # The point the crash cameras watch rides on the lead part.
    objects[2]["children"].append({"id": 300, "name": "CrashFollow", "layer": layer, "components": [], "children": []})
    objects[0]["children"].append(objects[1])
    children = [objects[k] for k in range(PART_COUNT) if k != 1]
    attached = sources[2]
    children.append({"id": 310, "name": "RagdollAttached", "transform": {"position": vec(attached["position"])},
                     "components": [], "children": []})
    for oid, name, key in ((320, "RagdollBurst", "burst"), (330, "RagdollTrail", "trail")):
        p = desc.get(key, {})
        children.append({"id": oid, "name": name, "components": [{"type": "ParticleSystem", "id": oid + 1, "fields": {
            "main": {"loop": key == "trail", "playOnAwake": False, "startLifetime": rounded(p.get("startLifetime", 1)),
                     "startSpeed": rounded(p.get("startSpeed", 1)), "maxParticles": int(p.get("maxParticles", 100)),
                     "simulationSpace": "World"},
            "emission": {"rateOverTime": rounded(p.get("rateOverTime", 0))}}}], "children": []})
    return {"format": 1, "root": {
        "id": 1, "name": "Ragdoll",
        "components": [{"type": "RiderRagdoll", "id": 2,
                        "fields": {"burstParticles": {"ref": 321}, "trailParticles": {"ref": 331}}}],
        "children": children}}


def pose_sources(sources, first_id):
    """The PoseSources node with ids from first_id on."""
    objs = []
    hips = None
    for s in sources:
        obj = {"id": first_id + s["source"], "name": s["name"], "transform": {"position": vec(s["position"])},
               "components": [], "children": []}
        if s["source"] == 1:
            hips = obj
        if s["source"] == 2:
            obj["transform"]["position"] = vec([a - b for a, b in zip(s["position"], sources[0]["position"])])
            hips["children"].append(obj)
        else:
            objs.append(obj)
    return {"id": first_id, "name": "PoseSources", "transform": {"position": [0.0, 0.0, 0.0]},
            "components": [], "children": objs}


def source_paths(sources):
    """Paths of the pose sources below the PoseSources node, in source order."""
    return [(sources[0]["name"] + "/" + s["name"]) if s["source"] == 2 else s["name"] for s in sources]


def check(desc):
    """desc: the 'ragdoll' section. Returns the checked sources and the sources by part."""
    if not isinstance(desc, dict):
        raise RagdollError("'ragdoll' must be an object")
    return check_sources(desc)
