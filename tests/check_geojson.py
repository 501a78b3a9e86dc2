#!/usr/bin/env python3
"""Reads a GeoJSON export with Python's json module and checks it against the label map.

usage: check_geojson.py GEOJSON LABELS WIDTH HEIGHT
LABELS is the --labels file of the same run (one little-endian 32-bit segment number per
pixel). Exits 0 and prints "features N" when the file is a FeatureCollection with one Feature
per segment, in order, whose Polygon covers exactly as many pixels as the label map gives the
segment: every ring closed, simple (no pixel corner twice), turning at every point, on the
pixel-corner grid of the picture, the exterior's signed area 1/2 sum(x[i] y[i+1] - x[i+1] y[i])
positive and every hole's negative, the areas summing to the pixel count. Otherwise prints
what is wrong and exits 1.
"""
import array
import json
import sys

KEYS = ("index", "parent", "touches_border", "selected", "group")


def twice_area(ring):
    return sum(ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1] for i in range(len(ring) - 1))


def check_ring(ring, width, height, where):
    if len(ring) < 5 or ring[0] != ring[-1]:
        raise ValueError(f"{where}: not a closed ring of at least four corners: {ring[:6]}")
    corners = ring[:-1]
    if len({tuple(p) for p in corners}) != len(corners):
        raise ValueError(f"{where}: a corner occurs twice")
    for k, (x, y) in enumerate(corners):
        if not (isinstance(x, int) and isinstance(y, int) and 0 <= x <= width and 0 <= y <= height):
            raise ValueError(f"{where}: point {x},{y} is no pixel corner of the picture")
        (ax, ay), (bx, by) = corners[k - 1], corners[(k + 1) % len(corners)]
        if (ax != x and ay != y) or (bx != x and by != y):
            raise ValueError(f"{where}: the edge to {x},{y} runs along no pixel edge")
        if (ax == x) == (bx == x):
            raise ValueError(f"{where}: {x},{y} is no corner")
    return twice_area(ring)


def check(path, labels_path, width, height):
    with open(path, encoding="utf-8") as handle:
        collection = json.load(handle)
    labels = array.array("I")
    with open(labels_path, "rb") as handle:
        labels.frombytes(handle.read())
    if sys.byteorder != "little":
        labels.byteswap()
    if len(labels) != width * height:
        raise ValueError(f"{len(labels)} labels for {width} x {height} pixels")
    pixels = [0] * (max(labels) + 1 if labels else 0)
    for label in labels:
        pixels[label] += 1
    if collection.get("type") != "FeatureCollection" or "unit" not in collection:
        raise ValueError("no FeatureCollection with a unit")
    features = collection["features"]
    if len(features) != len(pixels):
        raise ValueError(f"{len(features)} features for {len(pixels)} segments")
    for index, feature in enumerate(features):
        where = f"segment {index}"
        properties = feature["properties"]
        if feature["type"] != "Feature" or feature["id"] != index or properties["index"] != index:
            raise ValueError(f"{where}: type, id or index wrong")
        if any(key not in properties for key in KEYS) or len(properties) != len(KEYS) + 34:
            raise ValueError(f"{where}: properties {sorted(properties)}")
        geometry = feature["geometry"]
        if geometry["type"] != "Polygon":
            raise ValueError(f"{where}: a {geometry['type']}")
        rings = geometry["coordinates"]
        areas = [check_ring(ring, width, height, f"{where} ring {k}") for k, ring in enumerate(rings)]
        if areas[0] <= 0 or any(a >= 0 for a in areas[1:]):
            raise ValueError(f"{where}: ring areas {areas}: the exterior must be positive, the holes negative")
        if sum(areas) != 2 * pixels[index] or properties["area"] != pixels[index]:
            raise ValueError(f"{where}: area {sum(areas) / 2} (property {properties['area']}) for {pixels[index]} pixels")
    print(f"features {len(features)}")


if __name__ == "__main__":
    try:
        check(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    except (ValueError, KeyError, IndexError, TypeError) as problem:
        print(f"check_geojson: {problem}")
        sys.exit(1)
