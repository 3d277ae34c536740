"""The colour a lit scene shows at canvas pixels, computed from the scene alone.

usage: scene_lights_oracle.py JSON
JSON holds the canvas size, the eye, the scene's ambient light, its lights (style 0 point, 1 directional, 2 spot; the
position, the orientation quaternion X Y Z W whose X axis the light shines along, the scale whose length is the
reach, the colour, the dullness and the spot's outer and inner angles; "shadow" when its shadow map is drawn), the
boxes that cast shadows (min and max corners) and the probes: a pixel, the plane it shows (a point and the outward
normal) and that surface's material (ambient, diffuse and specular colours with the specular's weight, the
shininess) and texel. The camera looks along +X with +Z up and shows one unit a pixel: the world point (x, y, z) is
drawn at (y, -z) from the canvas's centre. "limit", when not 0, is how many of the first lights light a drawing.
Prints one "r g b" line of 0-255 values per probe.
"""
import json
import sys

import numpy as np


def normalize(v):
    return v / np.linalg.norm(v)


def rotate(q, v):
    """v turned by the unit quaternion q = (x, y, z, w)."""
    axis = np.array(q[:3], float)
    w = float(q[3])
    t = 2.0 * np.cross(axis, v)
    return v + w * t + np.cross(axis, t)


def hits_box(origin, direction, reach, box):
    """Whether the ray from origin along direction meets the box before reach (slab test)."""
    low, high = 1e-3, reach
    for axis in range(3):
        o, d = origin[axis], direction[axis]
        lo, hi = box["min"][axis], box["max"][axis]
        if abs(d) < 1e-12:
            if o < lo or o > hi:
                return False
            continue
        t0, t1 = sorted(((lo - o) / d, (hi - o) / d))
        low, high = max(low, t0), min(high, t1)
        if low > high:
            return False
    return True


def shadowed(position, light, boxes):
    if not light.get("shadow"):
        return False
    if light["style"] == 1:
        towards, reach = -light["dir"], 1e9
    else:
        offset = np.array(light["pos"], float) - position
        towards, reach = normalize(offset), np.linalg.norm(offset)
    return any(hits_box(position, towards, reach, box) for box in boxes)


def shade(scene, probe):
    width, height = scene["size"]
    y = probe["px"] + 0.5 - width / 2
    z = height / 2 - (probe["py"] + 0.5)
    point = np.array(probe["plane"]["point"], float)
    n = normalize(np.array(probe["plane"]["normal"], float))
    x = point[0] - (n[1] * (y - point[1]) + n[2] * (z - point[2])) / n[0]
    position = np.array([x, y, z])
    v = normalize(np.array(scene["eye"], float) - position)
    material = probe["material"]
    specular_colour = np.array(material["specular"], float)
    shininess = material["shininess"]
    diffuse = np.zeros(3)
    specular = np.zeros(3)
    limit = scene.get("limit", 0)
    for light in scene["lights"][:limit] if limit else scene["lights"]:
        light = dict(light)
        light["dir"] = normalize(rotate(light["orientation"], np.array([1.0, 0.0, 0.0])))
        offset = np.array(light["pos"], float) - position
        distance = np.linalg.norm(offset)
        reach = np.linalg.norm(np.array(light["scale"], float))
        dullness = light["dullness"]
        attenuation = 1 - distance * dullness / reach if distance <= reach else 0.0
        if light["style"] == 2:
            l = -light["dir"]
            theta = float(np.dot(normalize(offset), l))
            outer, inner = np.cos(light["outer"]), np.cos(light["inner"])
            attenuation *= min(max((theta - outer) / (inner - outer), 0.0), 1.0)
        elif light["style"] == 1:
            l = -light["dir"]
            attenuation = 1.0
        else:
            l = normalize(offset)
        if shadowed(position, light, scene.get("occluders", [])):
            attenuation = 0.0
        d = float(np.dot(n, l))
        colour = attenuation * np.array(light["colour"], float)
        d = np.sign(d) * (1 - (1 - abs(d)) * dullness)
        if d >= 0:
            diffuse += colour * d
            if shininess > 0:
                reflected = -l - 2 * np.dot(n, -l) * n
                specular += colour * specular_colour[3] * max(float(np.dot(reflected, v)), 0.0) ** shininess
            else:
                specular += colour * specular_colour[3]
    ambient = np.array(scene["ambient"], float) * np.array(material["ambient"], float)
    lit = np.minimum(ambient + np.array(material["diffuse"], float) * diffuse, 1.0)
    result = np.array(material["texel"], float) * lit + specular_colour[:3] * specular
    return np.round(np.clip(result, 0, 1) * 255).astype(int)


def main():
    scene = json.loads(sys.argv[1])
    for probe in scene["probes"]:
        print(" ".join(str(int(c)) for c in shade(scene, probe)))


main()
