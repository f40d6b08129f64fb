% Jump-CIR credit-portfolio functions
%
% Transforms of the integrated jump-CIR intensity
%   cirjump_cf_c          - Transform E[exp(u*integral X)] at complex arguments.
%   cirjump_logcf_c       - Its exponent alpha + beta*x0, not folded into (-pi, pi].
%   cirjump_quarterly_c   - Per-name transform on quarterly grids to each maturity.
%   cirjump_timed_c       - Per-name transform at given times.
%   gridded_cf_c          - exp of two piecewise cubics (log transform) on a grid.
%
% Default-count distributions
%   factor_default_pmf_c2 - Distribution of the default count given the factor.
%   sector_default_pmf_c  - The same with two-point sector factors mixed out.
%   mixed_default_pmf3    - Unconditional distribution by Gauss-Legendre quadrature.
%
% Sorted-vector and curve utilities
%   grid_bin_index_c2     - Bin index of uniform grid points among sorted breaks.
%   grid_poly3_c2         - Piecewise cubic evaluated on a uniform grid.
%   ordered_find_c        - Sorted membership to within 1e-10, with positions.
%   ordered_merge_c       - Sorted union, near-equal values taken once.
%   preceding_index_c     - Last reference value not above each query.
%   running_peak_c        - Running maximum along each row.
%   active_bounds_c       - First and last positions inside [lo, hi].
%   rank_positions        - Half-integer positions of queries in a sample.
%   density_tidy_c        - Clip, single-peak and normalise a gridded density.
%
% Argument shapes (a scalar is the first element of its argument; "n elements" means
% any shape, its first n read; an argument with no elements is never refused; any
% other shape raises <function>:badShape)
%   cirjump_cf_c, cirjump_logcf_c   U_RE M-by-1 column; U_IM at least M elements.
%   cirjump_quarterly_c             X0 m-by-1 column; the other six at least m each.
%   cirjump_timed_c                 X0 m-by-1 column; KAPPA..U at least m each;
%                                   TIMES m-by-n.
%   gridded_cf_c, grid_poly3_c2     BREAKS(_RE) row or column of n; COEFS (n-1)-by-4
%                                   or those 4*(n-1) values as one vector; BREAKS_IM
%                                   at least n elements.
%   grid_bin_index_c2               BREAKS row or column.
%   factor_default_pmf_c2           W 1-by-n row; A at least n elements.
%   sector_default_pmf_c            W 1-by-n row, YA 1-by-nsec row; A, SECTOR, C at
%                                   least n elements, YB at least nsec.
%   mixed_default_pmf3              W 1-by-n row, BREAKS 1-by-G row; A at least n
%                                   elements; DENS npts-by-(G-1).
%   ordered_find_c, ordered_merge_c, preceding_index_c, rank_positions, active_bounds_c,
%   density_tidy_c                  vector arguments row or column.
%   running_peak_c                  any array; the result keeps every dimension.
%
% Example
%   examples/credit_portfolio_demo - Default-count distribution and tranche losses
%                                    of a portfolio, checked by Monte Carlo.
