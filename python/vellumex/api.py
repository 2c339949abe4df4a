"""The reading functions: a drawing given as a path (str, bytes path, os.PathLike) or as its bytes."""

import codecs
import os

from . import _vellumex
from .errors import error_for, error_name, status_of
from .result import Format, Result

_DRAWING_BYTES = (bytes, bytearray, memoryview)


def _charset(charset):
    """The engine's name of the output charset and the codec that turns its bytes into str."""
    if charset is None:
        return "UTF-8", None
    try:
        codec = codecs.lookup(charset).name
    except LookupError:
        raise ValueError(f"unknown charset: {charset!r}") from None
    return ("UTF-8", None) if codec == "utf-8" else (charset, codec)


def _decoded(value, codec):
    return value if codec is None else value.decode(codec, errors="replace")


def _call(source, with_path, with_data):
    """Calls the path or the bytes form of a native function; returns (display path, its value)."""
    if isinstance(source, _DRAWING_BYTES):
        return None, with_data(source)
    path = os.fspath(source)
    return os.fsdecode(path), with_path(os.fsencode(path))


def read(source, charset=None):
    """Reads a drawing and returns its Result whatever happened: a drawing that cannot be read
    gives a result with its status and code instead of an exception."""
    engine_charset, codec = _charset(charset)
    path, fields = _call(
        source,
        lambda p: _vellumex.extract_path(p, engine_charset, True, True),
        lambda d: _vellumex.extract_data(d, engine_charset, True, True),
    )
    code = fields["code"]
    return Result(
        path=path,
        status=status_of(code, fields["encrypted"]),
        code=code,
        name=error_name(code),
        format=fields["format"],
        text=_decoded(fields["text"], codec),
        properties={name: _decoded(value, codec) for name, value in fields["properties"].items()},
    )


def extract(source, charset=None):
    """Reads a drawing: its status, format, version, code page, text, text items and properties.
    Raises a vellumex.Error subclass when the drawing cannot be read."""
    result = read(source, charset)
    if not result.ok:
        raise error_for(result.code, result.status, result.path)
    return result


def text(source, charset=None):
    """The plain text of a drawing ("" for a drawing without text)."""
    return extract(source, charset).text


def properties(source, charset=None):
    """The document properties of a drawing, a dict of field name to text."""
    engine_charset, codec = _charset(charset)
    path, fields = _call(
        source,
        lambda p: _vellumex.extract_path(p, engine_charset, False, True),
        lambda d: _vellumex.extract_data(d, engine_charset, False, True),
    )
    code = fields["code"]
    status = status_of(code, fields["encrypted"])
    if status not in ("ok", "no_text"):
        raise error_for(code, status, path)
    return {name: _decoded(value, codec) for name, value in fields["properties"].items()}


def detect(source):
    """The format of a drawing without reading it. Raises UnsupportedError for a file that is no
    drawing Vellumex reads, FileError for one that cannot be opened."""
    path, (code, name, encrypted) = _call(source, _vellumex.detect_path, _vellumex.detect_data)
    if code != 0:
        raise error_for(code, status_of(code), path)
    return Format(format=name, version="", encrypted=encrypted)
