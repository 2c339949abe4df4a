#!/usr/bin/python3
"""Throughput of the Python package over the corpus: drawings/s and MB/s in one process, with two
threads, and on a Dask LocalCluster of two worker processes; and the module's own cost per drawing
against the same extraction called directly from C++ (vellumex-native-batch).

usage: bench/python_bench.py [--build DIR] [--corpus DIR] [--rounds N]

Every figure reads the whole corpus N times (default 3) and gives the best of three runs in wall
time; the cluster's start-up is timed on its own and left out of its figure.
"""

import argparse
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def best_of(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def line(label, drawings, megabytes, seconds):
    print(f"{label:<34} {drawings / seconds:9.1f} drawings/s {megabytes / seconds:8.2f} MB/s   ({seconds:.3f} s)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    parser.add_argument("--rounds", type=int, default=3)
    arguments = parser.parse_args()
    sys.path.insert(0, os.path.join(arguments.build, "python"))
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [os.path.join(arguments.build, "python"),
                                                             os.environ.get("PYTHONPATH")]))
    import vellumex
    import vellumex.dask
    from distributed import Client, LocalCluster

    paths = vellumex.dask.drawing_paths(arguments.corpus)
    if not paths:
        sys.exit(f"no drawing under {arguments.corpus}")
    work = paths * arguments.rounds
    drawings = len(work)
    megabytes = sum(os.path.getsize(path) for path in work) / 1e6
    print(f"vellumex from {os.path.dirname(vellumex.__file__)}")
    print(f"{len(paths)} drawings, {megabytes / arguments.rounds:.1f} MB, read {arguments.rounds} times per run")

    for path in paths:  # warm the page cache and load every plug-in once
        vellumex.read(path)

    serial = best_of(3, lambda: [vellumex.read(path) for path in work])
    line("1 process, 1 thread", drawings, megabytes, serial)

    def two_threads():
        with ThreadPoolExecutor(max_workers=2) as pool:
            list(pool.map(vellumex.read, work))

    line("1 process, 2 threads", drawings, megabytes, best_of(3, two_threads))

    start = time.perf_counter()
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        started = time.perf_counter() - start
        client.run(lambda: [vellumex.read(path) for path in paths])  # warm the workers
        cluster_time = best_of(3, lambda: vellumex.dask.extract_archive(work).compute())
    line("LocalCluster, 2 worker processes", drawings, megabytes, cluster_time)
    print(f"{'':<34} (cluster start-up {started:.2f} s, not counted)")

    native = os.path.join(arguments.build, "bin", "vellumex-native-batch")
    if not os.path.exists(native):
        print(f"{native} not built: no C++ reference")
        return

    def native_seconds():
        # The reference's own clock: its process start and the loading of the plug-ins are left out.
        output = subprocess.run([native, "--rounds", str(arguments.rounds), *paths], check=True,
                                capture_output=True, text=True).stdout
        return json.loads(output)["seconds"]

    native_time = min(native_seconds() for _ in range(3))
    line("C++ direct (same extraction)", drawings, megabytes, native_time)
    overhead = (serial - native_time) / drawings * 1e6
    print(f"Python cost per drawing: {overhead:.0f} µs ({100 * (serial - native_time) / native_time:.1f} % over C++)")


if __name__ == "__main__":
    main()
