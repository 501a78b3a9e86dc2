"""tilvax.segment against tilvax-cli segment, and the ways an image can be handed to it."""

import pathlib
import subprocess

import numpy as np
import pandas
import pytest

import tilvax

# (photo, keyword arguments, the same as tilvax-cli options)
CLI_CASES = [
    ("chelsea", dict(fraction=0.4, select=("area:over:50",)), ["--fraction", "0.4", "--select", "area:over:50"]),
    ("astronaut", dict(method="watershed", blur=2.0, distance="gray", passes=2, select=("elliptic:over:0.8",)),
     ["--method", "watershed", "--blur", "2", "--distance", "gray", "--passes", "2", "--select", "elliptic:over:0.8"]),
    ("coffee", dict(method="edgedif", fraction=0.3, select=("area:under:40", "border:under"), connect=("pairs",)),
     ["--method", "edgedif", "--fraction", "0.3", "--select", "area:under:40", "--select", "border:under",
      "--connect", "pairs"]),
    ("chelsea", dict(method="watershed", fraction=0.2, distance="huesat", pixels=False, unit_length=0.25,
                     select=("hashole:over",), connect=("holes",)),
     ["--method", "watershed", "--fraction", "0.2", "--distance", "huesat", "--pixels", "off", "--unit-length",
      "0.25", "--select", "hashole:over", "--connect", "holes"]),
    ("coffee", dict(fraction=0.5, threshold_type="onegroup", select=("aspect:over:2",)),
     ["--fraction", "0.5", "--threshold-type", "onegroup", "--select", "aspect:over:2"]),
]


def run_cli(cli, image, args, out):
    files = {name: out / name for name in
             ["f.csv", "labels.bin", "topology.txt", "render.png", "code.svg", "code.htm", "all.geojson", "report.txt"]}
    command = [str(cli), "segment", image, *args, "--shown", "all",
               "--features", files["f.csv"], "--labels", files["labels.bin"], "--topology", files["topology.txt"],
               "--render", files["render.png"], "--svg", files["code.svg"], "--html", files["code.htm"],
               "--geojson", files["all.geojson"], "--report", files["report.txt"]]
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, check=True)
    counts = dict(line.split(" ", 1) for line in done.stdout.splitlines())
    return counts, files


def text(path):
    return path.read_bytes().decode()


def assert_same_table(frame, expected):
    assert list(frame.columns) == list(expected.columns)
    for name in expected.columns:
        np.testing.assert_array_equal(frame[name].to_numpy(np.float32), expected[name].to_numpy(np.float32),
                                      err_msg=name)


@pytest.mark.parametrize("name,options,args", CLI_CASES, ids=[f"{c[0]}-{' '.join(c[2])}" for c in CLI_CASES])
def test_gives_what_the_command_line_writes(cli, photo, tmp_path, name, options, args):
    image = photo(name)
    counts, files = run_cli(cli, image, args, tmp_path)
    seg = tilvax.segment(image, **options)

    assert seg.count == int(counts["segments"]) > 10
    assert int(seg.selected.sum()) == seg.selected_count == int(counts["selected"])
    labels = np.fromfile(files["labels.bin"], dtype="<u4").reshape(seg.height, seg.width)[::-1]
    np.testing.assert_array_equal(seg.labels, labels)
    table = pandas.read_csv(files["f.csv"], index_col="index")
    assert_same_table(seg.to_pandas(), table)
    topology = [line.split() for line in files["topology.txt"].read_text().splitlines()]
    parents = np.array([int(row[1]) for row in topology])
    np.testing.assert_array_equal(seg.parent, np.where(parents == seg.width * seg.height, -1, parents))
    np.testing.assert_array_equal(seg.touches_border, [row[2] == "1" for row in topology])
    np.testing.assert_array_equal(seg.render(), tilvax.read_image(str(files["render.png"])))
    assert seg.svg() == text(files["code.svg"])
    assert seg.html(image) == text(files["code.htm"])
    assert seg.geojson() == text(files["all.geojson"])
    assert seg.report(shown="all") == text(files["report.txt"])


def test_labels_are_a_read_only_view_that_agrees_with_the_features(photo):
    seg = tilvax.segment(photo("chelsea"), fraction=0.5)
    labels = seg.labels
    assert labels.shape == (300, 451) and labels.dtype == np.uint32
    assert np.shares_memory(labels, seg.labels), "each access is a view on the same storage"
    assert not labels.flags.writeable
    with pytest.raises(ValueError):
        labels[0, 0] = 1
    np.testing.assert_array_equal(np.bincount(labels.ravel(), minlength=seg.count), seg.features["area"])
    # row_mean is the mean stored row, counted from the bottom: the labels' rows from the top.
    rows = np.broadcast_to((seg.height - 1 - np.arange(seg.height))[:, None], labels.shape)
    sums = np.bincount(labels.ravel(), weights=rows.ravel(), minlength=seg.count)
    np.testing.assert_allclose(sums / seg.features["area"], seg.features["row_mean"], rtol=1e-5)


