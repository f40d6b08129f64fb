"""Builds cirjump._core with the project's own CMake build (preset `python`), so that the
extension gets exactly the compile options of the MATLAB deliverables, then places it in
the wheel. The C++ sources live in the repository around this folder; an sdist carries a
copy of them (the CMake project without its tests) under cpp/, so that
`python3 -m build python`, which builds the wheel from the sdist, works.

What the package states about itself comes from what was built: the version from the
CMake project (the Octave package's too), the NumPy requirement from the NumPy whose
headers the extension was compiled against, the platform tag from a check of the built
module (wheel_policy.py)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py
from setuptools.command.editable_wheel import editable_wheel
from setuptools.command.sdist import sdist
from wheel.bdist_wheel import bdist_wheel

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import wheel_policy  # noqa: E402  (beside this file, in the sdist too)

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


def project_version():
    """The one version of the project: the CMake project's."""
    text = (source_root() / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*cirjump_mex\s+VERSION\s+([0-9.]+)", text).group(1)


def numpy_requirement():
    """NumPy from the release the extension is compiled against (an older one refuses
    a module built against newer headers) up to the next major release, whose ABI
    differs (NumPy 2 refuses a module built against NumPy 1 at import)."""
    import numpy

    major, minor = (int(x) for x in numpy.__version__.split(".")[:2])
    return f"numpy>={major}.{minor},<{major + 1}"


def editable_dir():
    """Where an editable install keeps what the build makes (the compiled module and the
    generated modules), outside the source folder: out/python/editable/cirjump."""
    return source_root() / "out" / "python" / "editable" / "cirjump"


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        root = source_root()
        py = f"-DPython3_EXECUTABLE={sys.executable}"
        jobs = ["-j", os.environ.get("CIRJUMP_BUILD_JOBS", "8")]
        if shutil.which("ninja"):
            binary = root / "out" / "python"
            configure = ["cmake", "--preset", "python", py]
            build = ["cmake", "--build", "--preset", "python", *jobs]
        else:
            # The preset's generator is Ninja; without it, Make in a folder of its own
            # (CMake refuses to switch the generator of a configured folder).
            binary = root / "out" / "python-make"
            configure = ["cmake", "--preset", "python", "-G", "Unix Makefiles", "-B",
                         str(binary), py]
            build = ["cmake", "--build", str(binary), "--target", "cirjump_core", *jobs]
        subprocess.run(configure, cwd=root, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(build, cwd=root, check=True)
        built = sorted((binary / "python" / "cirjump").glob("_core*.so"))
        if len(built) != 1:
            sys.exit(f"cirjump: expected one built _core module, found {built}")
        if self.editable_mode:
            target = editable_dir() / Path(self.get_ext_filename(ext.name)).name
        else:
            target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)

    def copy_extensions_to_source(self):
        # An editable build has placed the module in out/python/editable already; the
        # source folder gets nothing.
        if not self.editable_mode:
            super().copy_extensions_to_source()


def help_paragraphs(help_dir, start, until=None):
    """Each function's paragraph of its MATLAB help text that starts with `start` (up to
    the sentence `until` when given), with the MATLAB argument and function names as
    Python writes them and its formulas as literals."""
    out = {}
    names = {p.stem for p in help_dir.glob("*.m")} - {"Contents"}
    py_names = argument_names(help_dir) | PY_SYMBOLS | names
    for name in sorted(names):
        lines, inside = [], False
        for line in (help_dir / f"{name}.m").read_text(encoding="utf-8").splitlines():
            text = line[1:].strip() if line.startswith("%") else None
            if text is not None and text.startswith(start):
                inside = True
            if inside:
                if not text:
                    break
                lines.append(text)
        text = " ".join(lines)
        # The MATLAB option as the Python keyword.
        for matlab, python in OPTION_WORDS:
            text = re.sub(matlab, python, text)
        if until and until in text:
            text = text[:text.index(until) + len(until)]
        words = {"U_RE": "u.real", "U_IM": "u.imag", "PSI": "Psi", "T": "T"}
        # (a one-letter word before another word is the article, unless a product
        # precedes it; U never is)
        text = re.sub(r"\b(?:[A-Z][A-Z0-9_]+|U|[A-Z](?! [A-Za-z])|(?<=\*)[A-Z])\b",
                      lambda m: words.get(m.group(0), m.group(0).lower()
                                          if m.group(0).lower() in py_names
                                          else m.group(0)),
                      text)
        out[name] = re.sub(r"\S*[*|^]\S*(?: [-+<>=]+ \S*[*|^]\S*)*", _literal, text)
    return out


# The help texts' words for the option, and Python's keyword in their place.
OPTION_WORDS = [
    (r"a trailing name-value pair, [A-Z0-9_]+\(\.\.\., 'Accuracy', 'full'\),",
     "the keyword ``accuracy='full'``"),
    (r"a trailing 'Accuracy', 'full'", "the keyword ``accuracy='full'``"),
    (r"'Accuracy', 'full'", "``accuracy='full'``"),
    (r"'Accuracy', 'defined' is the default\.", "``accuracy='defined'`` is the default."),
    (r"as for [A-Z0-9_]+:", lambda m: m.group(0).lower()),
]


def accuracy_paragraphs(help_dir):
    """Each function's Accuracy paragraph from its MATLAB help text."""
    return help_paragraphs(help_dir, "Accuracy")


def guard_paragraphs(help_dir):
    """The transforms' paragraph on their guarded results and full accuracy, from the
    help texts: the one statement of what the guard does and of its figures."""
    text = help_paragraphs(help_dir, "Guarded results",
                           until="``accuracy='defined'`` is the default.")
    return {name: t for name, t in text.items() if t}


def _literal(match):
    """A formula of a help text (``|Phi|``, ``2*sigma^2*|s|/kappa^2``) as a literal, which
    reStructuredText would otherwise read as a substitution or emphasis; the
    punctuation around it stays outside."""
    core = match.group(0)
    trail = re.search(r"[,;:.)]*$", core).group(0)
    core = core[:len(core) - len(trail)]
    while trail.startswith(")") and core.count("(") > core.count(")"):
        core, trail = core + ")", trail[1:]
    lead = ""
    if core.startswith("(") and core.count("(") > core.count(")"):
        lead, core = "(", core[1:]
    return f"{lead}``{core}``{trail}"


def argument_names(help_dir):
    """The functions' argument names as Python writes them, from the help texts' calls
    ("V = NAME(X0, KAPPA, ...)"): lower case, but for T, which the Python functions keep
    (the words map of accuracy_paragraphs), and the parts of a complex argument."""
    names = set()
    for path in help_dir.glob("*.m"):
        call = re.search(rf"\b{path.stem.upper()}\(([A-Z0-9_, ]*)\)", path.read_text("utf-8"))
        if call:
            names |= {a.strip().lower() for a in call.group(1).split(",")}
    return names


# Symbols of the help texts' formulas that Python writes in lower case too.
PY_SYMBOLS = {"xmax", "g"}


def generated_modules():
    """The modules the build writes into the package: the help texts' Accuracy
    paragraphs, which the docstrings quote, and the version."""
    help_dir = source_root() / "help"
    text = accuracy_paragraphs(help_dir)
    guard = guard_paragraphs(help_dir)
    return {
        "_accuracy.py": '"""Accuracy and guard paragraphs of the help texts (generated at '
                        'build)."""\n\n'
                        f"ACCURACY = {text!r}\n\nGUARDED = {guard!r}\n",
        "_version.py": '"""The version of the package (generated at build)."""\n\n'
                       f"__version__ = {project_version()!r}\n",
    }


class BuildPyGenerated(build_py):
    """The package with the generated modules."""

    def run(self):
        super().run()
        target = editable_dir() if self.editable_mode else Path(self.build_lib) / "cirjump"
        target.mkdir(parents=True, exist_ok=True)
        for name, text in generated_modules().items():
            (target / name).write_text(text, encoding="utf-8")


class EditableOutsideTheTree(editable_wheel):
    """`pip install -e ./python` without a file in the source folder: the package imports
    from python/cirjump as edited, and finds its compiled and generated modules in
    out/python/editable/cirjump, the second folder of its __path__."""

    def _select_strategy(self, name, tag, build_lib):
        return _TwoFolderPackage(name, HERE / "cirjump", editable_dir())


class _TwoFolderPackage:
    FINDER = '''\
"""Imports the editable cirjump: its sources first, then the files its build made."""
import sys
from importlib.util import spec_from_file_location

FOLDERS = {folders!r}


class Finder:
    @classmethod
    def find_spec(cls, fullname, path=None, target=None):
        if fullname != "cirjump":
            return None
        return spec_from_file_location("cirjump", FOLDERS[0] + "/__init__.py",
                                       submodule_search_locations=list(FOLDERS))


def install():
    if Finder not in sys.meta_path:
        sys.meta_path.insert(0, Finder)
'''

    def __init__(self, name, source, built):
        self.name, self.folders = name, [str(source), str(built)]

    def __call__(self, wheel, files, mapping):
        module = "__editable___" + re.sub(r"\W", "_", self.name) + "_finder"
        wheel.writestr(f"{module}.py", self.FINDER.format(folders=self.folders))
        wheel.writestr(f"__editable__.{self.name}.pth", f"import {module}; {module}.install()\n")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


class ManylinuxWheel(bdist_wheel):
    """The wheel tagged manylinux_2_17_x86_64 when the built module keeps that tag's
    promise (libraries and symbol versions, checked on the file itself); a module that
    does not stops the build rather than ship a false tag."""

    def get_tag(self):
        impl, abi, plat = super().get_tag()
        if plat != "linux_x86_64":
            return impl, abi, plat
        modules = sorted(Path(self.bdist_dir).rglob("_core*.so"))
        if not modules:  # asked before the install step, or an editable wheel
            return impl, abi, plat
        problems = [p for m in modules for p in wheel_policy.manylinux_2_17_problems(m)]
        if problems:
            sys.exit("cirjump: the built module does not meet "
                     f"{wheel_policy.MANYLINUX_2_17_TAG}: " + "; ".join(problems))
        return impl, abi, wheel_policy.MANYLINUX_2_17_TAG


class SdistWithSources(sdist):
    """The sdist with the C++ sources the extension is built from, and LICENSE as a file
    (in the repository it is a link to the one at the root)."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        root = source_root()
        licence = Path(base_dir) / "LICENSE"
        if licence.is_symlink():
            licence.unlink()
        shutil.copyfile(root / "LICENSE", licence)
        dest = Path(base_dir) / "cpp"
        skip = shutil.ignore_patterns("out", "__pycache__", "*.pyc")
        for rel in CPP_SOURCES:
            src = root / rel
            if src.is_dir():
                shutil.copytree(src, dest / rel, ignore=skip)
            elif src.is_file():
                (dest / rel).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(src, dest / rel)


setup(version=project_version(),
      install_requires=[numpy_requirement()],
      # CPython's stable ABI from 3.10 (the module is compiled against the limited API):
      # one wheel, cp310-abi3, for every CPython from 3.10 on.
      ext_modules=[Extension("cirjump._core", sources=[], py_limited_api=True)],
      options={"bdist_wheel": {"py_limited_api": "cp310"}},
      cmdclass={"build_ext": CMakeBuild, "build_py": BuildPyGenerated,
                "editable_wheel": EditableOutsideTheTree, "bdist_wheel": ManylinuxWheel,
                "sdist": SdistWithSources})
