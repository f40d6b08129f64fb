function calls = sample_calls ()
  % One representative call per function: calls.(name) = {arguments, number of outputs}.
  P = {0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5};
  names = [0.01; 0.03]; per = @(v) v * [1; 1];
  b = 0:0.5:10; t = b(1:end-1) + ([-1; 1] / sqrt (3) + 1) / 2 * 0.5;
  calls = struct ();
  calls.cirjump_cf_c = {{[-1; 0.5], [0; 3], P{:}}, 2};
  calls.cirjump_logcf_c = {{[-1; 0.5], [0; 30], P{:}}, 2};
  calls.cirjump_quarterly_c = {{names, per(0.5), per(0.02), per(0.1), per(0.2), per(0.02), ...
      [1.1; 2], -[1; 1]}, 1};
  calls.cirjump_timed_c = {{names, per(0.5), per(0.02), per(0.1), per(0.2), per(0.02), -[1; 1], ...
      [0.5 1; 2 3]}, 1};
  calls.gridded_cf_c = {{0.5, 9, [0 2 5], [1 2 3 4; 0 1 2 3], [0 3 5], [0 0 1 0; 1 0 0 1]}, 1};
  calls.factor_default_pmf_c2 = {{[0.5 1 2], [0.99 0.98 0.97], 0.3}, 1};
  calls.sector_default_pmf_c = {{[0.5 1 2], [0.99 0.98 0.97], 0.3, [1 1 2], [1 0.5 2], ...
      [0.1 0.2], [-0.1 0]}, 1};
  calls.mixed_default_pmf3 = {{[0.5 1 1.5], [0.99 0.98 0.97], b, exp(-t)}, 1};
  calls.grid_bin_index_c2 = {{0.25, 9, [0.5 1 1.5]}, 1};
  calls.grid_poly3_c2 = {{0.5, 9, [0 2 5], [1 2 3 4; 0 1 2 3]}, 1};
  calls.ordered_find_c = {{[1 2.5 3 4], [1 2 3 + 5e-11 5]}, 2};
  calls.ordered_merge_c = {{[1 2 4], [2 + 5e-11 3 5]}, 1};
  calls.preceding_index_c = {{[1 2 2 3], [0 1 2 2.5 3 9]}, 1};
  calls.running_peak_c = {{[3 1 4 1 5; 2 7 1 8 2]}, 1};
  calls.active_bounds_c = {{[0.1 0.2 0.3 0.4 0.5], 0.2, 0.4}, 2};
  calls.rank_positions = {{[1 2 3 4], [0.5 1 2.5 4 10]}, 1};
  calls.density_tidy_c = {{[-1 2 5 3 4 1], 0.5}, 1};
endfunction
