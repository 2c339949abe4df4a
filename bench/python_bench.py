#!/usr/bin/python3
"""Throughput of the Python package over the corpus: drawings/s and MB/s in one process, with two
threads, and on a Dask LocalCluster of two worker processes; and the module's own cost per drawing
against the same extraction called directly from C++ (vellumex-native-batch).

usage: bench/python_bench.py [--build DIR] [--corpus DIR] [--rounds N] [--runs R] [--large TEXTS]
                              [--large-only]

Every figure reads the whole corpus N times (default 3) and is the best of R runs (default 5) in
wall time. The cluster's start-up is timed on its own and left out. The cost per drawing compares
processor time, which other work on a shared machine does not inflate.

Then one large drawing (a DXF of TEXTS texts, default 100 000, made by text_heavy_dxf.py): read
twice by one thread and once by each of two threads, the speed-up of the two threads (2.0 when
nothing holds the interpreter lock), and how long read() holds it for that drawing.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def best_of(runs, work):
    """The least wall and processor time (of this process) of `runs` runs of work(run)."""
    walls, cpus = [], []
    for run in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        work(run)
        walls.append(time.perf_counter() - wall)
        cpus.append(time.process_time() - cpu)
    return min(walls), min(cpus)


def line(label, drawings, megabytes, seconds):
    print(f"{label:<44} {drawings / seconds:8.1f} drawings/s {megabytes / seconds:8.2f} MB/s  ({seconds:.3f} s)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large", type=int, default=100000, metavar="TEXTS")
    parser.add_argument("--large-only", action="store_true", help="only the large drawing")
    arguments = parser.parse_args()
    # distributed sets MALLOC_TRIM_THRESHOLD_ in this process's environment for its workers; the
    # reference must run in the environment this program was given.
    environment = dict(os.environ)
    package_dir = os.path.join(arguments.build, "python")
    sys.path.insert(0, package_dir)
    # The cluster's worker processes import the same package.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [package_dir, os.environ.get("PYTHONPATH")]))
    import vellumex
    import vellumex.dask
    from distributed import Client, LocalCluster

    native = os.path.join(arguments.build, "bin", "vellumex-native-batch")
    if arguments.large_only:
        large_drawing(vellumex, arguments.large, arguments.runs, native)
        return
    paths = vellumex.dask.drawing_paths(arguments.corpus)
    if not paths:
        sys.exit(f"no drawing under {arguments.corpus}")
    work = paths * arguments.rounds
    drawings = len(work)
    megabytes = sum(os.path.getsize(path) for path in work) / 1e6
    runs = arguments.runs
    print(f"vellumex from {os.path.dirname(vellumex.__file__)}; load average {os.getloadavg()[0]:.1f} "
          f"on {os.cpu_count()} processors")
    print(f"{len(paths)} drawings, {megabytes / arguments.rounds:.1f} MB, read {arguments.rounds} times per run")

    for path in paths:  # the plug-ins are loaded and the files are in the page cache
        vellumex.read(path)

    serial_wall, serial_cpu = best_of(runs, lambda run: [vellumex.read(path) for path in work])
    line("1 process, 1 thread", drawings, megabytes, serial_wall)

    def two_threads(run):
        with ThreadPoolExecutor(max_workers=2) as pool:
            list(pool.map(vellumex.read, work))

    def rotated(run):
        # Another order in every run: the same paths in the same order would make the same task
        # keys, which a cluster may still hold from the run before.
        return work[run:] + work[:run]

    line("1 process, 2 threads", drawings, megabytes, best_of(runs, two_threads)[0])

    start = time.perf_counter()
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        started = time.perf_counter() - start
        client.run(lambda: [vellumex.read(path) for path in paths])  # the workers load the plug-ins
        whole = best_of(runs, lambda run: vellumex.dask.extract_archive(rotated(run)).compute())[0]
        counted = best_of(runs, lambda run: vellumex.dask.extract_archive(rotated(runs + run)).pluck("status")
                          .frequencies().compute())[0]
    line("LocalCluster of 2 workers, records to client", drawings, megabytes, whole)
    line("LocalCluster of 2 workers, statuses counted", drawings, megabytes, counted)
    print(f"{'':<44} (cluster start-up {started:.2f} s, not counted)")

    if not os.path.exists(native):
        print(f"{native} not built: no C++ reference")
    else:
        compare_with_native(vellumex, work, paths, arguments, environment, serial_cpu, native, drawings, megabytes)
    large_drawing(vellumex, arguments.large, runs, native)


def compare_with_native(vellumex, work, paths, arguments, environment, serial_cpu, native, drawings, megabytes):
    runs = arguments.runs
    # Python and C++ in turns, so that both meet the same load of a shared machine.
    python_cpu, native_wall, native_cpu = [serial_cpu], [], []
    for run in range(runs):
        python_cpu.append(best_of(1, lambda run: [vellumex.read(path) for path in work])[1])
        # The reference's own clocks: its process start and its first, untimed round are left out.
        output = subprocess.run([native, "--rounds", str(arguments.rounds), *paths], check=True,
                                capture_output=True, text=True, env=environment).stdout
        reference = json.loads(output)
        native_wall.append(reference["seconds"])
        native_cpu.append(reference["cpu_seconds"])
    line("C++ direct, the same reading", drawings, megabytes, min(native_wall))
    in_python, in_cpp = min(python_cpu) / drawings, min(native_cpu) / drawings
    print(f"Python's cost per drawing: {(in_python - in_cpp) * 1e6:.0f} µs of processor time "
          f"({in_python * 1e6:.0f} µs in Python against {in_cpp * 1e6:.0f} µs in C++, "
          f"{100 * (in_python - in_cpp) / in_cpp:+.1f} %)")


def large_drawing(vellumex, texts, runs, native):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "large.dxf")
        subprocess.run([sys.executable, os.path.join(HERE, "text_heavy_dxf.py"), str(texts), path], check=True)
        vellumex.read(path)  # the plug-in is loaded, the file in the page cache
        one = best_of(runs, lambda run: [vellumex.read(path) for _ in range(2)])[0]

        def two_threads(run):
            with ThreadPoolExecutor(max_workers=2) as pool:
                list(pool.map(vellumex.read, [path, path]))

        two = best_of(runs, two_threads)[0]
        cpu = best_of(runs, lambda run: vellumex.read(path))[1]
        print(f"{texts} texts: 2 reads in 1 thread {one:.3f} s, in 2 threads {two:.3f} s: {one / two:.2f}x")
        if os.path.exists(native):
            # What read() spends beyond the C++ reading is spent in Python, holding the lock.
            reference = min(json.loads(subprocess.run([native, path], check=True, capture_output=True,
                                                      text=True).stdout)["cpu_seconds"] for _ in range(runs))
            print(f"processor time of one read: {cpu:.3f} s in Python, {reference:.3f} s in C++: "
                  f"{cpu - reference:.3f} s with the interpreter lock held")


if __name__ == "__main__":
    main()
