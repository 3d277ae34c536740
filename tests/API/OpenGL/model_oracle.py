#!/usr/bin/env python3
"""Writes the binary stored form of a few model records from the layout alone, as hexadecimal.

Every integer and float is little-endian without padding; an array is an int32 count and its elements, a structure
member an int32 presence word (1) and its members. Usage: model_oracle.py <case>."""
import struct
import sys

IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def i32(*values):
    return struct.pack('<%di' % len(values), *values)


def i16(*values):
    return struct.pack('<%dh' % len(values), *values)


def f32(*values):
    return struct.pack('<%df' % len(values), *values)


def f64(*values):
    return struct.pack('<%dd' % len(values), *values)


def member(payload):
    return i32(1) + payload


def vertex(position=(0, 0, 0), color=(1, 1, 1, 1), specular=(0, 0, 0, 1), rest=(0,) * 11):
    return f32(*position) + member(f32(*color)) + member(f32(*specular)) + f32(*rest)


def mesh(material, vertices, bone_ids, bone_weights, bone_indices, indices, faces, min_index, max_index):
    return (i32(material) + i32(len(vertices)) + b''.join(vertices) + i32(len(bone_ids)) + f32(*bone_ids)
            + i32(len(bone_weights)) + f32(*bone_weights) + i32(len(bone_indices)) + i32(*bone_indices)
            + i32(len(indices)) + i16(*indices) + i32(faces) + i16(min_index, max_index))


def key3(time, value):
    return f64(time) + member(f32(*value))


def key4(time, value):
    return f64(time) + member(f32(*value))


def node(mesh_indices=(), children=(), animations=(), local=IDENTITY, bone=-1):
    body = i32(len(mesh_indices)) + i32(*mesh_indices)
    body += i32(len(children)) + b''.join(children)
    body += i32(len(animations)) + b''.join(animations)
    for matrix in (local, IDENTITY, IDENTITY):
        body += member(f32(*matrix))
    return body + i32(bone)


def node_animation(positions, scales, orientations):
    return (i32(len(positions)) + b''.join(key3(*k) for k in positions) + i32(len(scales))
            + b''.join(key3(*k) for k in scales) + i32(len(orientations)) + b''.join(key4(*k) for k in orientations))


CASES = {
    # The model part of an empty model: five empty arrays, then the root node marked present.
    'empty-model': i32(0, 0, 0, 0, 0) + member(node()),
    'one-vertex-mesh': mesh(2, [vertex()], (1, 0, 0, 0), (0.75, 0.25, 0, 0), (7,), (0, 0, 0), 1, 0, 0),
    'animated-node': node(mesh_indices=(4, 5), children=[node(bone=3)],
                          animations=[node_animation([(0.0, (1, 2, 3)), (12.5, (4, 5, 6))], [(0.0, (1, 1, 1))],
                                                     [(3.0, (0, 0, 0.6, 0.8))])],
                          local=(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1), bone=1),
}

if __name__ == '__main__':
    sys.stdout.write(CASES[sys.argv[1]].hex())
