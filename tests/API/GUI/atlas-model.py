#!/usr/bin/env python3
"""An independent model of the image atlas design: sectioning, canvas sizes and the guillotine packer.

Reads {"padding": p, "maximum": m, "images": [[w, h], ...]} from standard input; the design is
{"result": true|false, "canvases": [size, ...], "items": [[[canvas, x, y, w, h, sx, sy, sw, sh], ...], ...]}.
"""
import json
import sys


def round_power2(value):
    if value <= 0:
        return 0
    power = 1
    while power < value:
        power *= 2
    return power


def design(padding, maximum, images):
    items = []
    if maximum <= 2 * padding:
        return False, [], [[] for _ in images]
    side = maximum - 2 * padding
    for width, height in images:
        columns = (width - 1) // side + 1 if width > 0 else 0
        rows = (height - 1) // side + 1 if height > 0 else 0
        sections = []
        for c in range(columns):
            for r in range(rows):
                x, y = c * side, r * side
                sections.append({"canvas": -1, "rect": [0, 0, 0, 0],
                                 "source": [x, y, min(width, x + side) - x, min(height, y + side) - y]})
        items.append(sections)

    def unplaced():
        return [s for sections in items for s in sections if s["canvas"] == -1]

    canvases = []
    k = 0
    while True:
        pending = unplaced()
        max_side = max([max(s["source"][2], s["source"][3]) + 2 * padding for s in pending], default=0)
        area = sum(s["source"][2] * s["source"][3] for s in pending)
        size = round_power2(max_side)
        while size > 0 and size * size < area and size < maximum:
            size *= 2
        size = min(size, maximum)
        while True:
            for sections in items:
                for s in sections:
                    if s["canvas"] == k:
                        s["canvas"] = -1
            not_fit = placed_any = False
            free = [[0, 0, size, size]]
            aborted = False
            for sections in items:
                for s in sections:
                    if s["canvas"] != -1:
                        continue
                    w, h = s["source"][2] + 2 * padding, s["source"][3] + 2 * padding
                    index = next((i for i, f in enumerate(free) if w <= f[2] and h <= f[3]), None)
                    if index is None:
                        not_fit = True
                        if size < maximum:
                            aborted = True
                            break
                        continue
                    fx, fy, fw, fh = free[index]
                    s["canvas"] = k
                    s["rect"] = [fx + padding, fy + padding, s["source"][2], s["source"][3]]
                    placed_any = True
                    if w == fw and h == fh:
                        free[index] = [fx, fy, 0, 0]
                    elif w == fw:
                        free[index] = [fx, fy + h, fw, fh - h]
                    elif h == fh:
                        free[index] = [fx + w, fy, fw - w, fh]
                    elif fw - w < fh - h:
                        free[index] = [fx + w, fy, fw - w, h]
                        free.append([fx, fy + h, fw, fh - h])
                    else:
                        free[index] = [fx, fy + h, w, fh - h]
                        free.append([fx + w, fy, fw - w, fh])
                if aborted or (not_fit and size < maximum):
                    break
            if not not_fit:
                break
            if size < maximum:
                size = min(size * 2, maximum)
                continue
            if not placed_any:
                return False, canvases, items
            break
        canvases.append(size)
        if not not_fit:
            return True, canvases, items
        k += 1


def main():
    """With a file argument (the design under test, same form), prints "same" or both designs."""
    request = json.load(sys.stdin)
    ok, canvases, items = design(request["padding"], request["maximum"], request["images"])
    rows = [[[s["canvas"]] + s["rect"] + s["source"] for s in sections] for sections in items]
    model = {"result": ok, "canvases": canvases, "items": rows}
    if len(sys.argv) < 2:
        json.dump(model, sys.stdout)
        return
    with open(sys.argv[1]) as file:
        tested = json.load(file)
    if tested == model:
        print("same")
    else:
        print("model:  " + json.dumps(model))
        print("tested: " + json.dumps(tested))


if __name__ == "__main__":
    main()
