"""Drawing archives on a Dask cluster: two worker processes give what one process gives."""

import distributed
import pytest

import vellumex.dask
from conftest import CORPUS


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        yield client


def test_cluster_gives_the_serial_results(client, corpus_paths, serial_records):
    drawings = vellumex.dask.extract_archive(CORPUS, client=client, partition_size=8)
    assert drawings.npartitions > 2
    assert drawings.compute() == serial_records

    frame = drawings.to_dataframe().compute()
    assert list(frame.columns) == list(vellumex.dask.COLUMNS)
    assert list(frame.path) == corpus_paths
    assert list(frame.status) == [record["status"] for record in serial_records]
    assert list(frame.text) == [record["text"] for record in serial_records]
    assert frame.code.dtype == "int64"


def test_paths_and_folders_without_a_client(client, tmp_path):
    # Lazy: computed by the current client. Missing files become rows, not failures of the run.
    folder = tmp_path / "plans"
    (folder / "sub").mkdir(parents=True)
    (folder / "sub" / "b.DXF").write_text("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")
    (folder / "notes.txt").write_text("not a drawing")
    missing = tmp_path / "missing.dwg"
    records = vellumex.dask.extract_archive([missing, folder]).compute()
    assert [(r["path"], r["status"]) for r in records] == [
        (str(missing), "not_found"), (str(folder / "sub" / "b.DXF"), "no_text")]
    empty = tmp_path / "empty"
    empty.mkdir()
    assert vellumex.dask.extract_archive(empty).compute() == []
