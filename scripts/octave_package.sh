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
{
  echo "cirjump >> Jump-CIR credit-portfolio kernels"
  echo "Transforms"
  echo " cirjump_cf_c cirjump_logcf_c cirjump_quarterly_c cirjump_timed_c gridded_cf_c"
  echo "Default-count distributions"
  echo " factor_default_pmf_c2 sector_default_pmf_c mixed_default_pmf3"
  echo "Sorted-vector and curve utilities"
  echo " grid_bin_index_c2 grid_poly3_c2 ordered_find_c ordered_merge_c preceding_index_c"
  echo " running_peak_c active_bounds_c rank_positions density_tidy_c"
  echo "Example"
  echo " credit_portfolio_demo"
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
