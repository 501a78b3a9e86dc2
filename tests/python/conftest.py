"""Shared fixtures of the Python module's tests: the build, the photographs, tilvax-cli.

Run from the source tree after the build: PYTHONPATH=build/python /usr/bin/python3 -m pytest
tests/python (TILVAX_BUILD names another build directory)."""

import os
import pathlib
import sys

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
