"""A collection of image files through a Dask cluster: one task per image.

    from dask.distributed import Client, LocalCluster
    import tilvax.dask
    client = Client(LocalCluster(n_workers=4, threads_per_worker=1))
    features, errors = tilvax.dask.segment_files(paths, fraction=0.4)

The same code runs on a cluster started by hand (``dask scheduler`` on one machine,
``dask worker tcp://SCHEDULER:8786`` on the others) with ``Client("tcp://SCHEDULER:8786")``.
"""

from collections import namedtuple

import pandas

import tilvax

#: What segment_files returns: ``features``, the feature tables of the images read, in the
#: order of the paths, each row with its ``image`` and segment ``index`` before the 34
#: features; ``errors``, one row per image that failed, with its ``image`` and ``error``.
FileTables = namedtuple("FileTables", ["features", "errors"])

#: One element of segment_bag: the image's path, its feature table (None when it failed) and
#: why it failed (None when it did not).
ImageTable = namedtuple("ImageTable", ["image", "table", "error"])

_ERROR_COLUMNS = ["image", "error"]


def _empty_features():
    return pandas.DataFrame(columns=["image", "index", *tilvax.FEATURE_NAMES])


def segment_table(path, **options):
    """One image's task: its feature table with ``image`` and ``index`` columns first, or the
    reason it could not be analysed. Never raises for a bad image, so that one file cannot
    lose the run."""
    path = str(path)
    try:
        table = tilvax.segment(path, **options).to_pandas().reset_index()
    except Exception as error:  # an unreadable file, no memory for it, anything else of this image's
        return ImageTable(path, None, str(error) or type(error).__name__)
    table.insert(0, "image", path)
    return ImageTable(path, table, None)


def _check_options(options):
    # A wrong option is the caller's mistake, not one image's: refuse it before any task runs.
    import numpy

    tilvax.segment(numpy.zeros((1, 1, 3), numpy.uint8), **options)


def _collect(results):
    tables = [r.table for r in results if r.table is not None]
    errors = [(r.image, r.error) for r in results if r.error is not None]
    features = pandas.concat(tables, ignore_index=True) if tables else _empty_features()
    return FileTables(features, pandas.DataFrame(errors, columns=_ERROR_COLUMNS))


def segment_files(paths, client=None, **options):
    """Segments every image file with ``tilvax.segment``'s options, one task per image on the
    dask.distributed ``client`` (the current one when None), and returns a ``FileTables``:
    ``features`` concatenated in the order of ``paths``, ``errors`` one row per image that
    could not be read or analysed."""
    from dask.distributed import get_client, wait

    _check_options(options)
    client = client if client is not None else get_client()
    paths = [str(p) for p in paths]
    futures = client.map(segment_table, paths, pure=False, **options)
    wait(futures)
    # A task that never returned (its worker died on it every time it was tried) is an error
    # row too; the others' tables are kept.
    results = [f.result() if f.status == "finished" else ImageTable(p, None, f"{type(f.exception()).__name__}: "
                                                                          f"{f.exception()}")
               for p, f in zip(paths, futures)]
    return _collect(results)


def segment_bag(paths, **options):
    """A dask bag of ``ImageTable``, one per image, in the order of ``paths``, each computed
    by a task of its own when the bag is: for collections whose tables do not fit in memory
    together (``bag.map(lambda r: ...)`` reduces each table where it was made)."""
    import dask.bag

    _check_options(options)
    paths = [str(p) for p in paths]
    bag = dask.bag.from_sequence(paths, npartitions=max(1, len(paths)))
    return bag.map(segment_table, **options)
