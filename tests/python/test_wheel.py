"""The built wheel and sdist (out/python/dist, or CIRJUMP_DIST): the platform tag and
what it promises of the extension module inside, the metadata, the files each carries."""

import email.parser
import runpy
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tomllib
import types
import zipfile
from pathlib import Path

import numpy as np
import pytest

from conftest import ROOT


def _load_policy():
    """python/wheel_policy.py, loaded by its path: python/ on sys.path would also put the
    source tree's cirjump before the installed one, in this process and in the worker
    processes it starts (multiprocessing hands them its sys.path)."""
    path = ROOT / "python" / "wheel_policy.py"
    return types.SimpleNamespace(**runpy.run_path(str(path), run_name="wheel_policy"))


wheel_policy = _load_policy()

DIST = Path(os.environ.get("CIRJUMP_DIST", ROOT / "out" / "python" / "dist"))


def _one(pattern):
    found = sorted(DIST.glob(pattern))
    if len(found) != 1:
        pytest.fail(f"expected one {pattern} in {DIST}, found {found}: run "
                    "scripts/python_package.sh")
    return found[0]


@pytest.fixture(scope="module")
def wheel():
    return zipfile.ZipFile(_one("cirjump-*.whl"))


@pytest.fixture(scope="module")
def metadata(wheel):
    name = next(n for n in wheel.namelist() if n.endswith(".dist-info/METADATA"))
    return email.parser.Parser().parsestr(wheel.read(name).decode())


