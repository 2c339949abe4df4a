"""Reading from many threads at once: the same results as one thread, and the interpreter lock is
released while the engine reads."""

import os
import threading
from concurrent.futures import ThreadPoolExecutor

import vellumex
from vellumex.dask import read_record


def test_eight_threads_give_the_serial_results(corpus_paths, serial_records):
    work = corpus_paths * 8
    with ThreadPoolExecutor(max_workers=8) as pool:
        records = list(pool.map(read_record, work))
    assert records == serial_records * 8


def test_other_threads_run_while_a_drawing_is_read(corpus_paths):
    largest = max(corpus_paths, key=os.path.getsize)
    counter = 0
    stop = threading.Event()

    def count():
        nonlocal counter
        while not stop.is_set():
            counter += 1

    counting = threading.Thread(target=count)
    counting.start()
    try:
        progress = []
        for _ in range(3):
            before = counter
            vellumex.read(largest)
            progress.append(counter - before)
    finally:
        stop.set()
        counting.join()
    # With the lock held through the read, the counting thread could not move at all.
    assert max(progress) > 1000, progress
