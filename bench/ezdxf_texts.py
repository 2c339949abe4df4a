#!/usr/bin/python3
"""The peer for DXF: loads each drawing with ezdxf and reads the texts of its text entities (model
space, paper space and block definitions), as an indexer built on that library would.

usage: ezdxf_texts.py DRAWING...   (prints the drawings read, the texts and their characters)
"""
import sys

import ezdxf

SINGLE_LINE = ("TEXT", "ATTRIB", "ATTDEF")


def texts_of(document):
    for layout in document.layouts_and_blocks():
        for entity in layout:
            kind = entity.dxftype()
            if kind in SINGLE_LINE:
                yield entity.dxf.get("text", "")
            elif kind == "MTEXT":
                yield entity.text


def main():
    drawings = texts = characters = 0
    for path in sys.argv[1:]:
        try:
            document = ezdxf.readfile(path)
        except (OSError, ezdxf.DXFError) as error:
            print("ezdxf_texts: %s: %s" % (path, error), file=sys.stderr)
            continue
        drawings += 1
        for text in texts_of(document):
            texts += 1
            characters += len(text)
    print("%d drawings, %d texts, %d characters" % (drawings, texts, characters))


if __name__ == "__main__":
    main()