def _version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(cirjump_mex VERSION ([0-9.]+)", text).group(1)


def test_wheel_name_and_tag(wheel):
    name = Path(wheel.filename).name
    assert name == f"cirjump-{_version()}-cp310-abi3-manylinux_2_17_x86_64.whl"
    info = wheel.read(f"cirjump-{_version()}.dist-info/WHEEL").decode()
    assert re.findall(r"^Tag: (.*)$", info, re.M) == ["cp310-abi3-manylinux_2_17_x86_64"]
    assert "Root-Is-Purelib: false" in info


def _other_cpythons():
    """Interpreters on this machine other than the running one, by version."""
    found = {}
    candidates = [Path(p) for p in glob.glob("/usr/bin/python3.*")]
    candidates += [Path(p) for p in glob.glob(str(Path.home() / ".pyenv/versions/3.*/bin/python3"))]
    for exe in candidates:
        if not os.access(exe, os.X_OK) or exe.name.endswith("-config"):
            continue
        r = subprocess.run([str(exe), "-c", "import sys; print(*sys.version_info[:2])"],
                           capture_output=True, text=True)
        if r.returncode == 0:
            version = tuple(int(v) for v in r.stdout.split())
            if version != sys.version_info[:2]:
                found.setdefault(version, exe)
    return found


def test_stable_abi_module_links_in_other_cpythons(wheel, tmp_path):
    """The abi3 tag's promise, tried: every other CPython from 3.10 on the machine links the
    module and runs its entry as far as NumPy, which it does not have (3.9 cannot: the
    module needs 3.10's PyModule_AddObjectRef)."""
    (so,) = [n for n in wheel.namelist() if n.startswith("cirjump/_core.")]
    assert so == "cirjump/_core.abi3.so"
    path = Path(wheel.extract(so, tmp_path))
    others = _other_cpythons()
    if not any(v >= (3, 10) for v in others):
        pytest.skip("no other CPython from 3.10 on this machine")
    # The module alone, in a package folder of nothing else.
    (path.parent / "__init__.py").write_text("")
    load = ("import sys\n"
            f"sys.path.insert(0, {str(path.parent.parent)!r})\n"
            "try:\n"
            "    import cirjump._core\n"
            "except ImportError as e:\n"
            "    print(e)\n")
    for version, exe in sorted(others.items()):
        r = subprocess.run([str(exe), "-c", load], capture_output=True, text=True)
        if version >= (3, 10):
            # Loaded and linked; with NumPy it imports, without it says so.
            assert "undefined symbol" not in r.stdout + r.stderr, (version, r.stdout)
            assert r.stdout.strip() in ("", "numpy.core.multiarray failed to import"), (
                version, r.stdout, r.stderr)
        else:
            assert "undefined symbol" in r.stdout, (version, r.stdout)


def test_extension_keeps_what_the_tag_promises(wheel, tmp_path):
    (so,) = [n for n in wheel.namelist() if re.fullmatch(r"cirjump/_core\..*\.so", n)]
    path = Path(wheel.extract(so, tmp_path))
    assert wheel_policy.manylinux_2_17_problems(path) == []
    assert wheel_policy.own_problems(path) == []
    # The checks see what they are meant to see.
    versions = {v for _, v in wheel_policy.version_needs(path)}
    assert versions and all(v.startswith("GLIBC_") for v in versions)
    assert sorted(wheel_policy.needed(path)) == ["libc.so.6", "libm.so.6", "libpthread.so.0"]
    exported = [n for n, _, defined in wheel_policy.dynamic_symbols(path) if defined]
    assert exported == ["PyInit__core"]


def test_policy_check_refuses_a_module_that_breaks_the_promise():
    # The Python interpreter itself: it needs more libraries or newer glibc symbols
    # than manylinux_2_17 allows, and exports much more than one entry.
    exe = Path(os.path.realpath(sys.executable))
    assert wheel_policy.own_problems(exe)
    newest = max((wheel_policy._parse(v)[1] for _, v in wheel_policy.version_needs(exe)
                  if v.startswith("GLIBC_")), default=None)
    if newest is not None and newest > (2, 17):
        assert any("newer than GLIBC_2.17" in p
                   for p in wheel_policy.manylinux_2_17_problems(exe))


def test_metadata(metadata):
    assert metadata["Name"] == "cirjump" and metadata["Version"] == _version()
    assert metadata["Requires-Python"] == ">=3.10"
    major, minor = np.__version__.split(".")[:2]
    (numpy_req,) = metadata.get_all("Requires-Dist")
    bounds = sorted(re.sub(r"[\s()]|numpy", "", numpy_req).split(","))
    assert bounds == sorted([f">={major}.{minor}", f"<{int(major) + 1}"]), numpy_req
    classifiers = metadata.get_all("Classifier")
    for c in ("Typing :: Typed", "Programming Language :: Python :: 3.10",
              "Programming Language :: Python :: 3.11", "License :: OSI Approved :: MIT License",
              "Operating System :: POSIX :: Linux"):
        assert c in classifiers
    assert any(c.startswith("Topic :: ") for c in classifiers)
    assert metadata["License"] == "MIT"
    assert metadata["Description-Content-Type"] == "text/x-rst"
    page = metadata.get_payload()
    assert len(page.splitlines()) > 60 and "pip install" in page
    assert "scripts/build.sh" not in page
    assert not metadata.get_all("Project-URL")  # the project has no hosts to name


def test_long_description_is_valid_restructured_text(metadata):
    import docutils.core
    import docutils.utils

    docutils.core.publish_doctree(metadata.get_payload(), settings_overrides={
        "halt_level": docutils.utils.Reporter.WARNING_LEVEL, "report_level": 5})


def test_wheel_contents(wheel):
    names = set(wheel.namelist())
    info = f"cirjump-{_version()}.dist-info"
    assert wheel.read(f"{info}/LICENSE") == (ROOT / "LICENSE").read_bytes()
    for f in ("__init__.py", "__init__.pyi", "py.typed", "_docs.py", "_accuracy.py",
              "_version.py", "tests/__init__.py", "tests/test_interface.py"):
        assert f"cirjump/{f}" in names, f
    assert not [n for n in names if "__pycache__" in n or n.endswith(".pyc")]
    version = wheel.read("cirjump/_version.py").decode()
    assert f"__version__ = {_version()!r}" in version


def test_sdist_builds_anywhere_with_its_requirements():
    sdist = tarfile.open(_one("cirjump-*.tar.gz"))
    top = f"cirjump-{_version()}"
    names = set(sdist.getnames())
    licence = sdist.getmember(f"{top}/LICENSE")
    assert licence.isfile()  # a file, not the repository's link
    assert sdist.extractfile(licence).read() == (ROOT / "LICENSE").read_bytes()
    for f in ("setup.py", "pyproject.toml", "README.rst", "wheel_policy.py",
              "cpp/CMakeLists.txt", "cpp/CMakePresets.json", "cpp/python/src/module.cpp",
              "cpp/host/python/python_call.cpp",
              "cpp/help/cirjump_cf_c.m"):
        assert f"{top}/{f}" in names, f
    project = tomllib.load(sdist.extractfile(f"{top}/pyproject.toml"))
    requires = " ".join(project["build-system"]["requires"])
    for req in ("setuptools", "wheel", "numpy", "cmake", "ninja"):
        assert re.search(rf"\b{req}\b", requires), req
    assert project["project"]["requires-python"] == ">=3.10"


def _tree(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                  if "__pycache__" not in p.parts)


def test_editable_install_has_the_wheels_docstrings_and_leaves_no_file(tmp_path):
    # pip install -e ./python, from the repository, into an environment of its own.
    source = ROOT / "python"
    before = _tree(source)
    env = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(env)],
                   check=True)
    py = str(env / "bin" / "python")
    # No wheel cache: pip would keep what it builds in the user's ~/.cache/pip.
    quiet = {**os.environ, "PYTHONDONTWRITEBYTECODE": "1", "PIP_DISABLE_PIP_VERSION_CHECK": "1",
             "PIP_NO_CACHE_DIR": "1"}
    subprocess.run([py, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation",
                    "-e", str(source)], check=True, env=quiet, cwd=tmp_path,
                   stdout=subprocess.DEVNULL)
    show = ("import cirjump, json; print(json.dumps([cirjump.__file__, cirjump._core.__file__,"
            " [getattr(cirjump, n).__doc__ for n in cirjump.FUNCTIONS]]))")
    got = subprocess.run([py, "-c", show], check=True, env=quiet, cwd=tmp_path,
                         capture_output=True, text=True).stdout
    init, core, docs = json.loads(got)
    assert Path(init) == source / "cirjump" / "__init__.py"  # edits take effect
    assert Path(core).parent == ROOT / "out" / "python" / "editable" / "cirjump"
    import cirjump

    assert docs == [getattr(cirjump, n).__doc__ for n in cirjump.FUNCTIONS]
    assert all("Accuracy" in d for d in docs)
    assert _tree(source) == before


