function psi = riccati_exponent (u, x0, kappa, theta, sigma, l, mu, times)
  % psi(k) = alpha(times(k)) + beta(times(k))*x0 for the jump-CIR transform with
  % argument u, from a numerical solution of the model's Riccati equations
  %   beta'  = u - kappa*beta + sigma^2*beta^2/2,
  %   alpha' = kappa*theta*beta + l*(1/(1 - mu*beta) - 1),  alpha(0) = beta(0) = 0,
  % integrated with ode45 over real and imaginary parts. Continuous in t, so its
  % imaginary part is the unfolded one.
  times = times(:);
  rhs = @(t, y) riccati_rhs (y, u, kappa, theta, sigma, l, mu);
  opts = odeset ("RelTol", 1e-11, "AbsTol", 1e-13, "InitialStep", 1e-4);
  tend = max (abs (times));
  if (tend == 0)
    psi = zeros (size (times));
    return;
  endif
  grid = unique ([0; abs(times)]);
  if (numel (grid) == 2)
    grid = [0; grid(2) / 2; grid(2)];   % ode45 returns only the ends for a 2-point span
  endif
  [t, y] = ode45 (rhs, grid, zeros (4, 1), opts);
  beta = complex (y(:, 1), y(:, 2));
  alpha = complex (y(:, 3), y(:, 4));
  psi = interp1 (t, alpha + beta * x0, abs (times));
endfunction

function dy = riccati_rhs (y, u, kappa, theta, sigma, l, mu)
  beta = complex (y(1), y(2));
  db = u - kappa * beta + sigma^2 * beta^2 / 2;
  da = kappa * theta * beta + l * (1 / (1 - mu * beta) - 1);
  dy = [real(db); imag(db); real(da); imag(da)];
endfunction
