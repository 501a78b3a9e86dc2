"""tilvax.dask on a LocalCluster of two worker processes: the serial tables, and one error row."""

import pandas
import pytest

import tilvax
import tilvax.dask

OPTIONS = dict(fraction=0.4, select=("area:over:30",))


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("dask.distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


@pytest.fixture(scope="module")
def images(tmp_path_factory, photo, save):
    """Seven small pictures in three formats, made from the photographs, and one unreadable file
    in the middle."""
    folder = tmp_path_factory.mktemp("images")
    paths = []
    for name in ("astronaut", "chelsea", "coffee"):
        paths.append(photo(name))
        half = tilvax.read_image(photo(name))[::2, ::2]
        paths.append(save(half, folder / f"{name}_half.png"))
    paths.append(save(tilvax.read_image(photo("coffee"))[50:250, 100:400], folder / "coffee_crop.jpg"))
    broken = folder / "broken.png"
    broken.write_bytes(b"\x89PNG\r\n\x1a\n but not a picture")
    paths.insert(3, str(broken))
    assert len(paths) == 8
    return paths, str(broken)


def serial_table(paths):
    tables = []
    for path in paths:
        table = tilvax.segment(path, **OPTIONS).to_pandas().reset_index()
        table.insert(0, "image", path)
        tables.append(table)
    return pandas.concat(tables, ignore_index=True)


def test_segment_files_gives_the_serial_tables_and_one_error_row(client, images):
    paths, broken = images
    features, errors = tilvax.dask.segment_files(paths, **OPTIONS)
    expected = serial_table([p for p in paths if p != broken])
    pandas.testing.assert_frame_equal(features, expected)
    assert list(features.columns[:2]) == ["image", "index"] and features.shape[1] == 36
    assert list(errors.columns) == ["image", "error"]
    assert errors["image"].tolist() == [broken]
    assert errors["error"][0].startswith(f"{broken}: cannot read this image: ")


def test_segment_files_with_the_client_named_and_a_bag_agree(client, images):
    paths, broken = images
    named = tilvax.dask.segment_files(paths[2:5], client=client, **OPTIONS)
    results = tilvax.dask.segment_bag(paths[2:5], **OPTIONS).compute()
    assert [r.image for r in results] == paths[2:5]
    assert [r.error is None for r in results] == [p != broken for p in paths[2:5]]
    pandas.testing.assert_frame_equal(named.features, serial_table([p for p in paths[2:5] if p != broken]))
    pandas.testing.assert_frame_equal(
        pandas.concat([r.table for r in results if r.table is not None], ignore_index=True), named.features)


def test_a_wrong_option_is_refused_before_any_task(client, images):
    with pytest.raises(ValueError, match="fraction needs a number from 0 to 1"):
        tilvax.dask.segment_files(images[0], fraction=2.0)
