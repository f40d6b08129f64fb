"""The documentation site's sources list what the package has."""

import re

import cirjump
from conftest import ROOT


def test_api_pages_list_every_function():
    text = (ROOT / "docs" / "python" / "api.rst").read_text()
    listed = re.findall(r"^   ([a-z_0-9]+|[A-Z][A-Za-z]+)$", text, re.M)
    assert sorted(listed) == sorted(cirjump.__all__)


def test_tables_of_differences_name_only_real_functions():
    # docs/python.md's tables, which the site's page for MATLAB users is made from.
    text = (ROOT / "docs" / "python.md").read_text()
    named = set(re.findall(r"`([a-z_0-9]+_c2?|mixed_default_pmf3|rank_positions)`", text))
    assert named and named <= set(cirjump.FUNCTIONS)
    assert "differences.rst" in (ROOT / "docs" / "python" / "matlab.rst").read_text()
