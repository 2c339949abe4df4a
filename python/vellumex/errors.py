"""Status words of a drawing's result and the exceptions of failed drawings."""

from . import _vellumex

OK = "ok"
NO_TEXT = "no_text"
UNSUPPORTED = "unsupported"
ENCRYPTED = "encrypted"
DAMAGED = "damaged"
IO_ERROR = "io_error"

# Result codes of the engine and its plug-ins, by the status they stand for.
_NO_TEXT_CODES = {3003}
_UNSUPPORTED_CODES = {-1, 1001, 1002, 2001, 2002, 4000, 4001}
_IO_CODES = {12, 22, 23, 24, 25}


def status_of(code, encrypted=False):
    """The status word of a result code: ok, no_text, unsupported, encrypted, damaged or io_error."""
    if code == 0:
        return OK
    if code in _NO_TEXT_CODES:
        return NO_TEXT
    if encrypted:
        return ENCRYPTED
    if code in _UNSUPPORTED_CODES:
        return UNSUPPORTED
    if code in _IO_CODES:
        return IO_ERROR
    return DAMAGED


def error_name(code):
    """The engine's fixed English name of a result code."""
    return _vellumex.error_name(code)


class Error(Exception):
    """A drawing that could not be read. `code` is the engine's result code, `name` its fixed
    English name, `status` the status word, `path` the drawing (None for bytes)."""

    status = None

    def __init__(self, code, path=None):
        self.code = code
        self.name = error_name(code)
        self.path = path
        where = f"{path}: " if path is not None else ""
        super().__init__(f"{where}{self.name} ({code})")

    def __reduce__(self):
        return (type(self), (self.code, self.path))


class UnsupportedError(Error):
    """No drawing of a format and version that Vellumex reads."""

    status = UNSUPPORTED


class EncryptedError(Error):
    """A password-protected drawing."""

    status = ENCRYPTED


class DamagedError(Error):
    """A drawing whose content cannot be read."""

    status = DAMAGED


class FileError(Error):
    """The file cannot be opened or read, or memory ran out."""

    status = IO_ERROR


_ERRORS = {cls.status: cls for cls in (UnsupportedError, EncryptedError, DamagedError, FileError)}


def error_for(code, status, path=None):
    """The exception for a failed result."""
    return _ERRORS.get(status, DamagedError)(code, path)
