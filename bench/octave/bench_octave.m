% bench_octave.m MEXDIR OUTFILE: times every extension in MEXDIR against the vectorised
% .m code an Octave user would write for the same job, and against Octave's own built-in
% where one does the job (lookup, cummax, ppval, conv, ismember, union), and writes one
% markdown table of ratios to OUTFILE. Run by scripts/bench.sh; never part of the tests.
1;

% Fastest of several runs of f(), at least three and at least 0.5 s in all (one run
% when a single run takes longer than 2 s).
function t = best(f)
  t = inf; total = 0; k = 0;
  while ((k < 3 && total < 2) || total < 0.5) && k < 200
    tic; f(); e = toc;
    t = min(t, e); total += e; k++;
  end
end

% ---- the .m code a user would write ------------------------------------------------

function [re, im] = cf_m(ure, uim, x0, kappa, theta, sigma, l, mu, T, take_log)
  u = complex(ure, uim);
  g = sqrt(kappa^2 - 2*sigma^2*u);
  c1 = (kappa + g) ./ (2*u);  d1 = (g - kappa) ./ (2*u);
  c2 = 1 - mu ./ c1;  d2 = (d1 + mu) ./ c1;
  E = exp(-g*T);  D = c1 + d1.*E;
  beta = (1 - E) ./ D;
  alpha = -(2*kappa*theta/sigma^2) * log(D ./ (c1 + d1)) + kappa*theta*T ./ c1 ...
          + l*T*(1 ./ c2 - 1) ...
          + l*(c2.*d1./c1 - d2) ./ (-g.*c2.*d2) .* log((c2 + d2.*E) ./ (c2 + d2));
  psi = alpha + beta*x0;
  near = abs(ure) < 1e-10 & abs(uim) < 1e-10;
  if take_log
    psi(near) = 0; z = psi;
  else
    z = exp(psi); z(near) = 1;
  end
  re = real(z); im = imag(z);
end

function V = mgf_m(x0, kappa, theta, sigma, l, mu, u, t)
  s = max(sigma, 1e-5);
  gamma = sqrt(kappa.^2 - 2*s.^2.*u);
  c1 = (gamma + kappa) ./ (2*u);  d1 = (gamma - kappa) ./ (2*u);
  c2 = 1 - mu ./ c1;  d2 = (mu + d1) ./ c1;
  A1 = -2*kappa.*theta ./ s.^2;
  A2 = l .* (c2.*d1./c1 - d2) ./ (-gamma.*c2.*d2);
  A3 = l ./ c2 - l + kappa.*theta ./ c1;
  E = exp(-gamma .* t);  D = c1 + d1 .* E;
  beta = (1 - E) ./ D;
  alpha = A1 .* log(D ./ (c1 + d1)) + A2 .* log((c2 + d2.*E) ./ (c2 + d2)) + A3 .* t;
  V = exp(alpha + beta .* x0);
end

function V = quarterly_m(x0, kappa, theta, sigma, l, mu, T, u)
  ncols = ceil(4*max([0; T(:)]));
  gs = T - 0.25*floor(4*T);  gs(gs == 0) = 0.25;
  V = mgf_m(x0, kappa, theta, sigma, l, mu, u, gs + 0.25*(0:ncols-1));
  V(abs(u) < 1e-10, :) = 1;
end

% Piecewise cubic at column x: bins by lookup, Horner by hand.
function v = pp_m(x, b, c)
  n = numel(b);
  k = min(max(lookup(b(:) - 3e-11, x), 1), n - 1);
  c4 = reshape(c(1:4*(n-1)), n - 1, 4);
  b = b(:);  d = x - b(k);
  v = ((c4(k,1).*d + c4(k,2)).*d + c4(k,3)).*d + c4(k,4);
end

function z = gridded_m(h, count, br, cr, bi, ci)
  x = (0:count-1)' * h;
  z = exp(pp_m(x, br, cr)) .* complex(cos(pp_m(x, bi, ci)), sin(pp_m(x, bi, ci)));
end

function z = gridded_builtin(h, count, br, cr, bi, ci)
  n = numel(br);  x = (0:count-1) * h;
  R = ppval(mkpp(br, reshape(cr, n-1, 4)), x);
  I = ppval(mkpp(bi, reshape(ci, n-1, 4)), x);
  z = exp(R) .* complex(cos(I), sin(I));
end

% How many of t lie strictly below each x (both sorted), by one sort of both together.
function c = count_below_m(t, x)
  nx = numel(x);
  [~, ord] = sort([x(:); t(:)]);      % stable: a point sorts before an equal break
  c = cumsum(ord > nx);
  c = c(ord <= nx);
  c(ord(ord <= nx)) = c;
end

