"""What reading a drawing gives: the result and its text items."""

from collections.abc import Sequence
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
    visible: bool = True  # False for a text the drawing hides (read with include_hidden=True)
    hidden: Optional[str] = None  # then why: "frozen_layer", "invisible_attribute", "definition_in_block"


class Items(Sequence):
    """The text items of a drawing in reading order, a read-only sequence of Item. The items stay
    in the extension until they are looked at, so reading a drawing of many texts holds the
    interpreter lock only for what is used; it compares equal to a tuple of the same items, and
    pickles as one."""

    __slots__ = ("_store", "_decode", "_all")

    def __init__(self, store=(), decode=None):
        self._store = store
        self._decode = decode
        self._all = None

    def _make(self, values):
        if self._decode is not None:
            text, kind, tag, layout, block, *rest = values
            values = (self._decode(text), kind, self._decode(tag), self._decode(layout), self._decode(block), *rest)
        return Item._make(values)

    def _tuple(self):
        if self._all is None:
            self._all = tuple(self._make(self._store.get(i)) for i in range(len(self._store)))
        return self._all

    def __len__(self):
        return len(self._store)

    def __getitem__(self, index):
        if self._all is not None or isinstance(index, slice):
            return self._tuple()[index]
        count = len(self._store)
        if index < 0:
            index += count
        if not 0 <= index < count:
            raise IndexError("item index out of range")
        return self._make(self._store.get(index))

    def __iter__(self):
        return iter(self._tuple())

    def __eq__(self, other):
        if isinstance(other, (Items, tuple, list)):
            return self._tuple() == tuple(other)
        return NotImplemented

    def __hash__(self):
        return hash(self._tuple())

    def __repr__(self):
        return repr(self._tuple())

    def __reduce__(self):
        return (tuple, (self._tuple(),))


class Format(NamedTuple):
    """What a drawing is, from its first bytes."""

    format: str
    version: str  # DWG version string ("AC1015") or DXF $ACADVER
    codepage: Optional[str]  # "UTF-16", "UTF-8", "ANSI_1252", ...; None when the drawing declares none
    encrypted: bool


@dataclass(frozen=True)
class Result:
    """The reading of one drawing. `status` is one of ok, no_text, unsupported, encrypted, damaged,
    io_error, not_found, limit; `code` the engine's result code, `code_name` its stable word, `message`
    the reason of a failure ("" for a drawing that was read). `text` has LF line ends and a final
    line end; `partial` is True for a damaged drawing whose `text` and `items` hold what was read
    before the damage; `properties` is None when they could not be read, and its dates are ISO
    8601 or None; `size` and `mtime` describe the file read (None for content handed over in
    memory)."""

    path: Optional[str]
    status: str
    code: int
    code_name: str
    message: str = ""
    partial: bool = False
    format: Optional[str] = None
    version: Optional[str] = None
    codepage: Optional[str] = None
    items: Sequence = ()  # Items: a sequence of Item
    text: str = ""
    properties: Optional[dict] = field(default=None)
    size: Optional[int] = None  # bytes of the file read; None for content or a file that cannot be opened
    mtime: Optional[str] = None  # its modification time, ISO 8601 in UTC ("2024-05-01T10:20:30Z")

    @property
    def ok(self):
        """True when the drawing was read (with or without text)."""
        return self.status in ("ok", "no_text")

    def to_dict(self):
        """The result as plain values, with the keys and order of the console program's JSON."""
        record = {
            "path": self.path,
            "size": self.size,
            "mtime": self.mtime,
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
    if not item.visible:
        values.update(visible=False, hidden=item.hidden or "other")
    return values
