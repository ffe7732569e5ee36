#!/usr/bin/env python3
"""Writes cmake/start-order.txt, the functions of our libraries and programs
that a start of the program runs, from a start's profile. The optimised
build links those functions side by side (cmake/QuillmarkStartOrder.cmake),
so the code a start never runs stays unmapped.

The profile is a start of the journal window under callgrind, on its own X
server (scripts/xvfb-run.sh), until the program has been idle for some
seconds, and a `quillmark2 new` on a copy of the same home; every function
of a file inside the build tree that ran in either is kept,
by its symbol name (mangled), one a line, sorted, so that a new profile's
diff shows what came and went. The build never runs this: run it again when
the start runs other code (a stale name only costs locality).

Usage:
  start-order.py BUILD HOME   profile BUILD/bin/Quillmark started on HOME (a
                              folder given as QUILLMARK_HOME, such as
                              program_window_bench's 10,000-entry home,
                              BUILD/program-window-bench-cache/10000/home)
                              and BUILD/bin/quillmark2 new on a copy of it,
                              and write cmake/start-order.txt (needs valgrind)
  start-order.py --from-profile BUILD FILE...
                              write the file from callgrind output FILEs of
                              programs of BUILD
  start-order.py --count FILE...
                              print how many of the file's names the linked
                              libraries and programs FILEs define (the
                              optimised build runs it after linking them)
  start-order.py --count-owned REFERENCE_LIB_DIR LIBRARY...
                              print how many of the names whose code the
                              optimised LIBRARYs hold they define: a name is
                              theirs when the library of the same file name in
                              REFERENCE_LIB_DIR (an unoptimised tree, such as
                              the sanitizer build's lib/) defines it, clone
                              suffixes aside; CI runs it on the object store's
                              optimised link, the one optimised link it makes
  start-order.py --self-test  check the profile reader on a made-up profile,
                              and the counts on compiled objects
Options: --output FILE writes elsewhere; --idle SECONDS (default 8) is how
long the program must stay idle before the profile ends.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPOSITORY, "cmake", "start-order.txt")
HEADER = "# Made by scripts/start-order.py from a start's profile; one symbol a line.\n"

# A callgrind line naming an object or a function, with name compression:
# "fn=(12) name" names id 12 on its first use, "fn=(12)" repeats it.
NAMING = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")
# Callgrind names a function's recursive calls apart by a suffix ("f'2" is f
# called from within f), which no symbol carries.
RECURSION_SUFFIX = re.compile(r"'\d+$")


def functions_run(profile_lines, inside):
    """The names of the functions of objects below `inside` that ran (had
    cost of their own) in one callgrind profile."""
    objects, functions = {}, {}
    current_object = None
    ran = set()
    for line in profile_lines:
        match = NAMING.match(line.rstrip("\n"))
        if not match:
            continue
        kind, number, name = match.groups()
        table = objects if kind.endswith("ob") else functions
        if name:
            table[number] = name
        if kind == "ob":
            current_object = objects.get(number)
        elif kind == "fn":
            function = functions.get(number)
            if current_object and function and is_inside(current_object, inside) and not function.startswith("0x") and " " not in function:
                ran.add(RECURSION_SUFFIX.sub("", function))
    return ran


def is_inside(path, folder):
    return os.path.abspath(path).startswith(os.path.abspath(folder) + os.sep)


def write_order(names, output):
    with open(output, "w", encoding="utf-8") as out:
        out.write(HEADER)
        for name in sorted(names):
            out.write(name + "\n")
    print(f"{output}: {len(names)} functions")


def from_profiles(build, files, output):
    names = set()
    for file in files:
        with open(file, encoding="utf-8", errors="replace") as profile:
            names |= functions_run(profile, build)
    if not names:
        sys.exit(f"no function of {build} in the profile")
    write_order(names, output)


def names_in_order_file(path):
    with open(path, encoding="utf-8") as order:
        return [line.strip() for line in order if line.strip() and not line.startswith("#")]


def defined_symbols(files):
    """The names every file (an object, library or program) defines; a
    stripped library's are in the ".debug" file beside it."""
    symbols = set()
    for file in files + [file + ".debug" for file in files if os.path.exists(file + ".debug")]:
        listing = subprocess.run(["nm", "--defined-only", "--format=posix", file], capture_output=True, text=True)
        if listing.returncode != 0:
            sys.exit(f"nm could not read {file}: {listing.stderr.strip()}")
        symbols.update(line.split(" ", 1)[0] for line in listing.stdout.splitlines() if line)
    return symbols


