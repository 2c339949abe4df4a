"""Text and document properties of DWG and DXF drawings.

    import vellumex
    result = vellumex.extract("plan.dwg")   # str, bytes or os.PathLike paths; bytearray, memoryview
                                            # or a binary file object for the content
    result.status, result.version, result.text, result.items, result.properties

A drawing that cannot be read raises a `vellumex.Error` subclass; a drawing without text is a
result with status "no_text". Reading releases the interpreter lock: threads read in parallel.
"""

from .api import detect, extract, properties, read, text
from .errors import DamagedError, EncryptedError, Error, FileError, LimitError, NotFoundError, UnsupportedError
from .result import Format, Item, Items, Result

__all__ = [
    "extract",
    "text",
    "properties",
    "detect",
    "read",
    "Result",
    "Item",
    "Items",
    "Format",
    "Error",
    "UnsupportedError",
    "EncryptedError",
    "DamagedError",
    "FileError",
    "NotFoundError",
    "LimitError",
]
