"""Shared fixtures of the Python module's tests: the build, the photographs, tilvax-cli.

Run from the source tree after the build: PYTHONPATH=build/python /usr/bin/python3 -m pytest
tests/python (TILVAX_BUILD names another build directory)."""

import os
import pathlib
import struct
import subprocess
import sys

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("TILVAX_BUILD", ROOT / "build"))
PHOTOS = ROOT / "tests" / "data"

if not any(pathlib.Path(p).resolve() == (BUILD / "python").resolve() for p in sys.path if p):
    sys.path.insert(0, str(BUILD / "python"))


def pytest_configure(config):
    # Debian's dask starts tornado's loop the way tornado 6.2 deprecates; nothing of ours.
    config.addinivalue_line("filterwarnings", "ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="session")
def cli():
    path = BUILD / "tilvax-cli"
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return path


@pytest.fixture(scope="session")
def photo():
    """The path of one of the test photographs (astronaut 512 x 512, chelsea 451 x 300 whose
    rows need padding, coffee 600 x 400)."""
    return lambda name: str(PHOTOS / f"{name}.bmp")


def bmp_bytes(image):
    """An H x W x 3 RGB array as a 24-bit BMP file: rows bottom first, BGR, padded to 4 bytes."""
    height, width, _ = image.shape
    row = 3 * width + (-3 * width) % 4
    rows = np.zeros((height, row), np.uint8)
    rows[:, : 3 * width] = image[::-1, :, ::-1].reshape(height, 3 * width)
    header = struct.pack("<2sIHHI", b"BM", 54 + rows.size, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, rows.size, 2835, 2835, 0, 0)
    return header + info + rows.tobytes()


@pytest.fixture(scope="session")
def save(cli, tmp_path_factory):
    """save(image, path): the RGB array as the file `path` names, in the format of its ending
    (BMP, or PNG, JPEG or TIFF as tilvax-cli --write-image writes them)."""
    scratch = tmp_path_factory.mktemp("bmp")

    def write(image, path):
        path = pathlib.Path(path)
        if path.suffix.lower() == ".bmp":
            path.write_bytes(bmp_bytes(image))
            return str(path)
        bmp = scratch / (path.stem + ".bmp")
        bmp.write_bytes(bmp_bytes(image))
        subprocess.run([str(cli), "segment", str(bmp), "--write-image", str(path)], check=True, capture_output=True)
        return str(path)

    return write
