#!/usr/bin/python3
"""Mutation campaign: damaged copies of the corpus drawings through the console program.

Every corpus drawing gets N mutants: bit flips, runs of one byte, truncation at section boundaries
(DXF section markers, DWG section addresses found in the file header), duplicated and swapped
chunks, and 2- and 4-byte fields set to extreme values. Two passes:

  * sanitizer pass: the mutants in batches, one console process per batch, on the ASan + UBSan
    build with leak detection; a batch that crashes, leaks or passes its timeout is run again file
    by file to name the mutant. After every batch the output folder must hold only finished text
    files and the private temporary folder nothing at all.
  * measuring pass: each mutant alone on the normal build, for the worst processor time and peak
    memory per MB of input (at least 1 MB) beyond what a process that reads nothing takes.

Findings (the mutant and what happened) are copied to the findings folder; the summary ends with
one line per figure. Exit status 1 when anything was found.

usage: scripts/mutate.py [--count N] [--seed S] [--asan-build DIR] [--build DIR] [--corpus DIR]
                         [--findings DIR] [--batch N] [--timeout SECONDS]
"""
import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTREMES32 = [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00010000]
EXTREMES16 = [0, 0xFFFF, 0x7FFF, 0x8000]
# The 16-byte sentinels that open and close the parts of an R13 to 2000 drawing (file header end,
# header variables, classes, preview, second header): a part starts or ends at each.
DWG_SENTINELS = [bytes.fromhex(h) for h in (
    "95A04E2899821AE55E41E05F9D3A4D00", "CF7B1F23FDDE38A95F7C68B84E6D335F", "3084E0DC0221C756A0839747B192CCA0",
    "8DA1C4B8C4A9F8C5C0DCF45FE7CFB68A", "725E3B473B56073A3F230BA018304975", "1F256D07D43628289D57CA3F9D44102B",
    "D47B21CE28939FBF53244009123CAA01")]


def drawings(corpus):
    found = []
    for folder, _, names in os.walk(corpus, followlinks=True):
        for name in names:
            if name.lower().endswith((".dwg", ".dxf", ".dxfb")):
                found.append(os.path.join(folder, name))
    return sorted(found)


