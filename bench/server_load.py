#!/usr/bin/env python3
"""Load test of vellumex-server on loopback (not run by CTest).

16 clients (--clients) each send 500 requests (--requests) of PUT /tika, drawn in turn from the
corpus drawings plus a damaged, an empty and a slow drawing. Every answer is checked against the
console program: the text of a drawing that reads equals `vellumex-cli --stdout --charset UTF-8`,
and a drawing that does not read gets the status word of `vellumex-cli --json`. Prints requests/s,
p50/p99 latency and the peak memory of the server with its workers, then the same requests run as
one vellumex-cli process each (same number of concurrent clients) for comparison.

  bench/server_load.py [--build build] [--corpus ../shared/corpus] [--clients 16] [--requests 500]
"""
import argparse
import concurrent.futures
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import requests


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tree_rss_kb(pid):
    """Resident memory of a process and its children, in KB."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(entry) != pid and int(fields[1]) != pid:
                continue
            with open("/proc/%s/status" % entry) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except (OSError, IndexError, ValueError):
            pass
    return total


def expected_answer(cli, path):
    """(status word, text) as the console program gives them."""
    import json
    record = json.loads(subprocess.run([cli, "--json", path], stdout=subprocess.PIPE).stdout.splitlines()[0])
    if record["status"] in ("ok", "no_text"):
        text = subprocess.run([cli, "--stdout", "--charset", "UTF-8", path], stdout=subprocess.PIPE).stdout.decode()
        return record["status"], text
    return record["status"], None


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--corpus", default=os.path.join(here, "..", "..", "shared", "corpus"))
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--requests", type=int, default=500)
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    server_program = os.path.join(args.build, "bin", "vellumex-server")
    cli = os.path.join(args.build, "bin", "vellumex-cli")

    work = tempfile.TemporaryDirectory()
    drawings = sorted(os.path.join(d, f) for d, _, fs in os.walk(args.corpus) for f in fs
                      if f.lower().endswith((".dwg", ".dxf")))
    with open(drawings[0], "rb") as first:
        head = first.read()[:2000]
    extra = {"damaged.dwg": head, "empty.dwg": b""}
    slow = os.path.join(work.name, "slow.dxf")
    with open(slow, "w") as out:  # read to the 1 s time limit
        out.write("0\nSECTION\n2\nENTITIES\n")
        out.write("".join("0\nTEXT\n8\n0\n10\n%d\n20\n0\n40\n1\n1\nword%d\n" % (i, i) for i in range(300000)))
        out.write("0\nENDSEC\n0\nEOF\n")
    for name, body in extra.items():
        with open(os.path.join(work.name, name), "wb") as out:
            out.write(body)
    inputs = drawings + [os.path.join(work.name, name) for name in extra]
    print("expected answers of %d drawings from vellumex-cli ..." % len(inputs), flush=True)
    expected = {path: expected_answer(cli, path) for path in inputs}
    expected[slow] = ("limit", None)
    bodies = {}
    for path in inputs + [slow]:
        with open(path, "rb") as f:
            bodies[path] = f.read()
    # The slow drawing is one request in 200; the others in turn.
    plan = [slow if (i % 200) == 199 else inputs[i % len(inputs)] for i in range(args.clients * args.requests)]

    port = free_port()
    server = subprocess.Popen([server_program, "--port", str(port), "--workers", str(args.workers),
                               "--queue", str(args.clients * 2), "--timeout", "1", "--max-body", "64"],
                              stderr=subprocess.DEVNULL)
    url = "http://127.0.0.1:%d" % port
    for _ in range(100):
        try:
            requests.get(url + "/version", timeout=1)
            break
        except requests.ConnectionError:
            time.sleep(0.05)
    peak = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], tree_rss_kb(server.pid))
            time.sleep(0.05)

    sampler = threading.Thread(target=sample)
    sampler.start()
    wrong = []
    latencies = []

    def client(index):
        session = requests.Session()
        for path in plan[index::args.clients]:
            start = time.monotonic()
            answer = session.put(url + "/tika", data=bodies[path], headers={"Accept": "text/plain"}, timeout=120)
            latencies.append(time.monotonic() - start)
            word, text = expected[path]
            got = answer.headers.get("X-Vellumex-Status")
            if got != word or (text is not None and (answer.status_code != 200 or answer.text != text)):
                wrong.append((path, answer.status_code, got, word))

    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.clients) as pool:
        list(pool.map(client, range(args.clients)))
    elapsed = time.monotonic() - start
    done.set()
    sampler.join()
    alive = server.poll() is None
    server.send_signal(signal.SIGTERM)
    status = server.wait(timeout=60)
    total = len(plan)
    print("server: %d requests by %d clients in %.1f s: %.1f requests/s, p50 %.1f ms, p99 %.1f ms, "
          "peak memory %.1f MB (server and %d workers), wrong or lost %d, alive %s, exit %d"
          % (total, args.clients, elapsed, total / elapsed, 1000 * statistics.median(latencies),
             1000 * percentile(latencies, 99), peak[0] / 1024, args.workers, len(wrong), alive, status))
    for item in wrong[:10]:
        print("  wrong:", item)

    # The same requests, one console program per request.
    cli_latencies = []
    cli_wrong = []

    def cli_client(index):
        for path in plan[index::args.clients]:
            t = time.monotonic()
            run = subprocess.run([cli, "--stdout", "--charset", "UTF-8", "--timeout", "1", "-"], input=bodies[path],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            cli_latencies.append(time.monotonic() - t)
            word, text = expected[path]
            if text is not None and run.stdout.decode() != text:
                cli_wrong.append(path)

    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.clients) as pool:
        list(pool.map(cli_client, range(args.clients)))
    elapsed = time.monotonic() - start
    print("vellumex-cli per request: %d runs by %d clients in %.1f s: %.1f requests/s, p50 %.1f ms, p99 %.1f ms, "
          "wrong %d" % (total, args.clients, elapsed, total / elapsed, 1000 * statistics.median(cli_latencies),
                        1000 * percentile(cli_latencies, 99), len(cli_wrong)))
    return 1 if wrong or not alive or status != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
