"""Reading from many threads at once: the same results as one thread, and the interpreter lock is
released while the engine reads."""

import os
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
