#include "utilities/ordered_merge.h"

void ordered_merge(double* merged, std::uint32_t* count, const double* a, const double* b,
                   std::uint32_t la, std::uint32_t lb) {
  std::uint32_t k = 0, i = 0, j = 0;
  while (i < la && j < lb) {
    // Both tests add the tolerance first and compare strictly; a NaN fails the first
    // test, so b's value goes out first.
    if (!((b[j] + 1e-10) > a[i])) {
      merged[k++] = b[j++];
    } else if ((a[i] + 1e-10) > b[j]) {
      merged[k++] = a[i++];
      ++j;
    } else {
      merged[k++] = a[i++];
    }
  }
  while (i < la) merged[k++] = a[i++];
  while (j < lb) merged[k++] = b[j++];
  *count = k;
}