def test_to_pandas_has_the_34_features_by_name(photo):
    seg = tilvax.segment(photo("coffee"), fraction=0.3)
    frame = seg.to_pandas()
    assert frame.shape == (seg.count, 34)
    assert list(frame.columns) == list(tilvax.FEATURE_NAMES) == seg.feature_names
    assert frame.index.name == "index"
    for name in ("area", "perimeter", "moment_ccc"):
        np.testing.assert_array_equal(frame[name].to_numpy(), seg.features[name])
        assert seg.features[name].dtype == np.float32


def test_contours_are_the_geojson_rings_and_cover_the_area(photo):
    import json

    seg = tilvax.segment(photo("chelsea"), fraction=0.4)
    features = json.loads(seg.geojson())["features"]
    for k in range(seg.count):
        rings = seg.contour(k)
        assert [r.tolist() for r in rings] == features[k]["geometry"]["coordinates"]
        area = sum(0.5 * np.sum(r[:-1, 0] * r[1:, 1] - r[1:, 0] * r[:-1, 1]) for r in rings)
        assert area == seg.features["area"][k]
    with pytest.raises(IndexError, match="not one of the"):
        seg.contour(seg.count)


def same_result(a, b):
    assert a.count == b.count
    np.testing.assert_array_equal(a.labels, b.labels)
    for name in tilvax.FEATURE_NAMES:
        np.testing.assert_array_equal(a.features[name], b.features[name], err_msg=name)


@pytest.mark.parametrize("ending", ["bmp", "png", "jpg"])
def test_an_array_and_its_file_give_the_same_result(photo, save, tmp_path, ending):
    path = photo("chelsea") if ending == "bmp" else save(tilvax.read_image(photo("chelsea")),
                                                          tmp_path / f"chelsea.{ending}")
    image = tilvax.read_image(path)
    assert image.shape == (300, 451, 3) and image.dtype == np.uint8
    options = dict(fraction=0.45, blur=1.0, select=("area:over:20",))
    same_result(tilvax.segment(image, **options), tilvax.segment(path, **options))
    same_result(tilvax.segment(pathlib.Path(path), **options), tilvax.segment(path, **options))


@pytest.mark.parametrize("ending", ["bmp", "png", "tif"])
@pytest.mark.parametrize("width", [5, 6])
def test_read_image_gives_back_the_picture_rgb_from_the_top(save, tmp_path, ending, width):
    # Every pixel different, in each channel; widths of 5 and 6 pixels need row padding.
    picture = (np.arange(4 * width * 3).reshape(4, width, 3) * 7 % 256).astype(np.uint8)
    picture[0, 0] = (255, 0, 0)
    image = tilvax.read_image(save(picture, tmp_path / f"picture.{ending}"))
    np.testing.assert_array_equal(image, picture)
    assert image.flags.c_contiguous and image.flags.writeable


LAYOUTS = {
    "fortran order": np.asfortranarray,
    "every other column": lambda a: np.repeat(a, 2, axis=1)[:, ::2],
    "rgb of rgba": lambda a: np.concatenate([a, np.full(a.shape[:2] + (1,), 7, np.uint8)], axis=2)[:, :, :3],
    "flipped twice": lambda a: np.ascontiguousarray(a[::-1, ::-1])[::-1, ::-1],
    "channels last of channels first": lambda a: np.ascontiguousarray(a.transpose(2, 0, 1)).transpose(1, 2, 0),
}


@pytest.mark.parametrize("layout", LAYOUTS)
def test_any_memory_layout_gives_the_result_of_a_contiguous_array(photo, layout):
    image = tilvax.read_image(photo("chelsea"))
    view = LAYOUTS[layout](image)
    np.testing.assert_array_equal(view, image)
    same_result(tilvax.segment(view, fraction=0.35), tilvax.segment(image, fraction=0.35))


