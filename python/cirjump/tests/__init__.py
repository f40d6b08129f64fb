"""Tests of the installed package: `python -m pytest --pyargs cirjump` (needs only NumPy
and pytest)."""
