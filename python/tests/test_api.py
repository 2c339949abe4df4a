"""The reading functions on real drawings, on every input form, and on files that fail."""

import io
import os
import pathlib
import pickle
import subprocess

import pytest

import vellumex
from conftest import REPOSITORY, corpus_file

# One drawing per format family and version range, with its format name.
DRAWINGS = [
    ("libredwg/r2.10/entities.dwg", "AutoCAD R2.x DWG"),
    ("libredwg/example_r14.dwg", "AutoCAD R14/LT97 DWG"),
    ("acadsharp/sample_AC1015.dwg", "AutoCAD 2000/2002/2004/2005/2006 DWG"),
    ("acadsharp/sample_AC1018.dwg", "AutoCAD 2000/2002/2004/2005/2006 DWG"),
    ("acadsharp/sample_AC1021.dwg", "AutoCAD 2010 DWG"),
    ("acadsharp/sample_AC1024.dwg", "AutoCAD 2010 DWG"),
    ("acadsharp/sample_AC1027.dwg", "AutoCAD 2013 DWG"),
    ("acadsharp/sample_AC1032.dwg", "AutoCAD 2018 DWG"),
    ("libredwg/example_r12.dxf", "AutoCAD GX-5/R12 DXF"),
    ("acadsharp/sample_AC1015_ascii.dxf", "AutoCAD 2000 DXF"),
    ("acadsharp/sample_AC1015_binary.dxf", "AutoCAD 2000 DXF BIN"),
    ("acadsharp/sample_AC1009_binary.dxf", "AutoCAD GX-5/R12 DXF BIN"),
]


def cli_text(path):
    """The text that the console program writes for the drawing (the reference of the binding)."""
    cli = os.environ.get("VELLUMEX_CLI")
    if not cli:
        pytest.skip("VELLUMEX_CLI not set (the tests run from CTest set it)")
    run = subprocess.run([cli, "--stdout", str(path)], capture_output=True, check=True)
    return run.stdout.decode("utf-8")


@pytest.mark.parametrize("relative, format_name", DRAWINGS)
def test_drawing_of_every_format(relative, format_name):
    path = corpus_file(relative)
    result = vellumex.extract(path)
    assert (result.status, result.code, result.code_name) == ("ok", 0, "ok")
    assert result.version and result.items
    assert "".join(item.text + "\n" for item in result.items) == result.text
    assert result.format == format_name
    assert result.path == str(path)
    assert result.text and result.text == cli_text(path)
    assert vellumex.text(path) == result.text
    assert vellumex.properties(path) == result.properties
    assert vellumex.detect(path).format == format_name


def test_every_input_form_reads_the_same(tmp_path, monkeypatch):
    path = corpus_file("acadsharp/sample_AC1018.dwg")
    data = path.read_bytes()
    expected = vellumex.extract(path)
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    spread = bytearray(2 * len(data))
    spread[::2] = data
    sources = [(str(path), str(path)), (path, str(path)), (os.fsencode(path), str(path)), (bytearray(data), None),
               (memoryview(data), None), (memoryview(spread)[::2], None), (io.BytesIO(data), None),
               (lambda: open(path, "rb"), None)]
    for source, shown_path in sources:
        if callable(source):
            with source() as opened:
                result = vellumex.extract(opened)
        else:
            result = vellumex.extract(source)
        assert (result.text, result.properties, result.format) == (expected.text, expected.properties, expected.format)
        assert result.path == shown_path
    assert list(tmp_path.iterdir()) == [], "reading bytes left a file behind"


