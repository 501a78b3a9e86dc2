#!/usr/bin/python3
"""The Python module against scikit-image, and a Dask cluster against a serial loop.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_compare.py [--images 64] [--workers 4]

1. One 1920 x 1080 picture, thresholded into two classes (every 4-connected patch of one class
   a segment): tilvax.segment, which measures all 34 features, against skimage.measure.label
   with regionprops_table (area, centroid, moments, perimeter, mean intensity) on the same
   two-class picture. Both find the same segments; the script checks that they do.
2. 64 photographs (PNG files of 1920 x 1080, or --size) through tilvax.dask.segment_files on a
   LocalCluster of 4 single-threaded workers (processes, then threads of one process), against
   the same tasks in a serial loop.
It needs scikit-image and OpenCV's Python module besides the package's own (Debian:
python3-skimage, python3-opencv; tools/install-deps.sh does not install them, as no test
needs them). Each time is the best of a few runs; the machine's load average is printed beside them, since
other work on the machine slows any of them.
"""

import argparse
import os
import pathlib
import tempfile
import time

import cv2
import numpy as np
from skimage import measure

import tilvax
import tilvax.dask

PHOTOS = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data"


def best(runs, call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return min(times), result


def two_class_picture(width, height):
    """A photograph resampled to width x height and cut at its mean grey level: RGB with every
    pixel black or white, and the grey photograph the intensities are measured on."""
    photo = cv2.resize(cv2.imread(str(PHOTOS / "coffee.bmp")), (width, height), interpolation=cv2.INTER_CUBIC)
    grey = cv2.cvtColor(photo, cv2.COLOR_BGR2GRAY)
    binary = np.where(grey > grey.mean(), 255, 0).astype(np.uint8)
    return np.repeat(binary[:, :, None], 3, axis=2), grey


def compare_with_skimage(runs):
    picture, grey = two_class_picture(1920, 1080)
    # Half way between the two classes: every 4-connected patch of one class is a segment.
    tilvax_time, seg = best(runs, lambda: tilvax.segment(picture, fraction=0.5))
    one_thread, _ = best(runs, lambda: tilvax.segment(picture, fraction=0.5, threads=1))

    def scikit():
        # background=2 matches no pixel, so both classes are labelled, 4-connected.
        labels = measure.label(picture[:, :, 0], background=2, connectivity=1)
        return labels, measure.regionprops_table(labels, intensity_image=grey,
                                                 properties=("area", "centroid", "moments", "perimeter",
                                                             "mean_intensity"))

    scikit_time, (labels, table) = best(max(1, runs // 2), scikit)
    assert labels.max() == seg.count, (labels.max(), seg.count)
    assert sorted(table["area"]) == sorted(seg.features["area"].astype(int)), "the same segments"
    print(f"1920 x 1080, {seg.count} segments:")
    print(f"  tilvax.segment (34 features)           {tilvax_time * 1000:8.1f} ms"
          f"   ({one_thread * 1000:.1f} ms on one thread)")
    print(f"  skimage label + regionprops_table      {scikit_time * 1000:8.1f} ms")
    print(f"  tilvax is {scikit_time / tilvax_time:.1f} x faster ({scikit_time / one_thread:.1f} x on one thread)")


def make_images(folder, count, size):
    photos = [cv2.imread(str(PHOTOS / f"{name}.bmp")) for name in ("astronaut", "chelsea", "coffee")]
    paths = []
    for k in range(count):
        photo = photos[k % len(photos)]
        # A different picture each time: shifted, mirrored every other time.
        picture = cv2.resize(np.roll(photo, 17 * k, axis=1), size, interpolation=cv2.INTER_CUBIC)
        if k % 2:
            picture = picture[:, ::-1]
        paths.append(str(folder / f"image{k:02d}.png"))
        cv2.imwrite(paths[-1], picture)
    return paths


def compare_cluster(count, size, workers, runs, options):
    import dask
    from dask.distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as folder:
        paths = make_images(pathlib.Path(folder), count, size)
        serial_time, serial = best(runs, lambda: [tilvax.dask.segment_table(p, **options) for p in paths])
        segments = sum(len(r.table) for r in serial)
        print(f"{count} images of {size[0]} x {size[1]} ({segments} segments), options {options}:")
        print(f"  serial loop{serial_time:59.2f} s")
        # Worker processes, as on a cluster: as Dask starts them, with MALLOC_TRIM_THRESHOLD_
        # set, which also switches off glibc's adaptive mmap threshold (every large array of
        # every analysis is then mapped afresh and faulted in), and without that variable; then
        # worker threads of one process, which the analysis allows because it releases the GIL.
        environ = dask.config.get("distributed.nanny.pre-spawn-environ")
        untrimmed = {k: v for k, v in environ.items() if k != "MALLOC_TRIM_THRESHOLD_"}
        variants = (("processes", True, environ), ("processes, no MALLOC_TRIM_THRESHOLD_", True, untrimmed),
                    ("threads of one process", False, environ))
        for kind, processes, spawn_environ in variants:
            # Set for the whole life of the cluster: the workers take it when they start. Dask
            # sets these variables in this process too, which its next workers would inherit.
            dask.config.set({"distributed.nanny.pre-spawn-environ": spawn_environ})
            for name in environ:
                if name in started_environ:
                    os.environ[name] = started_environ[name]
                else:
                    os.environ.pop(name, None)
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=processes,
                              dashboard_address=None) as cluster:
                with Client(cluster) as client:
                    tilvax.dask.segment_files(paths[:workers], **options)  # the workers import tilvax
                    cluster_time, result = best(runs, lambda: tilvax.dask.segment_files(paths, client=client,
                                                                                        **options))
            dask.config.set({"distributed.nanny.pre-spawn-environ": environ})
            assert len(result.features) == segments and result.errors.empty
            print(f"  LocalCluster, {workers} workers, {kind:38} {cluster_time:6.2f} s"
                  f"   speed-up {serial_time / cluster_time:.2f} x")


# This process's environment as it started, before any cluster set variables in it.
started_environ = dict(os.environ)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--images", type=int, default=64)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--size", default="1920x1080", help="WIDTHxHEIGHT of the cluster's images")
    args = parser.parse_args()
    print(f"load average before: {' '.join(f'{v:.2f}' for v in os.getloadavg())}, {os.cpu_count()} cores")
    compare_with_skimage(args.runs * 2)
    options = dict(fraction=0.4, blur=1.0, select=("area:over:50",))
    size = tuple(int(v) for v in args.size.split("x"))
    compare_cluster(args.images, size, args.workers, args.runs, dict(options, threads=1))
    compare_cluster(args.images, size, args.workers, args.runs, options)
    print(f"load average after: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")


if __name__ == "__main__":
    main()
