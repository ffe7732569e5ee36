#!/usr/bin/env python3
"""Writes the dynamic list a shared library of ours is linked with in the
optimised builds (cmake/QuillmarkLocalTypeBinding.cmake): the data symbols
its objects define, less their type information and virtual tables.

With the list, the linker keeps the listed variables preemptible, as
without it (one copy of each in a process: inline variables, template
statics, the statics of inline functions, Qt's meta-type records), and binds
everything else the library defines to its own definition: its functions,
as -Bsymbolic-functions did, and now its type information and virtual
tables too. Those were most of the symbols the loader looked up at every
start, each through every library loaded before it. Two libraries may then
each use their own copy of an inline class's virtual table or type
information; the C++ runtime compares type information by name, so casts
and exceptions across libraries behave as before.

Usage:
  preemptible-data.py NM LIST OBJECT...   write LIST from the objects' symbols
  preemptible-data.py --self-test         check the symbol filter
"""

import subprocess
import sys

# nm's letters for defined data: initialised, zero-filled, read-only, small
# data, weak objects and unique globals.
DATA_KINDS = set("DBRGSVu")
# Type information and its name, virtual tables, VTTs and construction
# virtual tables (Itanium C++ ABI).
LOCAL_PREFIXES = ("_ZTI", "_ZTS", "_ZTV", "_ZTT", "_ZTC")


def preemptible(nm_lines):
    """The sorted names of the data symbols among nm's lines ("value kind
    name") that stay preemptible."""
    names = set()
    for line in nm_lines:
        fields = line.split()
        if len(fields) == 3 and fields[1] in DATA_KINDS and not fields[2].startswith(LOCAL_PREFIXES):
            names.add(fields[2])
    return sorted(names)


def dynamic_list(names):
    return "{\n" + "".join(f'  "{name}";\n' for name in names) + "};\n"


def self_test():
    lines = [
        "0000000000000000 T _ZN6QMItem4saveEv",  # a function
        "0000000000000000 W _ZN6QMItem4nameEv",  # an inline function
        "0000000000000000 u _ZZN6QMItem6sharedEvE8instance",  # an inline function's static
        "0000000000000000 V _ZN9QtPrivate25QMetaTypeInterfaceWrapperI6QMItemE8metaTypeE",  # a template static
        "0000000000000000 D kDefaultName",  # a variable
        "0000000000000000 B g_counter",
        "0000000000000000 V _ZTV6QMItem",  # a virtual table
        "0000000000000000 V _ZTI6QMItem",  # type information
        "0000000000000000 V _ZTS6QMItem",  # its name
        "0000000000000000 R _ZTT7QMOther",
        "0000000000000000 R _ZTC7QMOther0_6QMItem",
        "                 U _ZN7QObject5eventEP6QEvent",  # undefined
    ]
    expected = ["_ZN9QtPrivate25QMetaTypeInterfaceWrapperI6QMItemE8metaTypeE", "_ZZN6QMItem6sharedEvE8instance",
                "g_counter", "kDefaultName"]
    found = preemptible(lines)
    if found != expected:
        print(f"preemptible-data self-test failed: {found}, expected {expected}")
        return 1
    if dynamic_list(["a", "b"]) != '{\n  "a";\n  "b";\n};\n':
        print("preemptible-data self-test failed: the list's form")
        return 1
    print("preemptible-data self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    nm, output, objects = argv[1], argv[2], argv[3:]
    listing = subprocess.run([nm, "--defined-only", "--extern-only", *objects], check=True,
                             capture_output=True, text=True).stdout
    with open(output, "w", encoding="utf-8") as handle:
        handle.write(dynamic_list(preemptible(listing.splitlines())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
