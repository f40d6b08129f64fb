"""What the wheel's platform tag promises of the extension module, and the checks that it
holds. Used when the wheel is built (setup.py tags it manylinux_2_17_x86_64 only if the
built module passes) and by the packaging tests, on the module inside the built wheel.

The checks read the ELF file with binutils' readelf, which every machine that can build
the extension has."""

import re
import subprocess

# manylinux_2_17_x86_64 (manylinux2014): the libraries a module may need and the newest
# symbol version of each versioned library it may import.
MANYLINUX_2_17_LIBRARIES = frozenset({
    "libgcc_s.so.1", "libstdc++.so.6", "libm.so.6", "libdl.so.2", "librt.so.1",
    "libc.so.6", "libnsl.so.1", "libutil.so.1", "libpthread.so.0", "libresolv.so.2",
    "libX11.so.6", "libXext.so.6", "libXrender.so.1", "libICE.so.6", "libSM.so.6",
    "libGL.so.1", "libgobject-2.0.so.0", "libgthread-2.0.so.0", "libglib-2.0.so.0",
})
MANYLINUX_2_17_VERSIONS = {"GLIBC": (2, 17), "CXXABI": (1, 3, 7), "GLIBCXX": (3, 4, 19),
                           "GCC": (4, 8, 0)}
MANYLINUX_2_17_TAG = "manylinux_2_17_x86_64"

# This extension is stricter: its C++ runtime is linked in, so it needs the C library
# alone (libpthread.so.0 holds the thread functions before glibc 2.34) and imports no
# symbol of the C++ runtime, and it exports its module entry only.
OWN_LIBRARIES = ("libc.so.6", "libm.so.6", "libpthread.so.0")
OWN_EXPORTS = ("PyInit__core",)


def _readelf(path, *options):
    return subprocess.run(["readelf", "-W", *options, str(path)], check=True,
                          capture_output=True, text=True).stdout


def needed(path):
    """The libraries the module names in its dynamic section."""
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.*?)\]", _readelf(path, "-d"))


def version_needs(path):
    """(library, version name) of every symbol version the module needs."""
    out, lib = [], None
    for line in _readelf(path, "-V").splitlines():
        m = re.search(r"File: (\S+)\s+Cnt:", line)
        if m:
            lib = m.group(1)
            continue
        m = re.search(r"Name: (\S+)\s+Flags:", line)
        if m and lib is not None:
            out.append((lib, m.group(1)))
    return out


def dynamic_symbols(path):
    """(name, version or '', defined) of every symbol of the dynamic symbol table."""
    out = []
    for line in _readelf(path, "--dyn-syms").splitlines():
        f = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(f) < 8 or not f[0].rstrip(":").isdigit() or f[0] == "0:":
            continue
        name, _, version = f[7].partition("@")
        out.append((name, version.lstrip("@"), f[6] != "UND" and f[4] in ("GLOBAL", "WEAK")))
    return out


def _parse(version):
    m = re.fullmatch(r"([A-Z]+)_([0-9]+(?:\.[0-9]+)*)", version)
    return (m.group(1), tuple(int(x) for x in m.group(2).split("."))) if m else (version, None)


def manylinux_2_17_problems(path):
    """Why the module does not meet manylinux_2_17_x86_64; empty when it does."""
    problems = []
    header = _readelf(path, "-h")
    if "ELF64" not in header or "X86-64" not in header:
        problems.append("not an x86-64 ELF64 file")
    for lib in needed(path):
        if lib not in MANYLINUX_2_17_LIBRARIES:
            problems.append(f"needs {lib}, which the policy does not allow")
    for lib, version in version_needs(path):
        family, number = _parse(version)
        newest = MANYLINUX_2_17_VERSIONS.get(family)
        if newest is None or number is None:
            problems.append(f"needs the unknown symbol version {version} of {lib}")
        elif number > newest:
            problems.append(f"needs {version} of {lib}, newer than "
                            f"{family}_{'.'.join(map(str, newest))}")
    return problems


def own_problems(path):
    """Where the module differs from what this project builds: the C library alone, no
    C++ runtime symbol imported, only the module entry exported."""
    problems = []
    libs = sorted(needed(path))
    if libs != sorted(OWN_LIBRARIES):
        problems.append(f"needs {libs}, not {sorted(OWN_LIBRARIES)}")
    symbols = dynamic_symbols(path)
    runtime = sorted({f"{n}@{v}" for n, v, d in symbols
                      if not d and (_parse(v)[0] in ("GLIBCXX", "CXXABI", "GCC")
                                    or n.startswith("_Z"))})
    if runtime:
        problems.append(f"imports C++ runtime symbols: {', '.join(runtime[:5])}")
    exported = sorted(n for n, _, d in symbols if d)
    if exported != sorted(OWN_EXPORTS):
        problems.append(f"exports {exported[:8]}, not {list(OWN_EXPORTS)}")
    return problems
