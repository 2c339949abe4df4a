"""Text and document properties of DWG and DXF drawings.

    import vellumex
    result = vellumex.extract("plan.dwg")   # or bytes, or any os.PathLike
    result.status, result.version, result.text, result.items, result.properties

A drawing that cannot be read raises a `vellumex.Error` subclass; a drawing without text is a
result with status "no_text". Reading releases the interpreter lock: threads read in parallel.
"""

from .api import detect, extract, properties, read, text
from .errors import DamagedError, EncryptedError, Error, FileError, NotFoundError, UnsupportedError
from .result import Format, Item, Result

__all__ = [
    "extract",
    "text",
    "properties",
    "detect",
    "read",
    "Result",
    "Item",
    "Format",
    "Error",
    "UnsupportedError",
    "EncryptedError",
    "DamagedError",
    "FileError",
    "NotFoundError",
]