function idx = bin_m(h, count, b)
  idx = int32(count_below_m(b(:) - 3e-11, (0:count-1)' * h));
end

function [found, pos] = find_m(a, b)
  a = a(:); b = b(:);
  i = count_below_m(b, a - 1e-10) + 1;
  ok = i <= numel(b);
  d = inf(size(a));  d(ok) = a(ok) - b(i(ok));
  found = double(d < 1e-10 & d > -1e-10);
  pos = i .* found;
end

function u = merge_m(a, b)
  u = sort([a(:); b(:)]);
  u = u([true; diff(u) >= 1e-10]);
end

function pos = preceding_m(ref, q)
  % Last reference value not above each query: references below or equal.
  pos = max(numel(ref) - count_below_m(-ref(:), -q(:)), 1);
  pos = flipud(pos(:));
  pos = flipud(pos);
end

function p = peak_m(x)
  p = x;
  for c = 2:columns(x)
    p(:, c) = max(p(:, c-1), x(:, c));
  end
end

function [first, last] = bounds_m(x, lo, hi)
  first = find(x >= lo - 1e-10, 1);
  if isempty(first)
    first = 0; last = 0; return;
  end
  l = find(x(first+1:end) <= hi + 1e-10, 1, 'last');
  if isempty(l), last = first; else, last = first + l; end
end

function r = rank_m(s, q)
  c = count_below_m(s(:), q(:) - 1e-10);
  r = c + 0.5;  r(c == 0) = 1;
end

function y = tidy_m(d, step)
  y = max(d(:), 0);
  [~, p] = max(y);
  y(1:p) = flipud(cummin(flipud(y(1:p))));
  y(p:end) = cummin(y(p:end));
  y = reshape(y / (sum(y)*step), size(d));
end

function d = cond_loss_m(p)
  n = numel(p);  S = sum(p);
  L = min(n, fix(S + 8 + 8*sqrt(S)));
  d = zeros(n + 1, 1);  d(1) = 1;
  for j = 1:n
    top = min(L, j);  q = p(j);
    d(2:top+1) = (1 - q)*d(2:top+1) + q*d(1:top);
    d(1) = (1 - q)*d(1);
  end
end

function d = factor_m(a, w, x)
  d = cond_loss_m(1 - w(:) .* exp(-x * a(:)));
end

function d = factor_conv(a, w, x)
  p = 1 - w(:) .* exp(-x * a(:));
  d = 1;
  for j = 1:numel(p)
    d = conv(d, [1 - p(j); p(j)]);
  end
end

function d = sector_m(a, w, x, sector, c, ya, yb)
  n = numel(a);  d = [1; zeros(n, 1)];
  s = fix(sector(:));
  pa = 1 - w(:) .* exp(-x*a(:) - ya(s)(:) .* c(:));
  pb = 1 - w(:) .* exp(-x*a(:) - yb(s)(:) .* c(:));
  done = 0;
  for g = 1:numel(ya)
    idx = find(s == g)';
    ta = d;  tb = d;
    for i = idx
      k = done + 1;
      ta(2:k+1) = ta(2:k+1)*(1 - pa(i)) + ta(1:k)*pa(i);  ta(1) *= 1 - pa(i);
      tb(2:k+1) = tb(2:k+1)*(1 - pb(i)) + tb(1:k)*pb(i);  tb(1) *= 1 - pb(i);
      done++;
    end
    d = (ta + tb) / 2;
  end
end

function d = mixed_m(a, w, breaks, dens)
  z = [-0.906179845938664, -0.538469310105683, 0, 0.538469310105683, 0.906179845938664];
  om = [0.23692688505618908, 0.47862867049936647, 0.5688888888888889, ...
        0.47862867049936647, 0.23692688505618908];
  d = zeros(numel(a) + 1, 1);
  for i = 1:5
    for j = 1:numel(breaks) - 1
      h = breaks(j+1) - breaks(j);
      t = breaks(j) + (z(i) + 1)*0.5*h;
      y = t * a(:);
      sv = exp(-y);
      sm = y < 0.1;
      ys = y(sm);
      sv(sm) = ((1 - ys) + ys.^2*0.5) - ys.^3/6 + ys.^4/24;
      d += (om(i)*0.5*h*dens(i, j)) * cond_loss_m(1 - w(:) .* sv);
    end
  end
  d = d / sum(d);
end

% ---- the measurements --------------------------------------------------------------

args = argv();
mexdir = args{1};  outfile = args{2};
addpath(mexdir);
rand('seed', 7);  randn('seed', 7);
tab = {};   % name, size, t_ext, t_m, t_builtin, builtin
function tab = measure(tab, name, sz, fext, fm, fb, bname)
  if exist(name) ~= 3
    return;
  end
  te = best(fext);  tm = best(fm);
  tb = NaN;
  if ~isempty(fb), tb = best(fb); end
  tab(end+1, :) = {name, sz, te, tm, tb, bname};
  printf('%-24s %-28s ext %9.3g s  .m %9.3g s  built-in %9.3g s\n', name, sz, te, tm, tb);
end

P = {0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0};
M = 1e5;
ure = -2*rand(M, 1);  uim = 200*rand(M, 1) - 100;
tab = measure(tab, 'cirjump_cf_c', '10^5 arguments', @() cirjump_cf_c(ure, uim, P{:}), ...
               @() cf_m(ure, uim, P{:}, false), [], '');
tab = measure(tab, 'cirjump_logcf_c', '10^5 arguments', @() cirjump_logcf_c(ure, uim, P{:}), ...
               @() cf_m(ure, uim, P{:}, true), [], '');

m = 1000;
x0 = 0.005 + 0.045*rand(m, 1);  kappa = 0.1 + 0.9*rand(m, 1);  theta = 0.01 + 0.04*rand(m, 1);
sigma = 0.05 + 0.15*rand(m, 1);  l = 0.3*rand(m, 1);  mu = 0.03*rand(m, 1);
T = 1 + 9*rand(m, 1);  u = -0.5 - 1.5*rand(m, 1);
times = 10*rand(m, 40);
tab = measure(tab, 'cirjump_quarterly_c', '1000 names x 40 quarters', ...
               @() cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, u), ...
               @() quarterly_m(x0, kappa, theta, sigma, l, mu, T, u), [], '');
tab = measure(tab, 'cirjump_timed_c', '1000 names x 40 times', ...
               @() cirjump_timed_c(x0, kappa, theta, sigma, l, mu, u, times), ...
               @() mgf_m(x0, kappa, theta, sigma, l, mu, u, times), [], '');

count = 1e5;  nb = 1000;  h = 1/count;
br = sort(rand(1, nb));  br(1) = 0;  br(end) = 2;  cr = 0.2*rand(nb - 1, 4) - 0.1;
bi = sort(rand(1, nb));  bi(1) = 0;  bi(end) = 2;  ci = 6*rand(nb - 1, 4) - 3;
tab = measure(tab, 'gridded_cf_c', '10^5 points, 1000 breaks', ...
               @() gridded_cf_c(h, count, br, cr, bi, ci), ...
               @() gridded_m(h, count, br, cr, bi, ci), ...
               @() gridded_builtin(h, count, br, cr, bi, ci), 'ppval');

n = 1000;
a = 0.005 + 0.015*rand(n, 1);  w = 0.98 + 0.019*rand(1, n);  x = 1.0;
sector = 1 + floor((0:n-1)' * 10 / n);  c = 0.05 + 0.25*rand(n, 1);
ya = -rand(1, 10);  yb = rand(1, 10);
breaks = linspace(0, 8, 51);
zz = [-0.906179845938664, -0.538469310105683, 0, 0.538469310105683, 0.906179845938664]';
dens = exp(-(breaks(1:end-1) + (zz + 1)*0.5*diff(breaks(1:2))));
tab = measure(tab, 'factor_default_pmf_c2', '1000 names', @() factor_default_pmf_c2(a, w, x), ...
               @() factor_m(a, w, x), @() factor_conv(a, w, x), 'conv, one call per name');
tab = measure(tab, 'sector_default_pmf_c', '1000 names, 10 sectors', ...
               @() sector_default_pmf_c(a, w, x, sector, c, ya, yb), ...
               @() sector_m(a, w, x, sector, c, ya, yb), [], '');
tab = measure(tab, 'mixed_default_pmf3', '1000 names, 5 points x 50 intervals', ...
               @() mixed_default_pmf3(a, w, breaks, dens), ...
               @() mixed_m(a, w, breaks, dens), [], '');

N = 1e6;  nb = N/10;  h = 1/N;
b = sort(rand(nb, 1));  bc = b;  bc(end) = 2;  coefs = 2*rand(nb - 1, 4) - 1;
tab = measure(tab, 'grid_bin_index_c2', '10^6 points, 10^5 breaks', ...
               @() grid_bin_index_c2(h, N, b), @() bin_m(h, N, b), ...
               @() lookup(b - 3e-11, (0:N-1)' * h), 'lookup');
tab = measure(tab, 'grid_poly3_c2', '10^6 points, 10^5 breaks', ...
               @() grid_poly3_c2(h, N, bc, coefs), @() pp_m((0:N-1)' * h, bc, coefs), ...
               @() ppval(mkpp(bc, coefs), (0:N-1) * h), 'ppval');
ref = sort(rand(N, 1));  q = ref;  q(1:2:end) = rand(N/2, 1);  q(2:2:end) += 5e-11;  q = sort(q);
tab = measure(tab, 'ordered_find_c', '10^6 in 10^6', @() ordered_find_c(q, ref), ...
               @() find_m(q, ref), @() ismember(q, ref), 'ismember (exact)');
tab = measure(tab, 'ordered_merge_c', '10^6 and 10^6', @() ordered_merge_c(q, ref), ...
               @() merge_m(q, ref), @() union(q, ref), 'union (exact)');
q2 = sort(rand(N, 1));
tab = measure(tab, 'preceding_index_c', '10^6 in 10^6', @() preceding_index_c(ref, q2), ...
               @() preceding_m(ref, q2), @() max(lookup(ref, q2), 1), 'lookup');
X = rand(1000, 1000);
tab = measure(tab, 'running_peak_c', '1000 x 1000', @() running_peak_c(X), ...
               @() peak_m(X), @() cummax(X, 2), 'cummax');
tab = measure(tab, 'active_bounds_c', '10^6, interval in the middle half', ...
               @() active_bounds_c(ref, 0.25, 0.75), @() bounds_m(ref, 0.25, 0.75), [], '');
tab = measure(tab, 'rank_positions', '10^6 in 10^6', @() rank_positions(ref, q2), ...
               @() rank_m(ref, q2), @() lookup(ref, q2 - 1e-10) + 0.5, 'lookup');
dd = rand(N, 1) - 0.1 + 4*exp(-50*((1:N)'/N - 0.4).^2);
tab = measure(tab, 'density_tidy_c', '10^6', @() density_tidy_c(dd, 1/N), ...
               @() tidy_m(dd, 1/N), [], '');

% What crossing into an extension and back costs, apart from any kernel: two probes
% built here, one that reads only the first element of its argument, one that only
% creates an n-by-1 result.
probe_dir = tempname();
mkdir(probe_dir);
here = fileparts(mfilename('fullpath'));
for probe = {'probe_read_first', 'probe_new_column'}
  src = fullfile(here, 'probes', [probe{1} '.c']);
  [st, msg] = system(sprintf('mkoctfile --mex "%s" -o "%s"', src, ...
                             fullfile(probe_dir, [probe{1} '.mex'])));
  if st ~= 0, error('bench_octave: could not build %s: %s', probe{1}, msg); end
end
addpath(probe_dir);
small = rand(10, 1);
t_in_small = best(@() probe_read_first(small));
t_in_large = best(@() probe_read_first(dd));
t_out_small = best(@() probe_new_column(10));
t_out_large = best(@() probe_new_column(N));
t_ones_large = best(@() ones(N, 1));
rmpath(probe_dir);
confirm_recursive_rmdir(false, 'local');
rmdir(probe_dir, 's');

% ---- the table -------------------------------------------------------------------

fid = fopen(outfile, 'w');
fprintf(fid, '## Octave: extensions against the code a user would write\n\n');
fprintf(fid, 'Octave %s, extensions from `%s`. Times are the fastest of several runs. ', ...
        version(), mexdir);
fprintf(fid, '`.m / ext` above 1 means the extension is that many times faster than the ');
fprintf(fid, 'vectorised .m code; `ext / built-in` below 1.5 meets the built-in target.\n\n');
fprintf(fid, '| Function | Size | extension ms | vectorised .m ms | .m / ext | built-in | built-in ms | ext / built-in |\n');
fprintf(fid, '|---|---|---:|---:|---:|---|---:|---:|\n');
speedups = [];
for k = 1:size(tab, 1)
  [name, sz, te, tm, tb, bn] = tab{k, :};
  speedups(end+1) = tm / te;
  if isnan(tb)
    bcol = '–'; btime = '–'; bratio = '–';
  else
    bcol = bn; btime = sprintf('%.3g', 1e3*tb); bratio = sprintf('%.2f', te / tb);
  end
  fprintf(fid, '| %s | %s | %.3g | %.3g | %.1f | %s | %s | %s |\n', name, sz, 1e3*te, ...
          1e3*tm, tm / te, bcol, btime, bratio);
end
fprintf(fid, '\nGeometric mean of `.m / ext` over the %d functions measured: %.1f; smallest %.1f.\n', ...
        numel(speedups), exp(mean(log(speedups))), min(speedups));
fprintf(fid, '\nCrossing into an extension and back, without a kernel (two probes): ');
fprintf(fid, 'an extension that reads the first element of a 10-element argument takes %.3g us, ', 1e6*t_in_small);
fprintf(fid, 'of a 10^6-element one %.3g us, so arguments are not copied on the way in. ', 1e6*t_in_large);
fprintf(fid, 'Creating and handing back a 10-element result takes %.3g us, a 10^6-element one %.3g ms ', ...
        1e6*t_out_small, 1e3*t_out_large);
fprintf(fid, '(`ones(10^6, 1)` %.3g ms): the cost of a large call is on the way out.\n', 1e3*t_ones_large);
