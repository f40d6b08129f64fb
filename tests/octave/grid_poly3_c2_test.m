%!test  # random splines against ppval on grids inside the breaks
%! rand ("seed", 11);
%! for trial = 1:20
%!   n = 2 + randi (10);
%!   breaks = cumsum ([rand() * 0.5, 0.2 + rand(1, n - 1)]);
%!   coefs = randn (n - 1, 4);
%!   h = 0.013 + rand () * 0.05;
%!   count = floor ((breaks(end) - 1e-9) / h) + 1;
%!   v = grid_poly3_c2 (h, count, breaks, coefs);
%!   assert (size (v), [1 count]);
%!   ref = ppval (mkpp (breaks, coefs), (0:count - 1) * h);
%!   assert (v, ref, -1e-12);
%! endfor

%!test  # spline of a cubic reproduces it; breaks as row or column, coefs as vector
%! pp = spline (0:4, (0:4).^3);
%! v = grid_poly3_c2 (0.5, 9, pp.breaks, pp.coefs);
%! assert (v, (0:0.5:4).^3, -1e-13);
%! assert (grid_poly3_c2 (0.5, 9, pp.breaks', pp.coefs(:)), v);

%!test  # which piece: at a break its constant, 1e-11 below it the next piece, below b_0 the first
%! breaks = [1 2 3 4]; coefs = [0 0 1 10; 0 0 1 20; 0 0 1 30];
%! assert (grid_poly3_c2 (1, 4, breaks, coefs), [9 10 20 30]);
%! v = grid_poly3_c2 (2 - 1e-11, 2, breaks, coefs);
%! assert (v(2), 20 - 1e-11, 1e-15);
%! assert (grid_poly3_c2 (0.25, 2, [0.5 4], [1 -2 3 4]), [ppval(mkpp ([0.5 4], [1 -2 3 4]), ...
%!     [0 0.25])], -1e-15);
%! assert (grid_poly3_c2 (0.7, 5, [0 4], [0 0 0 2.5]), 2.5 * ones (1, 5));

%!test  # empty grid; NaN coefficient only where its piece is used
%! assert (size (grid_poly3_c2 (1, 0, [0 1], [1 2 3 4])), [1 0]);
%! v = grid_poly3_c2 (1, 3, [0 1 2 3], [0 0 0 1; NaN 0 0 2; 0 0 0 3]);
%! assert (v, [1 NaN 3]);

%!error id=grid_poly3_c2:notEnoughInputs grid_poly3_c2 (1, 2, [0 1])
%!error id=grid_poly3_c2:tooShort grid_poly3_c2 (1, 2, 5, [1 2 3 4])
%!error id=grid_poly3_c2:tooShort grid_poly3_c2 (1, 2, [0 1 2], [1 2 3 4])
%!error id=grid_poly3_c2:notDouble grid_poly3_c2 (1, int32 (2), [0 1], [1 2 3 4])
