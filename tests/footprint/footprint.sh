#!/usr/bin/env bash
# footprint.sh begin STATE | check STATE
# What a run of the test command leaves outside the clone. begin makes a private
# temporary folder (print it and export it as TMPDIR for every step) and records the
# user's settings and the shared places below; check fails, naming each entry, when the
# private folder is not empty or a recorded place has an entry that is new or changed,
# and removes the private folder either way.
#
# Private folder: every step's temporary files (Wine prefixes and the server folders Wine
# keeps beside them, Dask's worker space, pytest's, compilers' and Octave's scratch) go
# to TMPDIR, so whatever is left in it is the run's own. Shared places: what the tools
# write whatever TMPDIR says (the user's Octave, Python, Matplotlib, pip, Dask, Wine,
# desktop-menu and font settings; Octave's global package list; the server folders of a
# Wine that keeps them in /tmp/.wine-<uid>). Other processes of the same user may write
# there too: a failure there names the entry, to be checked by hand.
set -euo pipefail
action=$1
state=$2

# The shared places, each listed with every entry below it (path, type, size).
places() {
  local h=$HOME
  printf '%s\n' "$h/.octave_hist" "$h/.octaverc" "$h/.octave_packages" "$h/octave" \
    "$h/.config/octave" "$h/.local/share/octave" "$h/.gnuplot_history" \
    "/usr/share/octave/octave_packages" \
    "$h/.python_history" "$h/.local/lib" "$h/.local/bin" "$h/.cache/pip" "$h/.config/pip" \
    "$h/.cache/matplotlib" "$h/.config/matplotlib" "$h/.config/dask" "$h/.cache/dask" \
    "$h/.wine" "$h/.cache/wine" "$h/.local/share/wineprefixes" "$h/.config/menus" \
    "$h/.local/share/applications" "$h/.local/share/mime" "$h/.local/share/icons" \
    "$h/.local/share/desktop-directories" "$h/.cache/fontconfig" "$h/.fontconfig" \
    "$h/.cmake" "/tmp/.wine-$(id -u)"
}
listing() {
  local p
  while read -r p; do
    [ -e "$p" ] || [ -L "$p" ] || continue
    # A folder's own size grows with entries made and removed again: not compared.
    find "$p" \( -type d -printf '%p d\n' \) -o -printf '%p %y %s\n' 2>/dev/null || true
  done < <(places) | LC_ALL=C sort
}

case $action in
  begin)
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/cirjump-test.XXXXXX")
    { echo "$scratch"; listing; } >"$state"
    echo "$scratch"
    ;;
  check)
    scratch=$(head -n 1 "$state")
    status=0
    # Empty files named as the compiler driver names its temporaries (cc and six
    # characters) are reserved names a compiler left when it was stopped, here seen only
    # on runs that shared the machine with other heavy work: listed, not held against the
    # run; the folder goes with everything in it just below.
    reserved=$(cd "$scratch" && find . -mindepth 1 -maxdepth 1 -type f -empty \
      -name 'cc??????' | LC_ALL=C sort)
    [ -z "$reserved" ] || printf 'footprint: empty compiler temporaries, removed: %s\n' \
      "$(printf '%s ' $reserved)"
    left=$(cd "$scratch" && find . -mindepth 1 -maxdepth 3 ! \( -maxdepth 1 -type f -empty \
      -name 'cc??????' \) | LC_ALL=C sort | head -n 40)
    if [ -n "$left" ]; then
      echo "footprint: the run left these in its temporary folder:"
      printf '%s\n' "$left" | sed 's/^/  /'
      # What the first files are, to tell which step left them.
      (cd "$scratch" && find . -mindepth 1 -maxdepth 3 -type f | head -n 5 | while read -r f; do
        printf '  %s: %s bytes, %s\n' "$f" "$(wc -c <"$f")" \
          "$(head -c 160 "$f" | tr -c '[:print:]' ' ')"
      done)
      status=1
    fi
    changed=$(LC_ALL=C comm -13 <(tail -n +2 "$state") <(listing) | head -n 40)
    if [ -n "$changed" ]; then
      echo "footprint: new or changed in the user's settings or shared places (path type size):"
      printf '%s\n' "$changed" | sed 's/^/  /'
      status=1
    fi
    rm -rf "$scratch"
    [ $status -ne 0 ] || echo "footprint: nothing left outside the clone"
    exit $status
    ;;
  *) echo "footprint.sh: unknown action $action" >&2; exit 2 ;;
esac
