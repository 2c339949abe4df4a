"""Reading from many threads at once: the same results as one thread, and the interpreter lock is
released while the engine reads."""

import os
import pathlib
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import vellumex
from vellumex.dask import read_record


def test_eight_threads_give_the_serial_results(corpus_paths, serial_records):
    work = corpus_paths * 8
    with ThreadPoolExecutor(max_workers=8) as pool:
        records = list(pool.map(read_record, work))
    assert records == serial_records * 8


def test_other_threads_run_while_a_drawing_is_read(corpus_paths):
    # With a long switch interval a thread gives the lock up only when it blocks or calls code that
    # releases it; a read that kept the lock would leave the counting thread no moment to run.
    drawing = max(corpus_paths, key=os.path.getsize)
    counter = 0
    stop = threading.Event()

    def count():
        nonlocal counter
        while not stop.is_set():
            counter += 1

    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.5)
    counting = threading.Thread(target=count)
    try:
        counting.start()
        time.sleep(0.01)  # the counting thread runs; the next line takes the lock back
        # On a busy machine the counting thread may not be woken within one read: a few reads, all
        # far shorter together than the switch interval.
        progress = []
        while len(progress) < 5 and not any(progress):
            before = counter
            vellumex.read(drawing)
            progress.append(counter - before)
    finally:
        stop.set()
        counting.join()
        sys.setswitchinterval(interval)
    assert any(progress), progress


def test_a_drawing_of_many_texts_makes_no_item_objects_until_they_are_used(tmp_path):
    """Python objects can only be made with the lock held: a read makes none for its items, so two
    threads reading large drawings spend almost all their time without the lock."""
    drawing = tmp_path / "large.dxf"
    writer = pathlib.Path(__file__).resolve().parents[2] / "bench" / "text_heavy_dxf.py"
    subprocess.run([sys.executable, str(writer), "50000", str(drawing)], check=True)
    vellumex.read(drawing)  # the plug-in is loaded
    before = sys.getallocatedblocks()
    result = vellumex.read(drawing)
    made = sys.getallocatedblocks() - before
    assert len(result.items) == 50000
    assert made < 1000, f"{made} Python objects made by one read"
    assert result.items[-1].text == "Label 49999 of row 499, column 99"
    assert "".join(item.text + "\n" for item in result.items) == result.text