def test_bytes_are_paths_as_in_the_os_module(tmp_path, monkeypatch):
    """A name from os.listdir(b".") is a path, also when it is no valid UTF-8."""
    name = b"plan-\xe9.dxf"
    (tmp_path / os.fsdecode(name)).write_bytes((REPOSITORY / "samples" / "shed.dxf").read_bytes())
    monkeypatch.chdir(tmp_path)
    [listed] = os.listdir(b".")
    result = vellumex.extract(listed)
    assert result.status == "ok" and result.path == os.fsdecode(name)
    with pytest.raises(vellumex.FileError):
        vellumex.extract(b"missing.dxf")
    with pytest.raises(TypeError):
        vellumex.extract(io.StringIO("0\nEOF\n"))


def test_drawing_without_text_is_a_result(tmp_path):
    empty = tmp_path / "empty.dxf"
    empty.write_text("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")
    for source in (empty, bytearray(empty.read_bytes())):
        result = vellumex.extract(source)
        assert (result.status, result.code, result.code_name, result.text, result.items) == (
            "no_text", 3003, "no_text", "", ())
        assert vellumex.text(source) == ""


def damaged_dwg():
    data = corpus_file("acadsharp/sample_AC1018.dwg").read_bytes()
    return data[:3000]


def encrypted_dwg():
    data = bytearray(corpus_file("acadsharp/sample_AC1018.dwg").read_bytes())
    data[0x18] = 1  # security flags of the file header: password-protected
    return data


@pytest.mark.parametrize("make, error, status, code", [
    (lambda tmp: tmp / "missing.dwg", vellumex.NotFoundError, "not_found", 21),
    (lambda tmp: bytearray(b"plain text, no drawing\n" * 10), vellumex.UnsupportedError, "unsupported", 2001),
    (lambda tmp: bytearray(b"AC1.1" + bytes(200)), vellumex.UnsupportedError, "unsupported", 2002),
    (lambda tmp: bytearray(damaged_dwg()), vellumex.DamagedError, "damaged", None),
    (lambda tmp: encrypted_dwg(), vellumex.EncryptedError, "encrypted", None),
], ids=["missing", "no-drawing", "unread-version", "damaged", "encrypted"])
def test_failures_raise_an_error_with_code_and_name(tmp_path, make, error, status, code):
    source = make(tmp_path)
    with pytest.raises(error) as raised:
        vellumex.extract(source)
    failure = raised.value
    assert isinstance(failure, vellumex.Error)
    assert failure.status == status
    assert failure.code != 0 and (code is None or failure.code == code)
    assert failure.code_name == vellumex.read(source).code_name and failure.code_name in str(failure)
    if isinstance(source, pathlib.Path):
        assert failure.path == str(source) and str(source) in str(failure)
    copy = pickle.loads(pickle.dumps(failure))  # errors travel between processes
    assert (type(copy), copy.code, copy.code_name, copy.path) == (type(failure), failure.code, failure.code_name, failure.path)
    result = vellumex.read(source)  # the same failure as a result
    assert (result.status, result.code, result.text) == (status, failure.code, "")
    with pytest.raises(error):
        vellumex.text(source)


def test_detect_refuses_what_is_no_drawing(tmp_path):
    with pytest.raises(vellumex.UnsupportedError):
        vellumex.detect(bytearray(b"no drawing"))
    with pytest.raises(vellumex.NotFoundError):
        vellumex.detect(tmp_path / "missing.dxf")
    assert vellumex.detect(encrypted_dwg()).encrypted


def test_charsets():
    path = corpus_file("synth-cp/cp_ANSI_1251_R2000.dxf")
    utf8 = vellumex.text(path)
    assert any("\u0400" <= c <= "\u04ff" for c in utf8), "the drawing has Cyrillic text"
    assert vellumex.text(path, charset="CP1251") == utf8
    assert vellumex.text(path, charset="utf8") == utf8
    latin = vellumex.text(path, charset="ISO-8859-1")
    assert "?" in latin and not any("\u0400" <= c <= "\u04ff" for c in latin)
    with pytest.raises(ValueError):
        vellumex.text(path, charset="no-such-charset")


