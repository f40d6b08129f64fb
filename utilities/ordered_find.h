// Membership of sorted queries a in sorted references b, within 1e-10, in one forward pass.
#pragma once

// found[j] <- 1 or 0, pos[j] <- 1-based position in b of the match or 0, for j < la.
// The lengths come as doubles, as the loop counters are compared with them.
void ordered_find(double* found, double* pos, const double* a, const double* b, double la,
                  double lb);
