"""Analyses on several Python threads at once give what each gives alone."""

import threading

import numpy as np

import tilvax

CASES = [("astronaut", dict(fraction=0.4, blur=1.0, select=("area:over:40",))),
         ("coffee", dict(method="watershed", fraction=0.5, blur=2.0, distance="gray", passes=2, connect=("pairs",)))]


def outcome(seg):
    return seg.count, seg.labels.copy(), {k: v.copy() for k, v in seg.features.items()}, seg.svg(), seg.report()


def assert_same(a, b):
    assert a[0] == b[0]
    np.testing.assert_array_equal(a[1], b[1])
    for name in a[2]:
        np.testing.assert_array_equal(a[2][name], b[2][name], err_msg=name)
    assert a[3:] == b[3:]


def test_two_threads_on_different_images_give_the_results_of_each_alone(photo):
    images = [tilvax.read_image(photo(name)) for name, _ in CASES]
    alone = [outcome(tilvax.segment(image, **options)) for image, (_, options) in zip(images, CASES)]
    assert alone[0][0] != alone[1][0]
    runs = 6
    results = [[] for _ in CASES]
    start = threading.Barrier(len(CASES))

    def analyse(k):
        start.wait()
        for _ in range(runs):
            results[k].append(outcome(tilvax.segment(images[k], **CASES[k][1])))

    threads = [threading.Thread(target=analyse, args=(k,)) for k in range(len(CASES))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(len(CASES)):
        assert len(results[k]) == runs
        for result in results[k]:
            assert_same(result, alone[k])


def test_two_threads_asking_one_segmentation_get_the_same_texts(photo):
    seg = tilvax.segment(photo("chelsea"), fraction=0.4, select=("area:over:30",))
    expected = [seg.report(shown="all"), seg.report(), [r.tolist() for r in seg.contour(5)]]
    found = []

    def ask():
        for _ in range(20):
            found.append([seg.report(shown="all"), seg.report(), [r.tolist() for r in seg.contour(5)]])

    threads = [threading.Thread(target=ask) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(found) == 40 and all(f == expected for f in found)