@pytest.mark.parametrize("charset, same_as", [
    ("latin-1", "ISO-8859-1"), ("utf_16", "UTF-16"), ("utf-8-sig", "UTF-8"), ("UTF-16LE", "UTF-16LE"),
    ("cp1251", "CP1251"), ("windows-1251", "CP1251"), ("mac-roman", "MACINTOSH"),
])
def test_python_spellings_of_engine_charsets(charset, same_as):
    path = corpus_file("synth-cp/cp_ANSI_1251_R2000.dxf")
    assert vellumex.text(path, charset=charset) == vellumex.text(path, charset=same_as)


@pytest.mark.parametrize("charset", ["koi8-u", "utf-7", "hz", "no-such-charset", "UTF-8\0x"])
def test_charsets_the_engine_does_not_write_are_refused_first(tmp_path, charset):
    # Refused before any drawing is read: a missing drawing gives the charset's error, not its own.
    with pytest.raises(ValueError, match="charset"):
        vellumex.read(tmp_path / "missing.dwg", charset=charset)


def test_a_path_with_a_nul_is_refused(tmp_path):
    drawing = corpus_file("synth/ver_R2000_AC1015.dxf")
    with pytest.raises(ValueError, match="null"):
        vellumex.read(str(drawing) + "\0.anything/../../x.dwg")
    with pytest.raises(ValueError, match="null"):
        vellumex.detect(pathlib.Path(str(drawing) + "\0x"))


def cut_dxf():
    data = corpus_file("acadsharp/sample_AC1015_ascii.dxf").read_bytes()
    return data[:data.rindex(b"EOF")]


# The classification of the console program's JSON, for the same files: status, code, partial text.
@pytest.mark.parametrize("make, status, code, partial", [
    (lambda tmp: cut_dxf(), "damaged", 3002, True),
    (lambda tmp: b"", "damaged", 3002, False),
    (lambda tmp: b"AC1018" + b"\xff" * 4000, "damaged", 3002, False),
    (lambda tmp: tmp / "gone.dwg", "not_found", 21, False),
    (lambda tmp: pathlib.Path("/dev/zero"), "unsupported", 2005, False),
], ids=["cut-dxf", "empty", "junk-after-version", "missing", "device"])
def test_one_classification_with_the_console_program(tmp_path, make, status, code, partial):
    source = make(tmp_path)
    if isinstance(source, bytes):
        path = tmp_path / "drawing.dwg"
        path.write_bytes(source)
        source = path
    result = vellumex.read(source)
    assert (result.status, result.code, result.partial) == (status, code, partial)
    assert bool(result.text) == partial
    line = subprocess.run([os.environ.get("VELLUMEX_CLI") or pytest.skip("VELLUMEX_CLI not set"), "--json", str(source)],
                          capture_output=True).stdout
    record = __import__("json").loads(line)
    assert (record["status"], record["code"], record.get("partial", False)) == (status, code, partial)
    assert record["text"] == result.text


def test_what_is_no_regular_file_is_refused_at_once(tmp_path):
    import time
    pipe = tmp_path / "pipe.dxf"
    os.mkfifo(pipe)
    (tmp_path / "folder.dwg").mkdir()
    for path in (pipe, tmp_path / "folder.dwg", "/dev/zero"):
        start = time.monotonic()
        assert vellumex.read(path).code == 2005
        with pytest.raises(vellumex.UnsupportedError):
            vellumex.detect(path)
        assert time.monotonic() - start < 1


@pytest.mark.parametrize("relative, custom", [
    ("synth/ver_R2018_AC1032.dxf", {"Project": "Synth-Project-42", "Client": "ACME Synthetic"}),
    ("synth/ver_R2000_AC1015_bin.dxf", {"Client": "ACME Synthetic"}),
])
def test_revision_and_custom_properties(relative, custom):
    found = vellumex.properties(corpus_file(relative))
    assert found["revision"] == "7"
    assert found["custom"] == custom
    assert list(found["custom"]) == list(custom), "in the drawing's order"
    assert vellumex.properties(corpus_file(relative), charset="CP1252")["custom"] == custom


