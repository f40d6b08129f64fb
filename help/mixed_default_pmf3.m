% MIXED_DEFAULT_PMF3  Unconditional default-count distribution by quadrature.
%   P = MIXED_DEFAULT_PMF3(A, W, BREAKS, DENS) returns P(k+1) = P(N = k), k = 0..n,
%   the distribution of the number of defaults when, given the common factor x,
%   name i defaults with probability 1 - W(i)*exp(-A(i)*x), integrated over the
%   factor's density f: P(N = k) is proportional to the integral of P(N = k | x) f(x).
%   Each interval [BREAKS(j), BREAKS(j+1)] is integrated with the Gauss-Legendre rule
%   of npts = rows(DENS) points (2 to 5); the result is scaled to sum to 1. The
%   conditional distribution is that of FACTOR_DEFAULT_PMF_C2 (same truncation); for
%   A(i)*x < 0.1 exp(-A(i)*x) is taken from its fourth-order Taylor polynomial.
%
%   Arguments (double):
%     A       at least n factor loadings, row or column.
%     W       1-by-n row of factor-free survival terms; n is its number of columns.
%     BREAKS  1-by-G row of increasing breakpoints; G is its number of columns.
%     DENS    npts-by-(G-1): DENS(i, j) is f at Gauss-Legendre node i (ascending) of
%             interval j, that is at BREAKS(j) + (z_i + 1)/2 * (BREAKS(j+1) - BREAKS(j)).
%   A W or BREAKS with more than one row, or a DENS with elements but not exactly
%   G-1 columns, is an error (mixed_default_pmf3:badShape); with G < 2 DENS is not
%   read.
%   Output:
%     P       1-by-(n+1) row of probabilities. All NaN when npts is not 2..5, when
%             there is no interval, or when every density value is 0.
%   More than one output raises mixed_default_pmf3:tooManyOutputs.
%
%   Option: P = MIXED_DEFAULT_PMF3(A, W, BREAKS, DENS, 'Accuracy', 'full')
%   takes exp(-A(i)*x) itself at every node, where the defined steps take its Taylor
%   polynomial below A(i)*x = 0.1: the floor of that polynomial (5e-8 in total
%   variation) is gone and the rule and the grid are all that is left (see Accuracy).
%   'Accuracy', 'defined', the default, gives the defined results, bit for bit those of
%   the call without the option. Name and value are char row vectors, compared
%   without regard to case ('accuracy', 'FULL'; in MATLAB a string such as "full" is
%   not char: use single quotes). A pair given twice takes its last value. Anything
%   else after the arguments (an unknown name, a name without a value, another value,
%   a name or value that is not char) raises mixed_default_pmf3:badOption,
%   naming what it got.
%
%   Accuracy (measured against an exact finite sum for a gamma factor, and against a
%   long-double Gauss-Legendre reference for portfolios of 10 to 300 names with sum(A)
%   from 1 to 200): the error is set by the rule and the grid down to a floor of about
%   4e-7 relative per count (5e-8 in total variation), which is the fourth-order Taylor
%   polynomial standing for exp(-y) below y = 0.1: one-signed, slightly too few
%   defaults. With 'Accuracy', 'full' that floor falls to rounding (2e-14 in total
%   variation); only counts so far in the tail (P near 1e-10) that the truncation band of
%   the conditional distribution drops them at some nodes keep relative errors up to
%   6e-8. The integrand varies on the scale of the factor's standard deviation SD and,
%   since the conditional distribution moves by about sum(A) defaults per unit of the
%   factor, on the scale 1/sum(A): whichever is smaller sets the intervals. With a
%   smooth density the 5-point rule reaches the defined floor with intervals of at most
%   min(SD/2, 2/sum(A)), the 4-point rule with min(SD/4, 1/sum(A)), the 3-point rule
%   with min(SD/8, 1/(4*sum(A))); 2 points with intervals of a quarter standard
%   deviation are still at 8e-5. In full accuracy the 5-point rule reaches 1e-13 in
%   total variation with min(SD/8, 1/(2*sum(A))). Intervals of one standard deviation
%   fail when sum(A)*SD is large: 100 names with sum(A) = 124.5 under a factor of SD 0.5
%   are off by 2e-2 relative at SD/4, 2e-3 at SD/8, and at the floor only from
%   2/sum(A) = SD/31. Cover the whole density: mass beyond the last break is lost and the
%   rest renormalised. A density singular at 0 (gamma shape below 1) needs graded
%   breaks, such as BREAKS = XMAX*((0:G)/G).^8, which took a shape-0.5 gamma from 9e-2 to
%   4e-7 relative with 5 points x 64 intervals (in either accuracy: the density's
%   singularity sets that error).
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     z = [-1 1] / sqrt(3);                 % 2-point rule nodes
%     b = 0:0.5:10;                         % factor grid
%     t = b(1:end-1) + (z' + 1) / 2 * 0.5;  % nodes of every interval
%     P = mixed_default_pmf3([0.5 1 1.5], [0.99 0.98 0.97], b, exp(-t))
%
%   See also FACTOR_DEFAULT_PMF_C2, DENSITY_TIDY_C.