def symbols_of_own_code(files):
    """The names the files define whose code is ours, by the source line the
    debug information gives: not the copies of the system's inline and
    template functions (Qt's, the standard library's) that every user emits
    and the optimiser may inline here and keep out of line elsewhere."""
    symbols = set()
    for file in files:
        listing = subprocess.run(["nm", "-l", "--defined-only", file], capture_output=True, text=True)
        if listing.returncode != 0:
            sys.exit(f"nm could not read {file}: {listing.stderr.strip()}")
        for line in listing.stdout.splitlines():
            symbol, _, source = line.partition("\t")
            if source and not source.startswith("/usr/"):
                symbols.add(symbol.rsplit(" ", 1)[-1])
    return symbols


def missing_names(names, symbols):
    return [name for name in names if name not in symbols]


def report_found(order_file, files):
    """Says how many of the order's names the linked files define, so that a
    stale order file shows in the build's output (the link itself is told to
    skip a missing name without a word)."""
    names = names_in_order_file(order_file)
    missing = missing_names(names, defined_symbols(files))
    shown = os.path.relpath(order_file, REPOSITORY)
    print(f"{shown}: {len(names) - len(missing)} of {len(names)} names found in the {len(files)} linked libraries and programs")
    if missing:
        print(f"{len(missing)} names match no symbol (remake the file with scripts/start-order.py when the start runs other code); the first:")
        for name in missing[:5]:
            print(f"  {name}")


# The optimiser's copies of a function (f.constprop.0, f.isra.0, f.part.0,
# f.cold) carry their origin's name with a suffix the unoptimised build lacks.
CLONE_SUFFIX = re.compile(r"(\.(constprop|isra|part|cold|lto_priv)(\.\d+)?)+$")


def owned_names(names, reference_symbols):
    return [name for name in names if CLONE_SUFFIX.sub("", name) in reference_symbols]


