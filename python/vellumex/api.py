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


# Python's names of codecs whose bytes the engine writes under another name.
_ENGINE_NAMES = {
    "utf-8": "UTF-8", "utf-8-sig": "UTF-8", "utf-16": "UTF-16", "utf-16-le": "UTF-16LE",
    "utf-16-be": "UTF-16BE", "utf-32": "ISO-10646-UCS-4", "utf-32-be": "ISO-10646-UCS-4",
    "iso8859-1": "ISO-8859-1", "latin-1": "ISO-8859-1", "shift_jis": "Shift_JIS", "cp932": "WINDOWS31J",
    "euc_jp": "EUC-JP", "iso2022_jp": "ISO-2022-JP", "gbk": "ChineseGBK", "gb2312": "ChineseGBK",
    "gb18030": "GB18030", "big5": "ChineseBIG5", "cp950": "ChineseBIG5", "euc_kr": "KoreanKSC",
    "cp949": "KoreanKSC", "shift_jisx0213": "Shift_JIS-2004", "euc_jisx0213": "EUC-JIS-2004",
    "iso2022_jp_2004": "ISO-2022-JP-2004",
}
# The codec that reads what the engine writes under its own names that Python does not know.
_DECODERS = {
    "UTF-8": None, "ChineseGBK": "gbk", "ChineseBIG5": "big5", "KoreanKSC": "euc_kr", "WINDOWS31J": "cp932",
    "EUC-JP-FIX": "euc_jp", "Shift_JIS-2004": "shift_jisx0213", "EUC-JIS-2004": "euc_jisx0213",
    "ISO-2022-JP-2004": "iso2022_jp_2004", "ISO-10646-UCS-2": "utf-16-be", "ISO-10646-UCS-4": "utf-32-be",
}


def _charset(charset):
    """The engine's name of the output charset, and the codec that turns its bytes into str (None
    for UTF-8, which the module decodes itself). A name the engine does not write, in its own
    spelling or in Python's, is refused here, before any drawing is read."""
    if charset is None:
        return "UTF-8", None
    if not isinstance(charset, str) or "\0" in charset:
        raise ValueError(f"unknown charset: {charset!r}")
    engine = _vellumex.engine_charset(charset)
    try:
        python_name = codecs.lookup(charset).name
    except LookupError:
        python_name = None
    if engine is None and python_name is not None:
        engine = _ENGINE_NAMES.get(python_name) or _vellumex.engine_charset(python_name)
    if engine is None:
        raise ValueError(f"charset {charset!r} is not one Vellumex writes (see vellumex-cli --list-charsets)")
    if engine in _DECODERS:
        return engine, _DECODERS[engine]
    if python_name is not None and python_name not in ("utf-8-sig", "utf-32"):
        return engine, python_name
    try:
        return engine, codecs.lookup(engine).name
    except LookupError:
        raise ValueError(f"charset {charset!r} has no Python codec to read it") from None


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
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        # As open() does: the part after the NUL would be lost on the way to the system.
        raise ValueError("embedded null byte in path")
    return os.fsdecode(path), getattr(_vellumex, native + "_path")(encoded, *arguments)


def _limits(timeout, max_memory):
    """The native limits: milliseconds and bytes, 0 for none."""
    timeout_ms = 0
    if timeout is not None:
        if not timeout > 0:
            raise ValueError(f"timeout must be a number of seconds above 0, not {timeout!r}")
        timeout_ms = min(max(int(timeout * 1000), 1), 0xFFFFFFFF)
    memory = 0
    if max_memory is not None:
        if not (isinstance(max_memory, int) and max_memory > 0):
            raise ValueError(f"max_memory must be a number of bytes above 0, not {max_memory!r}")
        memory = max_memory
    return timeout_ms, memory


def json_line(source, shown=None, hash=False, timeout=None, max_memory=None, include_hidden=False):
    """The JSON line of a drawing, exactly as `vellumex-cli --json` (with `hash`: `--json --hash`,
    with `include_hidden`: `--json --hidden`) writes it (UTF-8 bytes with the line feed), and its
    status word. The line names the path, or `shown` (bytes) for content."""
    if shown is None:
        shown = os.fsencode(os.fspath(source))
    _, fields = _call(source, "extract", "UTF-8", True, True, True, shown, hash, *_limits(timeout, max_memory),
                      bool(include_hidden))
    return fields["json"], fields["status"]


def _read(source, charset, text, items, properties, timeout=None, max_memory=None, include_hidden=False):
    engine_charset, codec = _charset(charset)
    path, fields = _call(source, "extract", engine_charset, text, items, properties, "", False,
                         *_limits(timeout, max_memory), bool(include_hidden))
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


def read(source, charset=None, timeout=None, max_memory=None, include_hidden=False):
    """Reads a drawing and returns its Result whatever happened: a drawing that cannot be read
    gives a result with its status and code instead of an exception. `timeout` (seconds) and
    `max_memory` (bytes) bound the reading: a drawing that reaches one ends with the status
    "limit". With `include_hidden` the texts the drawing hides (on frozen layers, invisible
    attributes, attribute definitions inside placed blocks) come too, where the drawing would place
    them; their items have `visible` False and `hidden` naming the reason."""
    return _read(source, charset, True, True, True, timeout, max_memory, include_hidden)


def extract(source, charset=None, timeout=None, max_memory=None, include_hidden=False):
    """Reads a drawing: its status, format, version, code page, text, text items and properties.
    Raises a vellumex.Error subclass when the drawing cannot be read (LimitError when it reached
    `timeout` seconds or `max_memory` bytes). `include_hidden` as for read()."""
    return _checked(read(source, charset, timeout, max_memory, include_hidden))


def text(source, charset=None, timeout=None, max_memory=None, include_hidden=False):
    """The plain text of a drawing ("" for a drawing without text); with `include_hidden` the texts
    the drawing hides too."""
    return _checked(_read(source, charset, True, False, False, timeout, max_memory, include_hidden)).text


def properties(source, charset=None, timeout=None, max_memory=None):
    """The document properties of a drawing, a dict of field name to text."""
    return _checked(_read(source, charset, False, False, True, timeout, max_memory)).properties


def detect(source):
    """What a drawing is, from its first bytes, without reading it. Raises UnsupportedError for a
    file that is no drawing Vellumex reads, FileError for one that cannot be opened."""
    path, fields = _call(source, "detect")
    if fields["code"] != 0:
        raise error_for(fields["code"], fields["status"], path)
    return Format(format=fields["format"], version=fields["version"], codepage=fields["codepage"],
                  encrypted=fields["encrypted"])
