// For each query, the count c of sample values below query - 1e-10, plus 0.5, or 1 when
// c is 0; one forward walk over both sorted vectors. n and q arrive as doubles, as the
// kernel's interface has them, and are truncated to whole counts on entry.
#pragma once

void ranks_in_sample(const double* sample, const double* queries, double* ranks, double n,
                     double q);
