#!/usr/bin/python3
"""Runs a command several times and prints the median processor time (user and system) in seconds,
the median wall time in seconds and the largest peak memory (resident set) of a run in KiB:
"CPU WALL KIB". Processor time is the figure to compare on a machine that other work shares: it
does not grow while the command waits for a core. The command's output (and its complaints about
single drawings) is discarded; a run that fails ends this program with its status, unless
--any-status is given (a batch over drawings of which some are damaged ends with 1 by design).

usage: run_measured.py [--any-status] RUNS COMMAND [ARGUMENT...]
"""
import os
import statistics
import subprocess
import sys
import time


def run_once(command):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss


def main():
    arguments = sys.argv[1:]
    any_status = bool(arguments) and arguments[0] == "--any-status"
    if any_status:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    runs = int(arguments[0])
    command = arguments[1:]
    cpu_times, wall_times, peak = [], [], 0
    for _ in range(runs):
        status, cpu, wall, kib = run_once(command)
        if status < 0 or (status != 0 and not any_status):
            print("run_measured: %s ended with %d" % (command[0], status), file=sys.stderr)
            sys.exit(status if status > 0 else 1)
        cpu_times.append(cpu)
        wall_times.append(wall)
        peak = max(peak, kib)
    print("%.6f %.6f %d" % (statistics.median(cpu_times), statistics.median(wall_times), peak))


if __name__ == "__main__":
    main()
