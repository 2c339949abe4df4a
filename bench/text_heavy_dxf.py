#!/usr/bin/python3
"""Writes a text-heavy ASCII DXF drawing (2000 format): a header and one entity section of TEXT
entities on a grid, each with its own value, so that the reading cost is all per-text work.

usage: text_heavy_dxf.py TEXTS OUTPUT
"""
import sys

HEADER = (
    "  0\nSECTION\n  2\nHEADER\n"
    "  9\n$ACADVER\n  1\nAC1015\n"
    "  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
)
FOOTER = "  0\nENDSEC\n  0\nEOF\n"
COLUMNS = 100
BATCH = 10000  # entities joined per write


def entity(index):
    row, column = divmod(index, COLUMNS)
    return (
        "  0\nTEXT\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n"
        " 10\n%.4f\n 20\n%.4f\n 30\n0.0\n 40\n2.5\n"
        "  1\nLabel %d of row %d, column %d\n100\nAcDbText\n"
    ) % (0x100 + index, column * 30.0, -row * 5.0, index, row, column)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    count = int(sys.argv[1])
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
        out.write(HEADER)
        for start in range(0, count, BATCH):
            out.write("".join(entity(i) for i in range(start, min(count, start + BATCH))))
        out.write(FOOTER)


if __name__ == "__main__":
    main()
