"""Builds cirjump._core with the project's own CMake build (preset `python`), so that the
extension gets exactly the compile options of the MATLAB deliverables, then places it in
the wheel. The C++ sources live in the repository around this folder; an sdist carries a
copy of them (the CMake project without its tests) under cpp/, so that
`python3 -m build --no-isolation python`, which builds the wheel from the sdist, works."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent

# What the CMake configure of preset `python` reads, relative to the repository root.
CPP_SOURCES = ("CMakeLists.txt", "CMakePresets.json", "LICENSE", "cmake", "host", "testhost",
               "parallel", "transforms", "distributions", "utilities", "gateways", "help",
               "examples", "packaging", "python/CMakeLists.txt", "python/src")


def source_root():
    """The repository around this folder, or the copy an sdist carries."""
    for root in (HERE.parent, HERE / "cpp"):
        if (root / "CMakePresets.json").is_file() and (root / "python" / "src").is_dir():
            return root
    sys.exit("cirjump: the project's C++ sources are neither around this folder nor in "
             "cpp/; build from a checkout of the repository or from its sdist.")


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        root = source_root()
        binary = root / "out" / "python"
        py = f"-DPython3_EXECUTABLE={sys.executable}"
        subprocess.run(["cmake", "--preset", "python", py], cwd=root, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "python", "-j", os.environ.get(
            "CIRJUMP_BUILD_JOBS", "8")], cwd=root, check=True)
        built = sorted((binary / "python" / "cirjump").glob("_core*.so"))
        if len(built) != 1:
            sys.exit(f"cirjump: expected one built _core module, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


def accuracy_paragraphs(help_dir):
    """Each function's Accuracy paragraph from its MATLAB help text, with the MATLAB
    argument and function names as Python writes them."""
    import re

    out = {}
    names = {p.stem for p in help_dir.glob("*.m")} - {"Contents"}
    for name in sorted(names):
        lines, inside = [], False
        for line in (help_dir / f"{name}.m").read_text(encoding="utf-8").splitlines():
            text = line[1:].strip() if line.startswith("%") else None
            if text is not None and text.startswith("Accuracy"):
                inside = True
            if inside:
                if not text:
                    break
                lines.append(text)
        words = {"U_RE": "u.real", "U_IM": "u.imag"}
        # (a one-letter word before another word is the article)
        out[name] = re.sub(r"\b(?:[A-Z][A-Z0-9_]+|[A-Z](?! [A-Za-z]))\b",
                           lambda m: words.get(m.group(0), m.group(0).lower()
                                               if m.group(0).lower() in PY_NAMES | names
                                               else m.group(0)),
                           " ".join(lines))
    return out


# Argument names of the Python functions, lower case in the help texts' paragraphs too.
PY_NAMES = {"x0", "kappa", "theta", "sigma", "l", "mu", "u", "times", "h", "count",
            "breaks", "coefs", "breaks_re", "coefs_re", "breaks_im", "coefs_im", "a", "w",
            "x", "sector", "c", "ya", "yb", "dens", "b", "ref", "queries", "lo", "hi",
            "sample", "density", "step", "xmax", "g"}


class BuildPyWithAccuracy(build_py):
    """The package with cirjump/_accuracy.py, the help texts' Accuracy paragraphs, which
    the docstrings quote."""

    def run(self):
        super().run()
        text = accuracy_paragraphs(source_root() / "help")
        target = Path(self.build_lib) / "cirjump" / "_accuracy.py"
        target.write_text('"""Accuracy paragraphs of the help texts (generated at build)."""\n\n'
                          f"ACCURACY = {text!r}\n", encoding="utf-8")


class SdistWithSources(sdist):
    """The sdist with the C++ sources the extension is built from."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        root = source_root()
        dest = Path(base_dir) / "cpp"
        skip = shutil.ignore_patterns("out", "__pycache__", "*.pyc")
        for rel in CPP_SOURCES:
            src = root / rel
            if src.is_dir():
                shutil.copytree(src, dest / rel, ignore=skip)
            elif src.is_file():
                (dest / rel).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(src, dest / rel)


setup(ext_modules=[Extension("cirjump._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild, "build_py": BuildPyWithAccuracy,
                "sdist": SdistWithSources})
