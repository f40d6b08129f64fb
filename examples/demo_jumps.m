function [lam, added, area] = demo_jumps (lam, kappa, l, mu, dt)
  % Compound Poisson jumps of exponential size (mean mu, rate l) at uniform times inside
  % one step of length dt. A jump of size J with time r left in the step has decayed to
  % J*exp(-kappa*r) at the step's end and has added J*(1 - exp(-kappa*r))/kappa to the
  % integral of lambda. Returns the new lambda, the total added and that area.
  k = randp (l * dt .* ones (size (lam)));
  added = zeros (size (lam)); area = added;
  for j = 1:max (k(:))
    jump = (k >= j) .* (-mu .* log (rand (size (lam))));
    r = rand (size (lam)) * dt;
    decay = exp (-kappa .* r);
    added += jump .* decay;
    area += jump .* (1 - decay) ./ kappa;
  end
  lam += added;
end
