#!/usr/bin/python3
"""-j 1 against -j 2 of the console program over a folder of drawings, beside two separate -j 1
processes over its two halves: the most two cores give when nothing is shared. The three kinds of
batch run in turn in every round, so that a change of the machine's pace touches all three alike;
each figure is the median of its rounds, and the speed-up also the median of the rounds' ratios.

usage: jobs_speedup.py RUNS CLI WORK DRAWINGS HALF1 HALF2
  WORK      a scratch folder for the outputs
  DRAWINGS  the folder of drawings; HALF1 and HALF2 hold its two halves
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

DRAWING_SUFFIXES = (".dwg", ".dxf", ".dxfb")


def drawings_in(folder):
    count = size = 0
    for top, _, names in os.walk(folder, followlinks=True):
        for name in names:
            if name.lower().endswith(DRAWING_SUFFIXES):
                count += 1
                size += os.stat(os.path.join(top, name)).st_size
    return count, size


def batch(cli, *jobs):
    """Runs the (jobs, input, output) batches at once; wall and processor seconds of them all."""
    children = []
    start = time.perf_counter()
    for j, source, out in jobs:
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        children.append(subprocess.Popen([cli, "-q", "-r", "--overwrite", "-j", str(j), "-o", out, source],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    cpu = 0.0
    for child in children:
        _, _, usage = os.wait4(child.pid, 0)
        cpu += usage.ru_utime + usage.ru_stime
    return time.perf_counter() - start, cpu


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__.strip().splitlines()[-3])
    runs, cli, work, drawings, half1, half2 = int(sys.argv[1]), *sys.argv[2:]
    count, size = drawings_in(drawings)
    figures = {"-j 1": [], "-j 2": [], "halves": []}
    out = os.path.join(work, "out")
    for _ in range(runs):
        figures["-j 1"].append(batch(cli, (1, drawings, out)))
        figures["-j 2"].append(batch(cli, (2, drawings, out)))
        figures["halves"].append(batch(cli, (1, half1, out + "1"), (1, half2, out + "2")))
    median = {name: (statistics.median(w for w, _ in f), statistics.median(c for _, c in f))
              for name, f in figures.items()}
    for name in ("-j 1", "-j 2"):
        wall, cpu = median[name]
        print("  %s  %7.3f s (processor %6.3f s)  %8.1f drawings/s  %7.2f MB/s" %
              (name, wall, cpu, count / wall, size / 1e6 / wall))
    wall, cpu = median["halves"]
    print("  two -j 1 processes, one per half  %7.3f s (processor %6.3f s)" % (wall, cpu))
    ratios = [a[0] / b[0] for a, b in zip(figures["-j 1"], figures["-j 2"])]
    print("  -j 2 / -j 1 speed-up: %.2fx (median of the rounds' ratios %.2fx, from %.2fx to %.2fx)" %
          (median["-j 1"][0] / median["-j 2"][0], statistics.median(ratios), min(ratios), max(ratios)))
    print("  two processes / -j 1 (what two cores give here without any sharing): %.2fx" %
          (median["-j 1"][0] / wall))


if __name__ == "__main__":
    main()
