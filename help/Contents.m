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
% Example
%   examples/credit_portfolio_demo - Default-count distribution and tranche losses
%                                    of a portfolio, checked by Monte Carlo.
