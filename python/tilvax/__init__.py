"""Tilvax on numpy arrays: segment a colour photograph, measure its segments, write its outlines.

    import tilvax
    image = tilvax.read_image("photo.jpg")          # H x W x 3 uint8, RGB, top row first
    seg = tilvax.segment(image, fraction=0.45, select=("area:over:50",))
    seg.count, seg.labels, seg.features["area"], seg.to_pandas()
    seg.svg(), seg.html("photo.jpg"), seg.geojson(), seg.report(shown="all"), seg.render()

The options and their words are those of ``tilvax-cli segment``. The analysis runs with the
GIL released, so threads analyse several images at once; ``tilvax.dask`` spreads a collection
of files over a Dask cluster.
"""

from ._tilvax import FEATURE_NAMES, ImageReadError, Segmentation, read_image, segment

__all__ = ["FEATURE_NAMES", "ImageReadError", "Segmentation", "read_image", "segment"]


def _to_pandas(self):
    """The feature table as a pandas DataFrame: one row per segment (index "index"), the 34
    features as columns under their snake_case names, in pixel units, as the CSV table."""
    try:
        import pandas
    except ImportError as error:
        raise ImportError("Segmentation.to_pandas() needs pandas (Debian: python3-pandas)") from error
    frame = pandas.DataFrame(self.features, columns=list(FEATURE_NAMES))
    frame.index.name = "index"
    return frame


Segmentation.to_pandas = _to_pandas
