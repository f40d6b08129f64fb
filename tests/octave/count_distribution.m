function P = count_distribution (p)
  % P(k+1) = probability of exactly k successes among independent events of
  % probabilities p, by enumerating all 2^n outcomes (n up to about 16).
  n = numel (p); p = p(:)';
  P = zeros (n + 1, 1);
  for s = 0:2^n - 1
    hit = bitget (s, 1:n) == 1;
    P(sum (hit) + 1) += prod (p(hit)) * prod (1 - p(! hit));
  endfor
endfunction
