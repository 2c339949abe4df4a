#!/usr/bin/env python3
"""vellumex-server on a free loopback port, asked as indexers ask a Tika server (curl and requests):
the answers against the console program's, errors with their statuses, workers that crash or hang,
the body limit, the full queue, the log and the stop on SIGTERM.

Usage: server_test.py SERVER CLI SAMPLE_DXF   (exit 77: skipped when requests or curl is missing)
"""
import concurrent.futures
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import requests
except ImportError:
    requests = None

SERVER = CLI = SAMPLE = None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


SLOW = {}


def slow_dxf(texts):
    """An ASCII DXF that takes seconds to read (made once per size)."""
    if texts not in SLOW:
        SLOW[texts] = ("0\nSECTION\n2\nENTITIES\n" +
                       "".join("0\nTEXT\n8\n0\n10\n%d\n20\n0\n40\n1\n1\nword%d\n" % (i, i) for i in range(texts)) +
                       "0\nENDSEC\n0\nEOF\n").encode()
    return SLOW[texts]


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid:
                    found.append(int(entry))
            except (OSError, IndexError):
                pass
    return found


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return -1


def busy_worker(server_pid):
    """The worker that is reading a drawing: the one whose processor time grows."""
    for _ in range(100):
        before = {pid: cpu_ticks(pid) for pid in children(server_pid)}
        time.sleep(0.05)
        for pid, ticks in before.items():
            if cpu_ticks(pid) > ticks >= 0:
                return pid
    raise AssertionError("no worker is reading")


class Server:
    def __init__(self, *options):
        self.port = free_port()
        self.tmp = tempfile.TemporaryDirectory()
        self.log = open(os.path.join(self.tmp.name, "log"), "w+")
        env = dict(os.environ, TMPDIR=self.tmp.name)
        self.process = subprocess.Popen([SERVER, "--port", str(self.port)] + list(options),
                                        stdout=subprocess.DEVNULL, stderr=self.log, env=env)
        self.url = "http://127.0.0.1:%d" % self.port
        for _ in range(100):
            try:
                requests.get(self.url + "/version", timeout=1)
                return
            except requests.ConnectionError:
                time.sleep(0.05)
        raise AssertionError("the server did not start")

    def put(self, path, body, **kwargs):
        return requests.put(self.url + path, data=body, timeout=60, **kwargs)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=30)
        self.log.seek(0)
        log = self.log.read()
        self.log.close()
        return status, log

    def leftovers(self):
        return os.listdir(self.tmp.name)


