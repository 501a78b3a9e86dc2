#!/usr/bin/python3
"""batch_photos.py PHOTOS_DIR OUT_DIR [COUNT]: COUNT (64) photographs of 1920 x 1080 for the
batch throughput benchmark, each a different crop of one of the photographs in PHOTOS_DIR
scaled up, turned or mirrored, its brightness and contrast moved and a little noise added, so
that no two files segment alike. Even ones are written as PNG, odd ones as JPEG (quality 90).
The same seed gives the same files."""
import pathlib
import sys

import cv2
import numpy as np


def main():
    photos = sorted(pathlib.Path(sys.argv[1]).glob("*.bmp"))
    out = pathlib.Path(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    out.mkdir(parents=True, exist_ok=True)
    pictures = [cv2.imread(str(p), cv2.IMREAD_COLOR) for p in photos]
    random = np.random.default_rng(26)
    for k in range(count):
        picture = pictures[k % len(pictures)]
        height, width = picture.shape[:2]
        # A 16:9 part of at least half the width, anywhere in the photograph.
        part_width = int(random.uniform(0.5, 1.0) * width)
        part_height = min(height, part_width * 9 // 16)
        x = int(random.integers(0, width - part_width + 1))
        y = int(random.integers(0, height - part_height + 1))
        part = picture[y:y + part_height, x:x + part_width]
        if random.random() < 0.5:
            part = part[:, ::-1]
        image = cv2.resize(part, (1920, 1080), interpolation=cv2.INTER_CUBIC).astype(np.float32)
        image = image * random.uniform(0.8, 1.2) + random.uniform(-20, 20)
        image += random.normal(0, 3, image.shape)
        image = np.clip(image, 0, 255).astype(np.uint8)
        name = out / (f"photo_{k:03d}." + ("png" if k % 2 == 0 else "jpg"))
        params = [cv2.IMWRITE_JPEG_QUALITY, 90] if k % 2 else []
        cv2.imwrite(str(name), image, params)


if __name__ == "__main__":
    main()
