"""Drawing archives on a Dask cluster.

    from dask.distributed import Client
    import vellumex.dask
    client = Client("scheduler:8786")               # or Client() for this machine alone
    drawings = vellumex.dask.extract_archive("/archive/drawings")
    frame = drawings.to_dataframe()                 # path, status, code, version, text, properties
    frame[frame.status != "ok"].compute()

The workers read the drawings themselves: only paths travel through the scheduler, so the folder
must be reachable under the same path on every worker (a shared file system).
"""

import dask.bag

from .api import _charset, _limits, read
from .paths import drawing_paths  # noqa: F401 (part of this module's interface)

# The columns of to_dataframe(), one row per drawing.
COLUMNS = ("path", "status", "code", "version", "text", "properties")
_COLUMN_TYPES = {"code": "int64"}


def read_record(path, charset=None, timeout=None, max_memory=None):
    """One drawing as a record (a dict like the console program's JSON objects); never raises for
    a drawing that cannot be read: its status and code say why ("limit" for one that reached
    `timeout` seconds or `max_memory` bytes)."""
    return read(path, charset, timeout, max_memory).to_dict()


class DrawingBag(dask.bag.Bag):
    """A bag of drawing records (see read_record)."""

    def to_dataframe(self, meta=None, columns=None, optimize_graph=True):
        """A Dask dataframe with one row per drawing: path, status, code, version, text, properties
        (or the given columns of the records)."""
        if meta is None:
            import pandas

            names = list(columns) if columns is not None else list(COLUMNS)
            meta = pandas.DataFrame({name: pandas.Series(dtype=_COLUMN_TYPES.get(name, "object"))
                                     for name in names})
        return super().to_dataframe(meta=meta, optimize_graph=optimize_graph)


def extract_archive(paths_or_folder, client=None, charset=None, partition_size=16, timeout=None, max_memory=None):
    """A bag of drawing records, one per drawing of the folder (or of the list of paths and
    folders), in path order. Without a client it is lazy and computes where Dask computes (on the
    current distributed client when there is one); with a client it is persisted on that client's
    cluster at once. `timeout` (seconds) and `max_memory` (bytes) bound each drawing: one that
    reaches a limit is a record with the status "limit", and the others go on."""
    _charset(charset)  # an unknown charset fails here, not on every worker
    _limits(timeout, max_memory)  # and so does a limit that is no number
    paths = drawing_paths(paths_or_folder)
    if not paths:
        bag = dask.bag.from_sequence([], npartitions=1)
    else:
        bag = dask.bag.from_sequence(paths, partition_size=partition_size)
    records = bag.map(read_record, charset=charset, timeout=timeout, max_memory=max_memory)
    drawings = DrawingBag(records.dask, records.name, records.npartitions)
    return client.persist(drawings) if client is not None else drawings
