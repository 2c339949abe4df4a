#!/usr/bin/env python3
"""recollindex and omindex index a folder of drawings through the vellumex filter; recollq and
quest then find each drawing by a title-block word, its author, its version and its status.

Usage: search_tools_test.py FILTER_DIR CORPUS_DIR   (exit 77: skipped)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

FILTER_DIR = CORPUS = None
DRAWINGS = ["synth-dwg/ver_R2000_AC1015.dwg", "synth/ver_R2018_AC1032.dxf", "acadsharp/sample_AC1018.dwg"]
# A name that a shell would run a command from: the indexers and the filter must take it as a name.
ODD_NAME = "plan $(touch pwned); `touch pwned2` 'x'.dwg"


def make_folder(top):
    docs = os.path.join(top, "docs")
    os.mkdir(docs)
    for relative in DRAWINGS:
        shutil.copy(os.path.join(CORPUS, relative), docs)
    with open(os.path.join(CORPUS, DRAWINGS[0]), "rb") as whole:
        head = whole.read(3000)
    with open(os.path.join(docs, "cut.dwg"), "wb") as cut:  # ends inside its sections: damaged
        cut.write(head)
    open(os.path.join(docs, "empty.dwg"), "wb").close()
    shutil.copy(os.path.join(CORPUS, DRAWINGS[1]), os.path.join(docs, ODD_NAME))
    return docs


def run(command, **kwargs):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240, **kwargs)
    if done.returncode != 0:
        raise AssertionError("%s exited %d: %s" % (command[0], done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout.decode("utf-8", "replace")


# query -> the names it must find (and nothing else among the drawings of the folder)
QUERIES = [
    ("Alice", {"ver_R2000_AC1015.dwg", "ver_R2018_AC1032.dxf", ODD_NAME}),  # an attribute of the title block
    ("author:synth", {"ver_R2000_AC1015.dwg", "ver_R2018_AC1032.dxf", ODD_NAME}),
    ("hello", {"sample_AC1018.dwg"}),
    ("damaged", {"cut.dwg"}),                                  # a damaged drawing, by its status line
]
RECOLL_ONLY = [
    ("drawingstatus:damaged", {"cut.dwg"}),
    ("drawingversion:AC1018", {"sample_AC1018.dwg"}),
    ("keywords:extraction", set()),                            # keywords "dxf; text; test": not this word
    ("keywords:test", {"ver_R2000_AC1015.dwg", "ver_R2018_AC1032.dxf", ODD_NAME}),
    ("drawingsubject:extraction", {"ver_R2000_AC1015.dwg", "ver_R2018_AC1032.dxf", ODD_NAME}),
    ("filename:empty.dwg", {"empty.dwg"}),                     # an empty file, indexed by its name
]


def names(urls):
    from urllib.parse import unquote
    return {os.path.basename(unquote(url)) for url in urls}


class Recoll(unittest.TestCase):
    def test_recollindex_then_recollq(self):
        if shutil.which("recollindex") is None or shutil.which("recollq") is None:
            self.skipTest("recollindex is not installed")
        with tempfile.TemporaryDirectory() as top:
            docs = make_folder(top)
            conf = os.path.join(top, "conf")
            os.mkdir(conf)
            for name in ("mimemap", "mimeconf", "fields"):
                shutil.copy(os.path.join(FILTER_DIR, name), conf)
            with open(os.path.join(conf, "recoll.conf"), "w") as recoll_conf:
                recoll_conf.write("topdirs = %s\nnoaspell = 1\nloglevel = 2\n" % docs)
            env = dict(os.environ, HOME=top)
            run(["recollindex", "-c", conf], env=env, cwd=top)
            for query, expected in QUERIES + RECOLL_ONLY:
                with self.subTest(query=query):
                    out = run(["recollq", "-c", conf, "-b", query], env=env, cwd=top)
                    urls = [line[len("file://"):] for line in out.splitlines() if line.startswith("file://")]
                    self.assertEqual(names(urls), expected)
            self.assertFalse({"pwned", "pwned2"} & (set(os.listdir(top)) | set(os.listdir(docs))))


class Omega(unittest.TestCase):
    def test_omindex_then_quest(self):
        if shutil.which("omindex") is None or shutil.which("quest") is None:
            self.skipTest("omindex is not installed")
        if os.environ.get("VX_SANITIZED_BUILD"):
            self.skipTest("omindex limits its filters' address space, which a sanitizer build cannot run in")
        with tempfile.TemporaryDirectory() as top:
            docs = make_folder(top)
            db = os.path.join(top, "db")
            program = os.path.join(FILTER_DIR, "rclvellumex")
            run(["omindex", "--db", db, "--url", "/", "--mime-type=dwg:image/vnd.dwg", "--mime-type=dxf:image/vnd.dxf",
                 "--filter=image/vnd.dwg,text/html,utf-8:" + program,
                 "--filter=image/vnd.dxf,text/html,utf-8:" + program, docs], cwd=top)
            for query, expected in QUERIES:
                with self.subTest(query=query):
                    out = run(["quest", "-d", db, "--prefix=author:A", query], cwd=top)
                    urls = [line[len("url="):] for line in out.splitlines() if line.startswith("url=")]
                    self.assertEqual(names(urls), expected)
            self.assertFalse({"pwned", "pwned2"} & (set(os.listdir(top)) | set(os.listdir(docs))))


if __name__ == "__main__":
    FILTER_DIR, CORPUS = sys.argv[1], sys.argv[2]
    if not all(os.path.isfile(os.path.join(CORPUS, relative)) for relative in DRAWINGS):
        print("skipped: the corpus drawings are not in", CORPUS)
        sys.exit(77)
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if len(result.skipped) == result.testsRun else 0)