def test_sdist_installs_without_ninja_and_without_isolation(tmp_path):
    # The build tools of a machine without Ninja: a PATH of links to the others only.
    tools = tmp_path / "tools"
    tools.mkdir()
    for name in ("cmake", "make", "c++", "g++", "gcc", "cc", "ld", "as", "ar", "ranlib", "nm",
                 "strip", "readelf", "objdump"):
        found = shutil.which(name)
        if found is None:
            pytest.skip(f"no {name} on PATH")
        (tools / name).symlink_to(found)
    env_dir = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(env_dir)],
                   check=True)
    path = f"{env_dir / 'bin'}:{tools}"
    assert shutil.which("ninja", path=path) is None
    env = {**os.environ, "PATH": path, "TMPDIR": str(tmp_path), "PYTHONDONTWRITEBYTECODE": "1",
           "PIP_DISABLE_PIP_VERSION_CHECK": "1", "PIP_NO_CACHE_DIR": "1"}
    py = str(env_dir / "bin" / "python")
    subprocess.run([py, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation",
                    str(_one("cirjump-*.tar.gz"))], check=True, env=env, cwd=tmp_path,
                   stdout=subprocess.DEVNULL)
    got = subprocess.run([py, "-c", "import cirjump; print(cirjump.rank_positions([1, 2], [1.5]))"],
                         check=True, env=env, cwd=tmp_path, capture_output=True, text=True)
    assert got.stdout.strip() == "[1.5]"
    (info,) = env_dir.glob("lib/python3*/site-packages/cirjump-*.dist-info/WHEEL")
    assert "manylinux_2_17_x86_64" in info.read_text()
