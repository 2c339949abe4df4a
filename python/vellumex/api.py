"""The reading functions: a drawing given as a path (str, bytes, os.PathLike, as the os module
takes them) or as its content (bytearray, memoryview, or a binary file object such as
io.BytesIO or an open file, read from where it stands)."""

import codecs
import os

from . import _vellumex
from .errors import error_for
from .result import Format, Items, Result

_CONTENT = (bytearray, memoryview)
_READ = ("ok", "no_text")


def _charset(charset):
    """The engine's name of the output charset, and the codec that turns its bytes into str (None
    for UTF-8, which the module decodes itself)."""
    if charset is None:
        return "UTF-8", None
    try:
        codec = codecs.lookup(charset).name
    except LookupError:
        raise ValueError(f"unknown charset: {charset!r}") from None
    return ("UTF-8", None) if codec == "utf-8" else (charset, codec)


def _content(source):
    """The drawing's bytes when `source` is content rather than a path, else None."""
    if isinstance(source, _CONTENT):
        if isinstance(source, memoryview) and not source.c_contiguous:
            return source.tobytes()  # the extension reads one contiguous block
        return source
    if not isinstance(source, (str, bytes, os.PathLike)) and callable(getattr(source, "read", None)):
        data = source.read()
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError(f"the file object gives {type(data).__name__}, not bytes: open it in binary mode")
        return data
    return None


def _call(source, native, *arguments):
    """Calls the path or the content form of a native function; returns (shown path, its value)."""
    data = _content(source)
    if data is not None:
        return None, getattr(_vellumex, native + "_data")(data, *arguments)
    path = os.fspath(source)
    return os.fsdecode(path), getattr(_vellumex, native + "_path")(os.fsencode(path), *arguments)


def json_line(source, shown=None, hash=False):
    """The JSON line of a drawing, exactly as `vellumex-cli --json` (with `hash`: `--json --hash`)
    writes it (UTF-8 bytes with the line feed), and its status word. The line names the path, or
    `shown` (bytes) for content."""
    if shown is None:
        shown = os.fsencode(os.fspath(source))
    _, fields = _call(source, "extract", "UTF-8", True, True, True, shown, hash)
    return fields["json"], fields["status"]


def _read(source, charset, text, items, properties):
    engine_charset, codec = _charset(charset)
    path, fields = _call(source, "extract", engine_charset, text, items, properties)
    if fields["status"] in _READ:
        del fields["message"]
    decode = None
    if codec is not None:
        def decode(value):
            return value.decode(codec, errors="replace")

        fields["text"] = decode(fields["text"])
        if fields["properties"] is not None:
            fields["properties"] = {
                name: value if value is None or name == "custom" else decode(value)
                for name, value in fields["properties"].items()}
            fields["properties"]["custom"] = {decode(name): decode(value)
                                              for name, value in fields["properties"]["custom"].items()}
    fields["items"] = Items(fields["items"], decode)
    return Result(path=path, **fields)


def _checked(result):
    if result.status not in _READ:
        raise error_for(result.code, result.status, result.path)
    return result


def read(source, charset=None):
    """Reads a drawing and returns its Result whatever happened: a drawing that cannot be read
    gives a result with its status and code instead of an exception."""
    return _read(source, charset, True, True, True)


def extract(source, charset=None):
    """Reads a drawing: its status, format, version, code page, text, text items and properties.
    Raises a vellumex.Error subclass when the drawing cannot be read."""
    return _checked(read(source, charset))


def text(source, charset=None):
    """The plain text of a drawing ("" for a drawing without text)."""
    return _checked(_read(source, charset, True, False, False)).text


def properties(source, charset=None):
    """The document properties of a drawing, a dict of field name to text."""
    return _checked(_read(source, charset, False, False, True)).properties


def detect(source):
    """What a drawing is, from its first bytes, without reading it. Raises UnsupportedError for a
    file that is no drawing Vellumex reads, FileError for one that cannot be opened."""
    path, fields = _call(source, "detect")
    if fields["code"] != 0:
        raise error_for(fields["code"], fields["status"], path)
    return Format(format=fields["format"], version=fields["version"], codepage=fields["codepage"],
                  encrypted=fields["encrypted"])
