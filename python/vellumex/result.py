"""What reading a drawing gives: the result and its text items."""

from dataclasses import dataclass, field
from typing import NamedTuple, Optional


class Item(NamedTuple):
    """One text item of a drawing, in reading order."""

    text: str
    kind: str  # text, mtext, attribute, attdef, dimension, tolerance, table_cell, mleader, xref, embedded
    tag: str  # the attribute tag of attributes and attribute definitions, else ""
    layout: str  # "Model" or the paper layout's name
    block: str  # the block the item comes from through a block placement, else ""
    x: float  # insertion point
    y: float


class Format(NamedTuple):
    """What detection finds: the format's name, the version string, whether it is password-protected."""

    format: str
    version: str
    encrypted: bool


@dataclass(frozen=True)
class Result:
    """The reading of one drawing. `status` is one of ok, no_text, unsupported, encrypted, damaged,
    io_error; `code` the engine's result code and `name` its fixed English name."""

    path: Optional[str]
    status: str
    code: int
    name: str
    format: str = ""
    version: str = ""
    codepage: str = ""
    text: str = ""
    items: tuple = ()
    properties: dict = field(default_factory=dict)

    @property
    def ok(self):
        """True when the drawing was read (with or without text)."""
        return self.status in ("ok", "no_text")

    def to_dict(self):
        """The result as plain values, in the order of the console program's JSON objects."""
        return {
            "path": self.path,
            "status": self.status,
            "code": self.code,
            "name": self.name,
            "format": self.format,
            "version": self.version,
            "codepage": self.codepage,
            "items": [item._asdict() for item in self.items],
            "text": self.text,
            "properties": dict(self.properties),
        }
