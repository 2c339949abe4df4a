"""Shared fixtures: the drawings of the shared corpus (tests that need them skip when it is absent).

The module itself must be importable: a missing or broken build makes every test fail, never skip.
"""

import os
import pathlib

import pytest

import vellumex

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
CORPUS = pathlib.Path(os.environ.get("VELLUMEX_SHARED_DIR", REPOSITORY.parent / "shared")) / "corpus"


def pytest_sessionstart(session):
    # The build's package must be the one under test, not an older installed copy.
    expected = os.environ.get("VELLUMEX_PYTHON_PACKAGE")
    if expected and pathlib.Path(vellumex.__file__).resolve().parent != pathlib.Path(expected).resolve():
        raise RuntimeError(f"vellumex imported from {vellumex.__file__}, not from {expected}")


def corpus_file(relative):
    path = CORPUS / relative
    if not path.is_file():
        pytest.skip(f"corpus drawing {relative} not found (../shared/corpus)")
    return path


@pytest.fixture(scope="session")
def corpus_paths():
    """Every DWG and DXF drawing of the corpus, as absolute paths in sorted order."""
    if not CORPUS.is_dir():
        pytest.skip(f"corpus not found at {CORPUS}")
    from vellumex.paths import drawing_paths

    paths = drawing_paths(CORPUS)
    assert paths, "the corpus holds no drawing"
    return paths


@pytest.fixture(scope="session")
def serial_records(corpus_paths):
    """The records of the whole corpus, read one after another in this process."""
    from vellumex.dask import read_record

    return [read_record(path) for path in corpus_paths]