def boundaries(data):
    """Offsets where a reader moves from one part of the file to the next."""
    points = set()
    if data[:2] == b"AC":
        # 32-bit values of the file header that point into the file: section addresses and sizes.
        for at in range(0x6, min(len(data), 0x100) - 3):
            value = struct.unpack_from("<I", data, at)[0]
            if 0x20 < value < len(data):
                points.add(value)
        for sentinel in DWG_SENTINELS:
            at = data.find(sentinel)
            while at >= 0:
                points.update((at, at + len(sentinel)))
                at = data.find(sentinel, at + 1)
    else:
        for marker in (b"SECTION", b"ENDSEC", b"ENTITIES", b"BLOCKS", b"EOF"):
            for match in re.finditer(re.escape(marker), data):
                points.add(match.start())
    return sorted(points) or [len(data) // 2]


def mutate(data, rng, cuts):
    data = bytearray(data)
    size = len(data)
    kind = rng.randrange(6)
    if kind == 0:  # bit flips
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(size)] ^= 1 << rng.randrange(8)
        name = "flip"
    elif kind == 1:  # a run of one byte
        start = rng.randrange(size)
        length = min(size - start, rng.choice([4, 16, 256, 4096]))
        data[start:start + length] = bytes([rng.choice([0, 0xFF, 0x20, 0x41])]) * length
        name = "run"
    elif kind == 2:  # truncation at a section boundary, or just before or after it
        cut = max(1, min(size - 1, rng.choice(cuts) + rng.choice([-1, 0, 1, 7])))
        del data[cut:]
        name = "cut"
    elif kind == 3:  # a chunk duplicated
        start = rng.randrange(size)
        chunk = data[start:start + rng.choice([8, 64, 1024, 16384])]
        at = rng.randrange(size)
        data[at:at] = chunk
        name = "dup"
    elif kind == 4:  # two chunks swapped
        length = min(size // 4, rng.choice([8, 64, 1024])) or 1
        a, b = sorted(rng.sample(range(0, max(2, size - length)), 2))
        if b - a >= length:
            first, second = bytes(data[a:a + length]), bytes(data[b:b + length])
            data[a:a + length], data[b:b + length] = second, first
        name = "swap"
    else:  # sizes and counts at their extremes
        for _ in range(rng.randint(1, 8)):
            if rng.random() < 0.5 and size >= 4:
                at = rng.randrange(size - 3)
                struct.pack_into("<I", data, at, rng.choice(EXTREMES32))
            elif size >= 2:
                at = rng.randrange(size - 1)
                struct.pack_into("<H", data, at, rng.choice(EXTREMES16))
        if data[:2] != b"AC":  # ASCII DXF: numbers of counting group codes
            text = bytes(data)
            text = re.sub(rb"(\n *(?:70|71|72|73|90|91|92|93)\r?\n) *-?\d+", rb"\g<1>2147483647", text, count=4)
            data = bytearray(text)
        name = "extreme"
    return bytes(data), name


class Campaign:
    def __init__(self, args):
        self.args = args
        self.findings = []
        self.worst_ms_per_mb = (0.0, "")
        self.worst_mb_per_mb = (0.0, "")
        self.base_ms = 0.0  # a process that reads nothing: its time and memory are the allowance
        self.base_mb = 0.0

    def report(self, what, mutant):
        os.makedirs(self.args.findings, exist_ok=True)
        kept = os.path.join(self.args.findings, os.path.basename(mutant))
        shutil.copyfile(mutant, kept)
        self.findings.append(f"{what}: {kept}")
        print(f"  FINDING {what}: {kept}", flush=True)

    def run_console(self, cli, files, out, tmp, env_extra):
        env = dict(os.environ, TMPDIR=tmp, **env_extra)
        try:
            done = subprocess.run([cli, "-q", "--overwrite", "always", "-o", out, *files], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=self.args.timeout, start_new_session=True)
            return done.returncode, done.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            return None, "timeout"

    def stray_files(self, out, tmp):
        # Finished text files and the run's manifest (.vellumex-manifest.jsonl, written by every run
        # into a chosen output folder) belong there; anything else is left behind.
        stray = [n for n in os.listdir(out) if not n.endswith(".txt") and n != ".vellumex-manifest.jsonl"]
        stray += [os.path.join("TMPDIR", n) for n in os.listdir(tmp)]
        return stray

    def sanitizer_batch(self, files, work):
        cli = os.path.join(self.args.asan_build, "bin", "vellumex-cli")
        env = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
               "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}
        out, tmp = os.path.join(work, "out"), os.path.join(work, "tmp")
        for folder in (out, tmp):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        code, errors = self.run_console(cli, files, out, tmp, env)
        sanitizer = "Sanitizer" in errors or "runtime error" in errors
        stray = self.stray_files(out, tmp)
        if code is not None and code < 2 and not sanitizer and not stray:
            return
        for mutant in files:  # name the mutant
            for folder in (out, tmp):
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
            code, errors = self.run_console(cli, [mutant], out, tmp, env)
            if code is None:
                self.report("hang", mutant)
            elif "LeakSanitizer" in errors:
                self.report("leak", mutant)
            elif "Sanitizer" in errors or "runtime error" in errors or code < 0 or code > 2:
                self.report(f"crash (status {code})", mutant)
            elif self.stray_files(out, tmp):
                self.report("stray file " + ",".join(self.stray_files(out, tmp)), mutant)

    def run_measured(self, path, work):
        cli = os.path.join(self.args.build, "bin", "vellumex-cli")
        start = time.monotonic()
        process = subprocess.Popen([cli, "--stdout", path], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=work))
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0  # reaped above
        return time.monotonic() - start, (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_maxrss / 1024

    def measure_allowance(self, work):
        empty = os.path.join(work, "empty.dxf")
        with open(empty, "wb") as f:
            f.write(b"  0\nEOF\n")
        _, self.base_ms, self.base_mb = self.run_measured(empty, work)

    def measure(self, mutant, work):
        # Inputs under 1 MB count as 1 MB: below that, the fixed costs of a process are all one sees.
        size_mb = max(os.path.getsize(mutant) / 1e6, 1.0)
        elapsed, cpu_ms, peak_mb = self.run_measured(mutant, work)
        # Beyond what a process that reads nothing takes, per MB of input.
        ms_per_mb = max(cpu_ms - self.base_ms, 0) / size_mb
        mb_per_mb = max(peak_mb - self.base_mb, 0) / size_mb
        if ms_per_mb > self.worst_ms_per_mb[0]:
            self.worst_ms_per_mb = (ms_per_mb, mutant)
        if mb_per_mb > self.worst_mb_per_mb[0]:
            self.worst_mb_per_mb = (mb_per_mb, mutant)
        if elapsed > self.args.timeout:
            self.report("slow", mutant)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, default=10000, help="mutants in all (default 10000)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--asan-build", default=os.path.join(ROOT, "build-asan"))
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.environ.get("VELLUMEX_CORPUS", os.path.join(ROOT, "..", "shared", "corpus")))
    parser.add_argument("--findings", default=os.path.join(ROOT, "build-asan", "mutation-findings"))
    parser.add_argument("--batch", type=int, default=50, help="mutants per sanitizer process")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds per batch and per mutant")
    args = parser.parse_args()

    sources = drawings(args.corpus)
    if not sources:
        sys.exit(f"mutate.py: no drawings in {args.corpus}")
    for build in (args.asan_build, args.build):
        if not os.access(os.path.join(build, "bin", "vellumex-cli"), os.X_OK):
            sys.exit(f"mutate.py: {build}/bin/vellumex-cli not found (build it first)")
    rng = random.Random(args.seed)
    campaign = Campaign(args)
    kinds = {}
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="vellumex-mutate.") as work:
        mutants_dir = os.path.join(work, "mutants")
        os.makedirs(mutants_dir)
        campaign.measure_allowance(work)
        made = 0
        while made < args.count:
            batch = []
            for _ in range(min(args.batch, args.count - made)):
                source = sources[made % len(sources)]
                with open(source, "rb") as f:
                    data = f.read()
                if not data:
                    made += 1
                    continue
                mutant, kind = mutate(data, rng, boundaries(data))
                kinds[kind] = kinds.get(kind, 0) + 1
                base, ext = os.path.splitext(os.path.basename(source))
                path = os.path.join(mutants_dir, f"{base}.m{made:05d}-{kind}{ext}")
                with open(path, "wb") as f:
                    f.write(mutant)
                batch.append(path)
                made += 1
            campaign.sanitizer_batch(batch, work)
            for mutant in batch:
                campaign.measure(mutant, work)
                os.remove(mutant)
            if made % 1000 < args.batch:
                print(f"{made} mutants, {len(campaign.findings)} findings, "
                      f"{time.monotonic() - started:.0f} s", flush=True)

    print(f"mutants: {made} ({', '.join(f'{k} {v}' for k, v in sorted(kinds.items()))})")
    print(f"findings: {len(campaign.findings)}")
    for line in campaign.findings:
        print(f"  {line}")
    print(f"allowance (a process that reads nothing): {campaign.base_ms:.0f} ms, {campaign.base_mb:.1f} MB")
    print(f"worst processor time: {campaign.worst_ms_per_mb[0]:.1f} ms per MB ({os.path.basename(campaign.worst_ms_per_mb[1])})")
    print(f"worst peak memory: {campaign.worst_mb_per_mb[0]:.1f} MB per MB ({os.path.basename(campaign.worst_mb_per_mb[1])})")
    print(f"time: {time.monotonic() - started:.0f} s")
    sys.exit(1 if campaign.findings else 0)


if __name__ == "__main__":
    main()