def report_owned(order_file, reference_dir, libraries):
    """The count that shows a stale order file from one optimised link: an
    unoptimised build of the same libraries says which of the order's names
    are their code, and the optimised link must still define each of them."""
    references = []
    for library in libraries:
        reference = os.path.join(reference_dir, os.path.basename(library))
        if not os.path.exists(reference):
            sys.exit(f"no {reference} to say which names {library} holds")
        references.append(reference)
    names = names_in_order_file(order_file)
    owned = owned_names(names, symbols_of_own_code(references))
    stale = missing_names(owned, defined_symbols(libraries))
    shown = os.path.relpath(order_file, REPOSITORY)
    linked = ", ".join(os.path.basename(library) for library in libraries)
    print(f"{shown}: the optimised link of {linked} defines {len(owned) - len(stale)} of the "
          f"{len(owned)} names of their code ({len(stale)} stale, of {len(names)} names in all)")
    for name in stale[:5]:
        print(f"  stale: {name}")
    return len(stale)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def profile_start(build, home, idle_seconds, folder):
    """Runs the program under callgrind (on the display the caller set) until
    it has used under a tenth of a processor for `idle_seconds`, dumps the
    profile and ends it. Returns the profile's files."""
    program = os.path.join(build, "bin", "Quillmark")
    # A child forked before it runs another program writes a profile of its
    # own (%p); only the program's are read.
    pattern = os.path.join(folder, "callgrind.out.%p")
    environment = dict(os.environ, QUILLMARK_HOME=home)
    process = subprocess.Popen(
        ["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no", f"--callgrind-out-file={pattern}", program],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    step, quiet, last = 2.0, 0.0, None
    deadline = time.monotonic() + 600
    while process.poll() is None and time.monotonic() < deadline:
        time.sleep(step)
        ticks = cpu_ticks(process.pid)
        busy = last is None or ticks - last >= 0.1 * step * os.sysconf("SC_CLK_TCK")
        quiet = 0.0 if busy else quiet + step
        last = ticks
        if quiet >= idle_seconds:
            break
    if process.poll() is not None:
        sys.exit(f"{program} ended before its start was profiled (status {process.returncode})")
    subprocess.run(["callgrind_control", "--dump", str(process.pid)], check=True, stdout=subprocess.DEVNULL)
    process.kill()
    process.wait()
    own = f"callgrind.out.{process.pid}"
    return [os.path.join(folder, name) for name in os.listdir(folder) if name == own or name.startswith(own + ".")]


def profile_new_entry(build, home, folder):
    """Runs `quillmark2 new` under callgrind on a copy of `home` (it adds an
    entry). Returns the profile's files."""
    copy = os.path.join(folder, "home")
    shutil.copytree(home, copy, symlinks=True)
    pattern = os.path.join(folder, "callgrind.new.%p")
    subprocess.run(
        ["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no", f"--callgrind-out-file={pattern}",
         os.path.join(build, "bin", "quillmark2"), "new", "--no-stdin", "A profiled entry"],
        env=dict(os.environ, QUILLMARK_HOME=copy), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, check=True)
    return [os.path.join(folder, name) for name in os.listdir(folder) if name.startswith("callgrind.new.")]


def self_test():
    profile = """\
version: 1
ob=(1) /b/lib/libA.so
fn=(1) _ZN1A3runEv
0 10
cob=(2) /usr/lib/libc.so.6
cfn=(2) memcpy
calls=1 0
0 5
fn=(3) _ZN1A4idleEv
0 3
ob=(2)
fn=(2)
0 5
ob=(1)
fn=(1)
0 1
ob=(3) /b/bin/Quillmark
fn=(4) main
0 1
fn=(5) 0x0000000000012345
0 1
fn=(6) (below main)
0 1
fn=(7) _ZN1A4walkEv'2
0 2
fn=(8) _ZN1A4stepEv'3
0 1
fn=(9) _ZN1A4stepEv
0 1
""".splitlines(True)
    found = functions_run(profile, "/b")
    expected = {"_ZN1A3runEv", "_ZN1A4idleEv", "main", "_ZN1A4walkEv", "_ZN1A4stepEv"}
    if found != expected:
        sys.exit(f"self-test: read {sorted(found)}, expected {sorted(expected)}")
    if functions_run(profile, "/elsewhere"):
        sys.exit("self-test: kept functions of objects outside the build")
    with tempfile.TemporaryDirectory() as folder:
        source, built = os.path.join(folder, "a.c"), os.path.join(folder, "a.o")
        with open(source, "w") as out:
            out.write("void qm_kept(void) {}\nstatic void qm_own(void) {}\nvoid qm_uses(void) { qm_own(); }\n")
        subprocess.run(["cc", "-c", "-O0", "-g", source, "-o", built], check=True)
        names = ["qm_kept", "qm_own", "qm_gone", "qm_uses"]
        missing = missing_names(names, defined_symbols([built]))
        if missing != ["qm_gone"]:
            sys.exit(f"self-test: {missing} match no symbol of the object, expected only qm_gone")
        # Stripped, with its symbols in the file beside it, as the command
        # line's framework is built.
        stripped = os.path.join(folder, "s.o")
        subprocess.run(["objcopy", "--strip-all", built, stripped], check=True)
        shutil.copy(built, stripped + ".debug")
        missing = missing_names(names, defined_symbols([stripped]))
        if missing != ["qm_gone"]:
            sys.exit(f"self-test: {missing} match no symbol of the stripped object, expected only qm_gone")
        # The optimiser inlines the static function away and clones another:
        # the first is stale in the optimised object, the clone is found, and
        # a name neither build defines is nobody's.
        optimised = os.path.join(folder, "o.o")
        subprocess.run(["cc", "-c", "-O2", source, "-o", optimised], check=True)
        names = ["qm_kept", "qm_own", "qm_gone", "qm_kept.constprop.0"]
        owned = owned_names(names, symbols_of_own_code([built]))
        if owned != ["qm_kept", "qm_own", "qm_kept.constprop.0"]:
            sys.exit(f"self-test: {owned} taken as the object's names")
        stale = missing_names(owned, defined_symbols([optimised]) | {"qm_kept.constprop.0"})
        if stale != ["qm_own"]:
            sys.exit(f"self-test: {stale} stale in the optimised object, expected only qm_own")
    print("self-test passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--from-profile", action="store_true")
    parser.add_argument("--count", action="store_true")
    parser.add_argument("--count-owned", action="store_true")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--idle", type=float, default=8.0)
    parser.add_argument("--on-display", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("arguments", nargs="*")
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if options.count:
        return report_found(options.output, options.arguments)
    if options.count_owned:
        if len(options.arguments) < 2:
            parser.error("give REFERENCE_LIB_DIR and LIBRARY...")
        report_owned(options.output, options.arguments[0], options.arguments[1:])
        return None
    if len(options.arguments) < 2:
        parser.error("give BUILD and HOME, or --from-profile BUILD FILE...")
    build = os.path.abspath(options.arguments[0])
    if options.from_profile:
        return from_profiles(build, options.arguments[1:], options.output)
    home = os.path.abspath(options.arguments[1])
    if not options.on_display:
        # Again on an X server of its own.
        script = os.path.abspath(__file__)
        again = [sys.executable, script, "--on-display", "--output", os.path.abspath(options.output),
                 "--idle", str(options.idle), build, home]
        sys.exit(subprocess.call(["bash", os.path.join(REPOSITORY, "scripts", "xvfb-run.sh")] + again))
    with tempfile.TemporaryDirectory() as folder:
        profiles = profile_start(build, home, options.idle, folder)
        profiles += profile_new_entry(build, home, folder)
        from_profiles(build, profiles, options.output)


if __name__ == "__main__":
    main()
