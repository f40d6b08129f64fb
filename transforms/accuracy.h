// How the transforms (and the quadrature of mixed_default_pmf3) compute: `defined` gives
// the defined steps' bits wherever they can be trusted, `full` the most accurate values
// the code can give for every element.
#pragma once

enum class Accuracy : unsigned char { defined, full };
