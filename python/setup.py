"""Builds cirjump._core with the project's own CMake build (preset `python`), so that the
extension gets exactly the compile options of the MATLAB deliverables, then places it in
the wheel. The C++ sources live in the repository around this folder: build the wheel from
a checkout (python3 -m build --wheel --no-isolation python), not from an sdist."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (ROOT / "CMakePresets.json").is_file():
            sys.exit("cirjump: the project's CMake sources are not around this folder; "
                     "build the wheel from a checkout of the repository.")
        binary = ROOT / "out" / "python"
        py = f"-DPython3_EXECUTABLE={sys.executable}"
        subprocess.run(["cmake", "--preset", "python", py], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "python", "-j", os.environ.get(
            "CIRJUMP_BUILD_JOBS", "8")], cwd=ROOT, check=True)
        built = sorted((binary / "python" / "cirjump").glob("_core*.so"))
        if len(built) != 1:
            sys.exit(f"cirjump: expected one built _core module, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(ext_modules=[Extension("cirjump._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
