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
      cmdclass={"build_ext": CMakeBuild, "sdist": SdistWithSources})
