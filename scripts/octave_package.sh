#!/usr/bin/env bash
# octave_package.sh SOURCE_DIR OUT_DIR VERSION MAKEFILE NAME...
# Writes OUT_DIR/cirjump-VERSION.tar.gz, an Octave package of the named extensions:
# DESCRIPTION, COPYING (the project's LICENSE), INDEX, inst/ (help texts, the function
# overview, the demo), src/ (the sources and MAKEFILE, which the build generates and
# which builds each extension with mkoctfile --mex). Install it in Octave with
#   pkg install cirjump-VERSION.tar.gz; pkg load cirjump
set -euo pipefail
src=$1 out=$2 version=$3 makefile=$4; shift 4
names=("$@")
pkg=cirjump-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/$pkg
mkdir -p "$root/inst" "$root/src"

# Depends names the oldest Octave the package is built and tested with here (7.3); pkg
# describe and pkg install expect the field.
cat > "$root/DESCRIPTION" <<DESC
Name: cirjump
Version: $version
Date: $(date -u +%Y-%m-%d)
Author: The cirjump-mex authors
Maintainer: The cirjump-mex authors
Title: Jump-CIR credit-portfolio kernels
Description: Compiled kernels for credit-portfolio modelling: closed-form transforms
 of a jump-CIR default intensity, default-count distributions of a portfolio, and
 single-pass utilities over sorted vectors and uniform grids.
Categories: Finance
Depends: octave (>= 7.3.0)
License: MIT
DESC
cp "$src/LICENSE" "$root/COPYING"
# INDEX: the groups and functions of the overview help/Contents.m, which must list
# exactly the extensions named (the build's list), and its example.
index=$(awk '
  /^% [^ ]/ { heading = substr($0, 3); next }
  match($0, /^%   [A-Za-z_0-9\/]+ +- /) {
    split($0, f, " "); n = f[2]; sub(/.*\//, "", n)
    if (!(heading in seen)) { seen[heading] = 1; order[++groups] = heading }
    entries[heading] = entries[heading] " " n
  }
  END { for (g = 1; g <= groups; g++) print order[g] "\t" entries[order[g]] }
' "$src/help/Contents.m")
listed=$(printf '%s\n' "$index" | cut -f2 | tr ' ' '\n' | grep -v '^$' | sort)
wanted=$(printf '%s\n' "${names[@]}" credit_portfolio_demo | sort)
if [ "$listed" != "$wanted" ]; then
  echo "help/Contents.m does not list exactly the extensions and the demo packaged:" >&2
  diff <(echo "$wanted") <(echo "$listed") >&2
  exit 1
fi
{
  echo "cirjump >> Jump-CIR credit-portfolio kernels"
  printf '%s\n' "$index" | while IFS=$'\t' read -r heading entries; do
    echo "$heading"
    echo "$entries" | fold -s -w 78 | sed 's/^ *//; s/ *$//; s/^/ /'
  done
} > "$root/INDEX"
cp "$src/packaging/octave/post_install.m" "$root/"
# The help texts, and the folder overview under the name a user of the install folder
# knows (help cirjump_mex); the package folder itself is named cirjump-<version>.
cp "$src"/help/*.m "$root/inst/"
sed 's|examples/credit_portfolio_demo|credit_portfolio_demo         |' "$src/help/Contents.m" \
  > "$root/inst/cirjump_mex.m"
# The demo goes on the package's path, beside the functions it calls.
cp "$src/examples/credit_portfolio_demo.m" "$root/inst/"

for dir in host host/octave gateways parallel transforms distributions utilities; do
  mkdir -p "$root/src/$dir"
  find "$src/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec cp {} "$root/src/$dir/" \;
done
rm -f "$root/src/host/mex_version.cpp"
cp "$makefile" "$root/src/Makefile"

mkdir -p "$out"
tar -C "$stage" -czf "$out/$pkg.tar.gz" "$pkg"
echo "$out/$pkg.tar.gz"