def test_items_behave_as_a_tuple_of_item():
    sample = REPOSITORY / "samples" / "shed.dxf"
    items = vellumex.extract(sample).items
    assert len(items) >= 3
    whole = tuple(items)
    assert all(isinstance(item, vellumex.Item) for item in whole)
    assert (items[0], items[-1], items[1:3], list(items[::-1])) == (whole[0], whole[-1], whole[1:3], list(whole[::-1]))
    assert items == whole and whole == items and items == list(whole) and items != whole[1:]
    assert hash(items) == hash(whole) and repr(items) == repr(whole)
    assert pickle.loads(pickle.dumps(items)) == whole
    assert vellumex.extract(sample) == vellumex.extract(sample)
    with pytest.raises(IndexError):
        items[len(items)]
    latin = vellumex.extract(sample, charset="ISO-8859-1").items  # decoded by Python's codec
    assert latin == whole


@pytest.mark.parametrize("relative", ["synth-dwg/ver_R2000_AC1015.dwg", "synth/ver_R2000_AC1015.dxf"])
def test_hidden_texts_only_on_request(relative):
    path = corpus_file(relative)
    shown = vellumex.extract(path)
    assert all(item.visible and item.hidden is None for item in shown.items)
    assert "PN-4711" not in shown.text and "Frozen layer TEXT" not in shown.text

    every = vellumex.extract(path, include_hidden=True)
    hidden = {item.text: item.hidden for item in every.items if not item.visible}
    assert hidden == {"PN-4711": "invisible_attribute", "Frozen layer TEXT": "frozen_layer",
                      "nobody": "definition_in_block", "PN-0000": "definition_in_block"}
    # What the drawing shows is all there, in the same order, between the hidden texts.
    assert [item[:7] for item in every.items if item.visible] == [item[:7] for item in shown.items]
    assert every.text.index("Alice Example") < every.text.index("PN-4711") < every.text.index("Frozen layer TEXT")
    assert vellumex.text(path, include_hidden=True) == every.text
    assert vellumex.read(path, include_hidden=True).items == every.items
    part = next(item for item in every.to_dict()["items"] if item["text"] == "PN-4711")
    assert (part["tag"], part["visible"], part["hidden"]) == ("PARTNO", False, "invisible_attribute")
    assert all("visible" not in item for item in shown.to_dict()["items"])


def test_rejects_what_is_neither_path_nor_bytes():
    with pytest.raises(TypeError):
        vellumex.extract(42)


def large_dxf(path):
    """Three hundred thousand texts: more than a millisecond and a megabyte to read."""
    rows = "".join(f"  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n{i}.0\n 40\n1.0\n  1\nline {i}\n" for i in range(300000))
    path.write_text(f"  0\nSECTION\n  2\nENTITIES\n{rows}  0\nENDSEC\n  0\nEOF\n")
    return path


def test_limits_end_one_drawing_with_its_own_status(tmp_path):
    large = large_dxf(tmp_path / "large.dxf")
    for limits, code, name in [({"timeout": 0.001}, 2003, "time_limit"), ({"max_memory": 1 << 20}, 2006, "memory_limit")]:
        result = vellumex.read(large, **limits)
        assert (result.status, result.code, result.code_name) == ("limit", code, name)
        with pytest.raises(vellumex.LimitError) as raised:
            vellumex.text(large, **limits)
        assert raised.value.status == "limit" and str(large) in str(raised.value)
    assert vellumex.read(large, timeout=600, max_memory=1 << 32).status == "ok"
    for wrong in ({"timeout": 0}, {"timeout": -1}, {"max_memory": 0}, {"max_memory": 1.5}):
        with pytest.raises(ValueError):
            vellumex.read(large, **wrong)
