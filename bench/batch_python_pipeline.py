#!/usr/bin/python3
"""batch_python_pipeline.py IMAGES_DIR OUT.csv: the nearest equivalent of
`tilvax-cli batch IMAGES_DIR --fraction 0.4` with OpenCV and scikit-image, one image after
another, as a Python user would write it: the grey image thresholded at 0.4 of its range, the
pixels above and those below labelled as connected components (so that, as in Tilvax, every
pixel belongs to a segment), their stats from cv2.connectedComponentsWithStats, their
measurements from skimage.measure.regionprops_table (area, centroid, moments, eccentricity,
perimeter, mean intensity), and one table of every region of every image written as CSV."""
import pathlib
import sys

import cv2
import numpy as np
import pandas as pd
from skimage.measure import regionprops_table

PROPERTIES = ("label", "area", "centroid", "moments", "eccentricity", "perimeter", "intensity_mean")


def measure(path):
    image = cv2.imread(str(path), cv2.IMREAD_COLOR)
    grey = cv2.cvtColor(image, cv2.COLOR_BGR2GRAY)
    low, high = int(grey.min()), int(grey.max())
    level = low + 0.4 * (high - low)
    above = (grey > level).astype(np.uint8)
    count_above, labels_above, stats_above, _ = cv2.connectedComponentsWithStats(above, connectivity=4)
    count_below, labels_below, stats_below, _ = cv2.connectedComponentsWithStats(1 - above, connectivity=4)
    # One label image: the components above the level, then those below after them.
    labels = np.where(above == 1, labels_above, labels_below + count_above - 1).astype(np.int32)
    table = pd.DataFrame(regionprops_table(labels, intensity_image=grey, properties=PROPERTIES))
    table["bbox_area"] = np.concatenate((stats_above[1:, cv2.CC_STAT_WIDTH] * stats_above[1:, cv2.CC_STAT_HEIGHT],
                                         stats_below[1:, cv2.CC_STAT_WIDTH] * stats_below[1:, cv2.CC_STAT_HEIGHT]))
    table.insert(0, "image", str(path))
    return table


def main():
    files = sorted(p for p in pathlib.Path(sys.argv[1]).iterdir() if p.suffix.lower() in (".png", ".jpg", ".jpeg"))
    tables = [measure(p) for p in files]
    pd.concat(tables).to_csv(sys.argv[2], index=False)


if __name__ == "__main__":
    main()
