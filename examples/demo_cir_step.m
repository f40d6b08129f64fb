function next = demo_cir_step (lam, kappa, theta, sigma, dt)
  % lambda(t + dt) given lambda(t) for d lambda = kappa (theta - lambda) dt +
  % sigma sqrt(lambda) dW, drawn exactly: c times a noncentral chi-square with d degrees
  % of freedom and non-centrality nu, as a Poisson mixture of gamma variables.
  e = exp (-kappa * dt);
  c = sigma .^ 2 .* (1 - e) ./ (4 * kappa);
  d = 4 * kappa .* theta ./ sigma .^ 2;
  nu = lam .* e ./ c;
  next = c .* 2 .* randg (d / 2 + randp (nu / 2));
end