@pytest.mark.parametrize("image,message", [
    (np.zeros((8, 8, 3), np.float32), "uint8"),
    (np.zeros((8, 8, 3), np.int16), "uint8"),
    (np.zeros((8, 8, 3), bool), "uint8"),
    (np.zeros((8, 8), np.uint8), r"H x W x 3 .* shape \(8, 8\)"),
    (np.zeros((8, 8, 4), np.uint8), r"shape \(8, 8, 4\)"),
    (np.zeros((8, 8, 0), np.uint8), r"shape \(8, 8, 0\)"),
    (np.zeros((0, 8, 3), np.uint8), r"at least one row and one column, not shape \(0, 8, 3\)"),
    (np.zeros((8, 0, 3), np.uint8), r"at least one row and one column"),
    ([[1, 2, 3]], "uint8"),
])
def test_arrays_of_another_kind_are_refused(image, message):
    with pytest.raises(ValueError, match=message):
        tilvax.segment(image)


@pytest.mark.parametrize("options,message", [
    (dict(method="kmeans"), 'method needs threshold, label, watershed, binarize, edgedif or group, not "kmeans"'),
    (dict(method="group"), "needs colour groups"),
    (dict(fraction=1.5), "fraction needs a number from 0 to 1, not 1.5"),
    (dict(blur=-1), "blur needs a scale from 0 to 1000000"),
    (dict(distance="lab"), 'distance needs rgb, gray or huesat, not "lab"'),
    (dict(passes=256), "passes needs a whole number from 0 to 255, not 256"),
    (dict(select=("area:sideways",)), r'select needs NAME:over\|under\[:VALUE\]'),
    (dict(select=("area:over:x",)), '"area:over:x"'),
    (dict(select="area:over"), "a sequence of words"),
    (dict(connect=("full", 3)), "connect takes a sequence of words, not 3"),
    (dict(connect=("everything",)), 'connect needs full, partly, pairs, holes, selected or sameparent'),
    (dict(unit_length=0), "unit_length needs a number above 0, not 0"),
])
def test_wrong_options_are_refused_with_the_command_lines_words(photo, options, message):
    with pytest.raises(ValueError, match=message):
        tilvax.segment(photo("chelsea"), **options)


@pytest.mark.parametrize("make,reason", [
    (lambda d: d / "missing.png", "there is no such file"),
    (lambda d: d, "it is a folder"),
    (lambda d: (d / "text.png").write_text("not a picture at all") and d / "text.png", ""),
])
def test_an_unreadable_file_raises_the_command_lines_message(tmp_path, make, reason):
    path = make(tmp_path)
    for call in (tilvax.segment, tilvax.read_image):
        with pytest.raises(tilvax.ImageReadError, match=f"{path}: cannot read this image: {reason}") as error:
            call(str(path))
        assert isinstance(error.value, OSError)


def test_report_shows_the_features_asked_for(photo):
    seg = tilvax.segment(photo("coffee"), fraction=0.3, select=("area:over:200",))
    assert seg.selected_count > 1
    header = seg.report().splitlines()[0].split("\t")
    assert [h.strip() for h in header if h.strip() not in ("", "#")] == ["Blue mean", "Green mean", "Red mean"]
    assert seg.report(shown=["area", 20]) == seg.report(shown=(0, "perimeter"))
    assert seg.report(shown=[]).splitlines()[0] == "#\t\t"
    assert seg.report() == seg.report(shown=[6, 7, 8])
    with pytest.raises(ValueError, match="not one of tilvax.FEATURE_NAMES"):
        seg.report(shown=["areas"])


def test_code_takes_the_area_type_and_reduction(photo):
    seg = tilvax.segment(photo("chelsea"), fraction=0.4, select=("area:over:100",))
    html = seg.html("chelsea.bmp", area_type="circle")
    assert html.count('SHAPE="CIRCLE"') == seg.selected_count > 0
    assert len(seg.svg(poly_reduction=4)) < len(seg.svg())
    assert seg.svg(links=True).count("<a ") == seg.selected_count
    with pytest.raises(ValueError, match='area_type needs circle, rectangle, polygon or auto, not "oval"'):
        seg.html("x.png", area_type="oval")


def test_an_image_too_large_for_the_memory_is_refused_with_the_reason(photo, monkeypatch):
    image = tilvax.read_image(photo("coffee"))
    monkeypatch.setenv("TILVAX_MEMORY_LIMIT", "1M")
    reason = "the image of 600 x 400 pixels is too large to analyse here"
    with pytest.raises(tilvax.ImageReadError, match=f"cannot read this image: {reason}"):
        tilvax.segment(photo("coffee"))
    with pytest.raises(MemoryError, match=f"cannot analyse this image: {reason}"):
        tilvax.segment(image)
    monkeypatch.delenv("TILVAX_MEMORY_LIMIT")
    assert tilvax.segment(image).count > 0
