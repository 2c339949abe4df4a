"""The exceptions of drawings that cannot be read, one class per status word."""

from . import _vellumex


class Error(Exception):
    """A drawing that could not be read. `code` is the engine's result code, `code_name` its
    stable word ("cant_open", "not_a_drawing", ...), `message` the reason in English, `status`
    the status word and `path` the drawing (None for bytes)."""

    status = None

    def __init__(self, code, path=None):
        self.code = code
        self.code_name = _vellumex.code_name(code)
        self.message = _vellumex.code_message(code)
        self.path = path
        where = f"{path}: " if path is not None else ""
        super().__init__(f"{where}{self.message} ({self.code_name}, {code})")

    def __reduce__(self):
        return (type(self), (self.code, self.path))


class UnsupportedError(Error):
    """No drawing of a format and version that Vellumex reads."""

    status = "unsupported"


class EncryptedError(Error):
    """A password-protected drawing."""

    status = "encrypted"


class DamagedError(Error):
    """A drawing that could not be read whole."""

    status = "damaged"


class FileError(Error):
    """The system refused to open or read the file."""

    status = "io_error"


class NotFoundError(FileError):
    """The file does not exist."""

    status = "not_found"


class LimitError(Error):
    """A drawing whose reading was stopped at its time or memory limit (`timeout`, `max_memory`)."""

    status = "limit"


_ERRORS = {cls.status: cls for cls in (UnsupportedError, EncryptedError, DamagedError, FileError, NotFoundError,
                                        LimitError)}


def error_for(code, status, path=None):
    """The exception for a failed result of the given status."""
    return _ERRORS.get(status, DamagedError)(code, path)
