#!/usr/bin/env bash
# octave_package.sh SOURCE_DIR OUT_DIR VERSION NAME...
# Writes OUT_DIR/cirjump-VERSION.tar.gz, an Octave package of the named extensions:
# DESCRIPTION, COPYING, INDEX, inst/ (help texts, examples), src/ (the sources and a
# Makefile that builds each extension with mkoctfile --mex). Install it in Octave with
#   pkg install cirjump-VERSION.tar.gz; pkg load cirjump
set -euo pipefail
src=$1 out=$2 version=$3; shift 3
names=("$@")
pkg=cirjump-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/$pkg
mkdir -p "$root/inst/examples" "$root/src"

cat > "$root/DESCRIPTION" <<DESC
Name: cirjump
Version: $version
Date: $(date -u +%Y-%m-%d)
Author: The cirjump-mex developers
Maintainer: The cirjump-mex developers
Title: Jump-CIR credit-portfolio kernels
Description: Compiled kernels for credit-portfolio modelling: closed-form transforms
 of a jump-CIR default intensity, default-count distributions of a portfolio, and
 single-pass utilities over sorted vectors and uniform grids.
Categories: Finance
License: see COPYING
DESC
cat > "$root/COPYING" <<'COPY'
Copyright the cirjump-mex developers. Distributed under the terms of the project this
package is built from.
COPY
{
  echo "cirjump >> Jump-CIR credit-portfolio kernels"
  echo "Transforms"
  echo " cirjump_cf_c cirjump_logcf_c cirjump_quarterly_c cirjump_timed_c gridded_cf_c"
  echo "Default-count distributions"
  echo " factor_default_pmf_c2 sector_default_pmf_c mixed_default_pmf3"
  echo "Sorted-vector and curve utilities"
  echo " grid_bin_index_c2 grid_poly3_c2 ordered_find_c ordered_merge_c preceding_index_c"
  echo " running_peak_c active_bounds_c rank_positions density_tidy_c"
} > "$root/INDEX"
cp "$src/packaging/octave/post_install.m" "$root/"
cp "$src"/help/*.m "$root/inst/"
cp "$src"/examples/*.m "$root/inst/examples/" 2>/dev/null || true

for dir in host host/octave gateways transforms distributions utilities; do
  mkdir -p "$root/src/$dir"
  find "$src/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec cp {} "$root/src/$dir/" \;
done
rm -f "$root/src/host/mex_version.cpp"
list=""
for n in "${names[@]}"; do list="$list $n.mex"; done
sed "s|@EXTENSIONS@|${list# }|" "$src/packaging/octave/Makefile.in" > "$root/src/Makefile"

mkdir -p "$out"
tar -C "$stage" -czf "$out/$pkg.tar.gz" "$pkg"
echo "$out/$pkg.tar.gz"