class Endpoints(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--workers", "2", "--timeout", "1", "--max-body", "20")
        with open(SAMPLE, "rb") as sample:
            cls.body = sample.read()
        cls.text = subprocess.run([CLI, "--stdout", "--charset", "UTF-8", SAMPLE], stdout=subprocess.PIPE,
                                  check=True).stdout.decode()
        cls.record = subprocess.run([CLI, "--json", "-"], input=cls.body, stdout=subprocess.PIPE).stdout

    @classmethod
    def tearDownClass(cls):
        status, log = cls.server.stop()
        cls.server.tmp.cleanup()
        assert status == 0, log

    def test_answers_equal_the_console_programs(self):
        answer = self.server.put("/tika", self.body, headers={"Accept": "text/plain"})
        self.assertEqual((answer.status_code, answer.text), (200, self.text))
        self.assertEqual(answer.headers["X-Vellumex-Status"], "ok")
        record = self.server.put("/vellumex/json", self.body)
        self.assertEqual(record.content, self.record)
        fields = json.loads(self.record)
        meta = self.server.put("/meta", self.body, headers={"Accept": "application/json"}).json()
        self.assertEqual(meta["Content-Type"], "image/vnd.dxf")
        self.assertEqual(meta["vellumex:status"], "ok")
        for field, key in (("title", "dc:title"), ("author", "dc:creator"), ("created", "dcterms:created")):
            if (fields["properties"] or {}).get(field):
                self.assertEqual(meta[key], fields["properties"][field])
        rmeta = self.server.put("/rmeta/text", self.body).json()
        self.assertEqual(len(rmeta), 1)
        self.assertEqual(rmeta[0]["X-TIKA:content"], self.text)
        self.assertEqual(self.server.put("/meta/Content-Type", self.body).text, "image/vnd.dxf\n")
        self.assertEqual(self.server.put("/meta/Content-Type", self.body, headers={"Accept": "application/json"}).json(),
                         {"Content-Type": "image/vnd.dxf"})
        self.assertEqual(self.server.put("/meta/no:such-key", self.body).status_code, 404)
        self.assertIn("Please PUT", requests.get(self.server.url + "/tika").text)
        self.assertTrue(requests.get(self.server.url + "/version").text.startswith("Vellumex "))

    def test_curl_as_an_indexer_calls_it(self):
        out = subprocess.run(["curl", "-sS", "-T", SAMPLE, "-H", "Accept: text/plain", self.server.url + "/tika"],
                             stdout=subprocess.PIPE, check=True).stdout.decode()
        self.assertEqual(out, self.text)
        head = subprocess.run(["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", "-T", "-",
                               self.server.url + "/meta"], input=b"", stdout=subprocess.PIPE, check=True).stdout
        self.assertEqual(head, b"422")  # an empty body is an empty, damaged drawing

    def test_drawings_that_cannot_be_read(self):
        slow_body = slow_dxf(300000)
        cases = [  # body, endpoint, HTTP status, status word
            (self.body[: len(self.body) // 2], "/tika", 422, "damaged"),
            (b"", "/tika", 422, "damaged"),
            (b"AC1018" + os.urandom(4000), "/meta", 422, "damaged"),
            (b"%PDF-1.4 not a drawing", "/rmeta/text", 415, "unsupported"),
        ]
        for body, endpoint, http_status, word in cases:
            with self.subTest(endpoint=endpoint, word=word, size=len(body)):
                answer = self.server.put(endpoint, body)
                self.assertEqual((answer.status_code, answer.headers["X-Vellumex-Status"]), (http_status, word))
                if endpoint == "/tika":
                    self.assertTrue(answer.text.startswith(word + ": "))  # never a text of a failure
                if endpoint == "/vellumex/json":
                    self.assertEqual(json.loads(answer.content)["status"], word)
        # A drawing that needs more memory than the service allows: "limit", whatever the machine's speed.
        tight = Server("--workers", "1", "--max-memory", "4", "--max-body", "20")
        try:
            answer = tight.put("/vellumex/json", slow_body)
            self.assertEqual((answer.status_code, answer.headers["X-Vellumex-Status"]), (422, "limit"))
            self.assertEqual(json.loads(answer.content)["code"], 2006)
        finally:
            tight.stop()
            tight.tmp.cleanup()
        too_big = self.server.put("/tika", b"0" * (21 << 20))
        self.assertEqual(too_big.status_code, 413)
        self.assertEqual(self.server.put("/tika/../../etc/passwd", b"x").status_code, 404)

    def test_a_crashed_or_hung_worker_is_replaced(self):
        slow_body = slow_dxf(300000)
        for how, sig, http_status, word in (("crash", signal.SIGSEGV, 500, "crashed"),
                                            ("hang", signal.SIGSTOP, 422, "limit")):
            with self.subTest(how=how):
                with concurrent.futures.ThreadPoolExecutor(1) as pool:
                    pending = pool.submit(self.server.put, "/tika", slow_body)
                    worker = busy_worker(self.server.process.pid)
                    os.kill(worker, sig)
                    answer = pending.result()
                self.assertEqual((answer.status_code, answer.headers["X-Vellumex-Status"]), (http_status, word), answer.text)
                for _ in range(3):  # the service goes on, on fresh workers
                    again = self.server.put("/tika", self.body)
                    self.assertEqual((again.status_code, again.text), (200, self.text))
                self.assertNotIn(worker, children(self.server.process.pid))
                self.assertEqual(len(children(self.server.process.pid)), 2)


class Service(unittest.TestCase):
    def test_full_queue_log_and_sigterm(self):
        server = Server("--workers", "1", "--queue", "1", "--timeout", "1", "--max-memory", "4", "--max-body", "20")
        slow_body = slow_dxf(300000)
        # The one worker is stopped: the first request waits on it until the worker is given up at its
        # time limit, the second waits in the queue (and then reaches the memory limit on a fresh
        # worker), the others are refused at once.
        (worker,) = children(server.process.pid)
        os.kill(worker, signal.SIGSTOP)
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            answers = list(pool.map(lambda _: server.put("/tika", slow_body), range(6)))
        codes = sorted(answer.status_code for answer in answers)
        self.assertEqual(codes.count(422), 2, codes)    # one given up, one waited
        self.assertEqual(codes.count(503), 4, codes)    # the rest answered at once
        # SIGTERM while a drawing is under way (its worker stopped again): it is answered, then the
        # server ends with its workers.
        for worker in children(server.process.pid):
            os.kill(worker, signal.SIGSTOP)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            pending = pool.submit(server.put, "/tika", slow_body)
            time.sleep(0.5)
            workers = children(server.process.pid)
            server.process.send_signal(signal.SIGTERM)
            # The stopped worker cannot finish: the request is answered as given up at its time limit,
            # or as ended with its worker when the stop reaches the worker first.
            self.assertIn(pending.result().headers["X-Vellumex-Status"], ("limit", "crashed"))
        status, log = server.stop()
        self.assertEqual(status, 0)
        self.assertFalse([w for w in workers if os.path.exists("/proc/%d" % w)])
        self.assertEqual(server.leftovers(), ["log"])  # no body file, no temporary folder
        lines = [line for line in log.splitlines() if " /tika " in line]
        self.assertEqual(len(lines), 7)
        self.assertRegex(lines[0], r"^vellumex-server: PUT /tika %d (422|503) \d+ ms$" % len(slow_body))
        self.assertNotIn("word1", log)  # never the content
        server.tmp.cleanup()


if __name__ == "__main__":
    SERVER, CLI, SAMPLE = sys.argv[1:4]
    if requests is None or subprocess.run(["sh", "-c", "command -v curl"], stdout=subprocess.DEVNULL).returncode:
        print("skipped: python3-requests or curl is missing")
        sys.exit(77)
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
