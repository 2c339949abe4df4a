"""python3 -m vellumex: the JSON Lines of the console program, byte for byte, and its exit status."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import CORPUS, REPOSITORY, corpus_file

ENGLISH = {**os.environ, "LC_ALL": "C", "LANG": "C"}


def run_module(*arguments, stdin=None):
    return subprocess.run([sys.executable, "-m", "vellumex", *map(str, arguments)], capture_output=True, env=ENGLISH,
                          stdin=stdin)


def cli():
    path = os.environ.get("VELLUMEX_CLI")
    if not path:
        pytest.skip("VELLUMEX_CLI not set (the tests run from CTest set it)")
    return path


def test_corpus_lines_are_those_of_the_console_program(corpus_paths):
    expected = subprocess.run([cli(), "--json", "-j", "1", *corpus_paths], capture_output=True, env=ENGLISH)
    produced = run_module(*corpus_paths)
    assert produced.stdout.count(b"\n") == len(corpus_paths)
    assert produced.stdout.splitlines() == expected.stdout.splitlines()
    assert produced.returncode == expected.returncode


def test_hidden_lines_are_those_of_the_console_program():
    drawings = [corpus_file("synth-dwg/ver_R2000_AC1015.dwg"), corpus_file("synth/ver_R2000_AC1015.dxf")]
    expected = subprocess.run([cli(), "--json", "--hidden", "-j", "1", *drawings], capture_output=True, env=ENGLISH)
    produced = run_module("--hidden", *drawings)
    assert produced.stdout == expected.stdout
    assert produced.stdout.count(b'"visible": false, "hidden": "invisible_attribute"') == 2
    assert b'"visible"' not in run_module(*drawings).stdout


@pytest.mark.parametrize("inputs, status", [
    (["synth/ver_R2000_AC1015.dxf"], 0),
    (["synth/ver_R2000_AC1015.dxf", "README.md"], 1),  # not a drawing: read, and a failure
    (["synth/ver_R2000_AC1015.dxf", "missing.dwg"], 1),  # cannot be opened: the system's reason
], ids=["drawing", "not-a-drawing", "missing"])
def test_exit_status_and_records(inputs, status):
    paths = [corpus_file(name) if name != "missing.dwg" else "missing.dwg" for name in inputs]
    produced = run_module(*paths)
    assert produced.returncode == status
    assert produced.stdout == subprocess.run([cli(), "--json", *paths], capture_output=True, env=ENGLISH).stdout


def test_usage_error():
    assert run_module().returncode == 2


def test_corpus_folder_gives_the_console_programs_records():
    """The same drawings from a folder as `vellumex-cli --json -r`, chosen by content (drawings
    under other names included), with the same records of the files passed over."""
    if not CORPUS.is_dir():
        pytest.skip(f"corpus not found at {CORPUS}")
    expected = subprocess.run([cli(), "--json", "-r", "-j", "2", CORPUS], capture_output=True, env=ENGLISH)
    produced = run_module(CORPUS)
    assert produced.stdout == expected.stdout
    assert produced.returncode == expected.returncode
    assert re.search(rb'\.dxfb", "size": [0-9]+, "mtime": "[^"]+", "format": [^\n]*"status": "ok"', produced.stdout), \
        "drawings under other names are read"


def test_folder_stdin_and_bytes_paths_as_the_console_program(tmp_path):
    sample = REPOSITORY / "samples" / "shed.dxf"
    (tmp_path / "sub" / "deeper").mkdir(parents=True)
    shutil.copy(sample, tmp_path / "plan.dxfb")           # a drawing by its content
    shutil.copy(sample, tmp_path / "sub" / "SHED.DXF")
    (tmp_path / "notes.txt").write_text("no drawing\n")  # passed over with a record
    (tmp_path / "sub" / "deeper" / "loop").symlink_to(tmp_path, target_is_directory=True)
    (tmp_path / "broken.dwg").symlink_to(tmp_path / "nowhere")
    inputs = [tmp_path, tmp_path / "sub" / "SHED.DXF", tmp_path / "missing.dwg"]
    expected = subprocess.run([cli(), "--json", "-r", *inputs], capture_output=True, env=ENGLISH)
    produced = run_module(*inputs)
    assert produced.stdout == expected.stdout
    assert produced.returncode == expected.returncode == 1
    records = produced.stdout.splitlines()
    assert len(records) == 7 and sum(b'"record": "skipped"' in r for r in records) == 4

    with open(sample, "rb") as given:
        expected = subprocess.run([cli(), "--json", "-"], capture_output=True, env=ENGLISH, stdin=given).stdout
    with open(sample, "rb") as given:
        produced = run_module("-", stdin=given)
    assert produced.returncode == 0 and produced.stdout == expected
    assert re.search(rb'"path": "-", "size": 1067, "mtime": null, "format": [^\n]*"status": "ok"', expected)


def test_a_full_standard_output_ends_with_a_message(tmp_path):
    with open("/dev/full", "wb") as full:
        produced = subprocess.run([sys.executable, "-m", "vellumex", str(corpus_file("synth/ver_R2000_AC1015.dxf"))],
                                  stdout=full, stderr=subprocess.PIPE, env=ENGLISH)
    assert produced.returncode == 1
    assert b"Traceback" not in produced.stderr
    assert produced.stderr.count(b"\n") == 1 and b"standard output cannot be written" in produced.stderr


def test_a_pipe_in_a_folder_never_blocks(tmp_path):
    os.mkfifo(tmp_path / "pipe.dxf")
    produced = subprocess.run([sys.executable, "-m", "vellumex", str(tmp_path), "/dev/zero"], capture_output=True,
                              env=ENGLISH, timeout=20)
    assert produced.returncode == 1
    # As the console program: a pipe found in a folder is passed over with its reason, one given by
    # name is a drawing that cannot be read.
    records = produced.stdout.splitlines()
    assert len(records) == 2
    assert records[0].startswith(b'{"record": "skipped"') and b"pipe.dxf" in records[0]
    assert b'"path": "/dev/zero"' in records[1] and b'"code": 2005' in records[1]
