#!/usr/bin/python3
"""Size and imports of built DLLs, as a table.

Usage: artifact.py LABEL=PATH ... A path that does not exist (a build not
made yet) gets a row saying so.
"""
import os
import sys

import pefile


def main():
    print("%-22s %10s %9s  %s" % ("DLL", "bytes", "imports", "from"))
    for argument in sys.argv[1:]:
        label, path = argument.split("=", 1)
        if not os.path.exists(path):
            print("%-22s %10s %9s  %s" % (label, "-", "-", "not built (" + path + ")"))
            continue
        pe = pefile.PE(path)
        imports = [(entry.dll.decode(), len(entry.imports)) for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
        print("%-22s %10d %9d  %s" % (label, os.path.getsize(path), sum(n for _, n in imports),
                                      ", ".join("%s %d" % (dll, n) for dll, n in imports) or "-"))


if __name__ == "__main__":
    main()
