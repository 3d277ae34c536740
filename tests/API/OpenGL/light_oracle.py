"""The built-in fragment stage's lighting for one point light, computed for probe points.

usage: light_oracle.py JSON
JSON holds the light (pos, col, range, att), the material (ambient_in, mat_ambient, mat_diffuse, mat_specular,
mat_emissive, shininess), the surface normal and the probes as world positions; the view sits at the origin.
Prints one "r g b a" line of 0-255 values per probe.
"""
import json
import sys

import numpy as np


def normalize(v):
    return v / np.linalg.norm(v)


def shade(c, position):
    n = normalize(np.array(c["normal"], float))
    v = normalize(-position)
    offset = np.array(c["pos"], float) - position
    distance = np.linalg.norm(offset)
    dullness = c["att"]
    attenuation = 1 - distance * dullness / c["range"] if distance <= c["range"] else 0.0
    l = normalize(offset)
    d = float(np.dot(n, l))
    light = attenuation * np.array(c["col"][:3], float)
    diffuse = np.zeros(3)
    specular = np.zeros(3)
    d = np.sign(d) * (1 - (1 - abs(d)) * dullness)
    mat_specular = np.array(c["mat_specular"], float)
    if d >= 0:
        diffuse += light * d
        reflected = -l - 2 * np.dot(n, -l) * n
        if c["shininess"] > 0:
            specular += light * mat_specular[3] * max(np.dot(reflected, v), 0) ** c["shininess"]
        else:
            specular += light * mat_specular[3]
    ambient = np.array(c["ambient_in"], float)[:3] * np.array(c["mat_ambient"], float)[:3]
    mat_diffuse = np.array(c["mat_diffuse"], float)
    result_diffuse = np.append(np.minimum(ambient + mat_diffuse[:3] * diffuse, 1), mat_diffuse[3])
    result_specular = np.append(mat_specular[:3] * specular + np.array(c["mat_emissive"], float)[:3], 0)
    color = np.clip(np.ones(4) * result_diffuse + result_specular, 0, 1)
    return np.round(color * 255).astype(int)


def main():
    c = json.loads(sys.argv[1])
    for probe in c["probes"]:
        print(" ".join(str(int(x)) for x in shade(c, np.array(probe, float))))


main()
