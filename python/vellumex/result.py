"""What reading a drawing gives: the result and its text items."""

from dataclasses import dataclass, field
from typing import NamedTuple, Optional


class Item(NamedTuple):
    """One text item of a drawing; a result's items are in reading order."""

    text: str
    kind: str  # text, mtext, attribute, attdef, dimension, tolerance, table_cell, multileader, xref_path, embedded, other
    tag: str  # attribute tag of attributes and attribute definitions, else ""
    layout: str  # "Model", a paper layout's name, or "" when unknown
    block: str  # the block whose placement shows the text, else ""
    x: Optional[float]  # insertion point, None when the reader gives none
    y: Optional[float]
    z: Optional[float] = None
    order: int = 0  # place in reading order, from 0


class Format(NamedTuple):
    """What a drawing is, from its first bytes."""

    format: str
    version: str  # DWG version string ("AC1015") or DXF $ACADVER
    codepage: Optional[str]  # "UTF-16", "UTF-8", "ANSI_1252", ...; None when the drawing declares none
    encrypted: bool


@dataclass(frozen=True)
class Result:
    """The reading of one drawing. `status` is one of ok, no_text, unsupported, encrypted, damaged,
    io_error, not_found; `code` the engine's result code, `code_name` its stable word, `message`
    the reason of a failure ("" for a drawing that was read). `text` has LF line ends and a final
    line end; `partial` is True for a damaged drawing whose `text` and `items` hold what was read
    before the damage; `properties` is None when they could not be read, and its dates are ISO
    8601 or None."""

    path: Optional[str]
    status: str
    code: int
    code_name: str
    message: str = ""
    partial: bool = False
    format: Optional[str] = None
    version: Optional[str] = None
    codepage: Optional[str] = None
    items: tuple = ()
    text: str = ""
    properties: Optional[dict] = field(default=None)

    @property
    def ok(self):
        """True when the drawing was read (with or without text)."""
        return self.status in ("ok", "no_text")

    def to_dict(self):
        """The result as plain values, with the keys and order of the console program's JSON."""
        record = {
            "path": self.path,
            "status": self.status,
            "code": self.code,
            "code_name": self.code_name,
        }
        if self.message:
            record["message"] = self.message
        if self.partial:
            record["partial"] = True
        record.update(
            format=self.format,
            version=self.version,
            codepage=self.codepage,
            items=[_item_dict(item) for item in self.items],
            text=self.text,
            properties=None if self.properties is None else dict(self.properties),
        )
        return record


def _item_dict(item):
    values = {"order": item.order, "kind": item.kind, "text": item.text}
    for name in ("tag", "block", "layout"):
        if getattr(item, name):
            values[name] = getattr(item, name)
    if item.x is not None:
        values.update(x=item.x, y=item.y, z=item.z)
    return values
