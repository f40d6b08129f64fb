// sweep_table: seeded random sweeps over every function's inputs, written as a table of
// cases that case_runner reads like the shared one.
//
//   sweep_table CASES OUT [SCALE [SEED]]
//
// The Linux build writes the table once; the Linux and the Windows builds then run the
// same file, so both see the same input bits (every value is written as its bit pattern,
// and the results echo them) and their outputs can be compared value by value. The
// tolerance lines are copied from CASES, so the table of cases and the sweeps are judged
// by one set of rules. SCALE multiplies the number of cases per group (default 1; the tests
// run the CMake setting MEX_SWEEP_SCALE, scripts/sweep_maxima.sh larger ones); SEED picks
// another independent set (default 1).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Spread evenly over the orders of magnitude from lo to hi (both positive).
  double spread(double lo, double hi) { return lo * std::pow(hi / lo, unit()); }
  double sign() { return (next() >> 63) != 0 ? -1.0 : 1.0; }
  bool chance(double p) { return unit() < p; }
  int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

using Vec = std::vector<double>;

std::string bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  char s[24];
  std::snprintf(s, sizeof s, "0x%016llx", static_cast<unsigned long long>(b));
  return s;
}

class Writer {
 public:
  explicit Writer(std::ostream& out) : out_(out) {}
  void open(const std::string& function, const std::string& label, int nlhs = 1) {
    out_ << "case " << function << " " << label;
    if (nlhs != 1) out_ << " nlhs=" << nlhs;
    out_ << "\n";
    ++cases_;
  }
  void mat(std::size_t m, std::size_t n, const Vec& v) {
    if (v.size() != m * n) throw std::logic_error("sweep: wrong number of values");
    out_ << "  mat " << m << " " << n;
    for (double x : v) out_ << " " << bits(x);
    out_ << "\n";
  }
  void col(const Vec& v) { mat(v.size(), 1, v); }
  void row(const Vec& v) { mat(1, v.size(), v); }
  void s(double v) { mat(1, 1, {v}); }
  void close() { out_ << "end\n\n"; }
  int cases() const { return cases_; }

 private:
  std::ostream& out_;
  int cases_ = 0;
};

// ---- Jump-CIR parameters ----------------------------------------------------------------

// Parameters of the size a default intensity has, and well beyond: slow and fast mean
// reversion, tiny and large volatility, no jumps or frequent large ones, short and long
// horizons.
struct Cir {
  double x0, kappa, theta, sigma, l, mu, T;
};

Cir draw_cir(Rng& r, double sigma_lo, double sigma_hi) {
  Cir p;
  p.x0 = r.chance(0.05) ? 0.0 : r.spread(1e-4, 1.0);
  p.kappa = r.spread(1e-3, 10.0);
  p.theta = r.spread(1e-4, 0.5);
  p.sigma = r.spread(sigma_lo, sigma_hi);
  p.l = r.chance(0.15) ? 0.0 : r.spread(1e-3, 5.0);
  p.mu = r.chance(0.15) ? 0.0 : r.spread(1e-4, 1.0);
  p.T = r.spread(1e-2, 30.0);
  return p;
}

// One argument u = re + i im from a region of the plane:
//   plane            real parts up to half the branch point kappa^2 / (2 sigma^2), where
//                    the radicand of the square root would reach zero
//   large_imaginary  imaginary parts up to 2e4 in magnitude
//   near_band        just outside the near-origin band |re|, |im| < 1e-10, on and off the
//                    axes
//   axes             the imaginary axis (characteristic function) and negative reals
void draw_u(Rng& r, int region, const Cir& p, double& re, double& im) {
  switch (region) {
    case 0: {
      const double top = std::min(5.0, 0.5 * p.kappa * p.kappa / (2 * p.sigma * p.sigma));
      re = r.uniform(-30.0, top);
      im = r.uniform(-100.0, 100.0);
      break;
    }
    case 1:
      re = r.chance(0.3) ? 0.0 : -r.spread(1e-3, 10.0);
      im = r.sign() * r.spread(10.0, 2e4);
      break;
    case 2: {
      const double mod = r.spread(1e-10, 1e-4);
      const int side = r.integer(0, 3);
      re = side == 1 ? 0.0 : r.sign() * mod * (side == 0 ? 1.0 : r.unit());
      im = side == 0 ? 0.0 : r.sign() * mod * (side == 1 ? 1.0 : r.unit());
      if (std::fabs(re) < 1e-10 && std::fabs(im) < 1e-10) re = -1e-10;
      break;
    }
    default:
      if (r.chance(0.5)) {
        re = 0.0;
        im = r.sign() * r.spread(1e-3, 1e3);
      } else {
        re = -r.spread(1e-3, 1e2);
        im = 0.0;
      }
  }
}

// The complex transforms, by region of the plane with sigma from 1e-2 to 2, and by band of
// small sigma with arguments from every region: there the closed form subtracts nearly
// equal numbers (g - kappa, with g = sqrt(kappa^2 - 2 sigma^2 u)), losing about
// log10(kappa^2 / (sigma^2 |u|)) digits on both builds, each its own; sigma = 0 (and the
// smallest subnormal), where the model without diffusion has a closed form of its own;
// and vanishing sigma, from 1e-160 to 1e-9, where that closed form takes over only where
// the volatility is lost against kappa^2.
void complex_transform(Writer& w, Rng& r, const std::string& fn, int scale) {
  const int M = 64;
  struct Group {
    const char* name;
    int cases, region;  // region -1: every element from a region of its own
    double sigma_lo, sigma_hi;
  };
  const Group groups[] = {{"plane", 40, 0, 1e-2, 2.0},         {"large_imaginary", 40, 1, 1e-2, 2.0},
                          {"near_band", 30, 2, 1e-2, 2.0},     {"axes", 30, 3, 1e-2, 2.0},
                          {"small_sigma", 30, -1, 1e-4, 1e-2}, {"tiny_sigma", 30, -1, 1e-6, 1e-4},
                          {"zero_sigma", 30, -1, 0.0, 0.0},    {"vanishing_sigma", 30, -1, 1e-160, 1e-9}};
  for (const Group& g : groups) {
    auto write_case = [&](const Cir& p, const std::string& label) {
      Vec re(M), im(M);
      for (int i = 0; i < M; ++i) draw_u(r, g.region >= 0 ? g.region : r.integer(0, 3), p, re[i], im[i]);
      w.open(fn, label, 2);
      w.col(re);
      w.col(im);
      for (double v : {p.x0, p.kappa, p.theta, p.sigma, p.l, p.mu, p.T}) w.s(v);
      w.close();
    };
    for (int c = 0; c < g.cases * scale; ++c) {
      Cir p = draw_cir(r, g.sigma_lo > 0 ? g.sigma_lo : 1.0, g.sigma_hi > 0 ? g.sigma_hi : 1.0);
      if (g.sigma_hi == 0) p.sigma = r.chance(0.8) ? 0.0 : 5e-324;
      write_case(p, std::string(g.name) + "_" + std::to_string(c + 1));
    }
    // The corner of the ranges where g - kappa costs most and its error is scaled most:
    // x0, kappa, theta and T near their largest, sigma near either end of the group's band.
    // Random draws over the whole ranges reach it only rarely.
    for (int c = 0; c < g.cases * scale / 10; ++c) {
      Cir p = draw_cir(r, g.sigma_lo > 0 ? g.sigma_lo : 1.0, g.sigma_hi > 0 ? g.sigma_hi : 1.0);
      p.x0 = r.spread(0.5, 1.0);
      p.kappa = r.spread(5.0, 10.0);
      p.theta = r.spread(0.25, 0.5);
      p.T = r.spread(15.0, 30.0);
      if (g.sigma_hi == 0)
        p.sigma = r.chance(0.8) ? 0.0 : 5e-324;
      else
        p.sigma = r.chance(0.5) ? r.spread(g.sigma_lo, 2 * g.sigma_lo) : r.spread(g.sigma_hi / 2, g.sigma_hi);
      write_case(p, std::string(g.name) + "_corner_" + std::to_string(c + 1));
    }
  }
}

// Per-name parameter vectors for the real-argument transforms; sigma includes 0, negative
// values and values below the 1e-5 floor, which the kernels replace by the floor.
struct Names {
  Vec x0, kappa, theta, sigma, l, mu, T, u;
};

// Arguments u by group: negative (survival-type curves), positive below half the branch
// point kappa^2 / (2 sigma^2) with sigma at its floor where it is below (values up to
// about 1e130, whose exponent has lost digits to cancellation), or just outside the
// near-origin band.
enum class Args { Negative, Positive, NearBand };

const char* label(Args a, const char* negative) {
  return a == Args::Negative ? negative : a == Args::Positive ? "positive_" : "near_band_";
}

Args args_of_case(int c) { return c % 4 == 3 ? Args::NearBand : c % 4 == 2 ? Args::Positive : Args::Negative; }

Names draw_names(Rng& r, int m, Args args) {
  Names n;
  for (int i = 0; i < m; ++i) {
    const Cir p = draw_cir(r, 1e-3, 1.5);
    n.x0.push_back(p.x0);
    n.kappa.push_back(p.kappa);
    n.theta.push_back(p.theta);
    const double k = r.unit();
    n.sigma.push_back(k < 0.05 ? 0.0 : k < 0.1 ? -p.sigma : k < 0.2 ? r.spread(1e-9, 2e-5) : p.sigma);
    n.l.push_back(p.l);
    n.mu.push_back(p.mu);
    n.T.push_back(r.chance(0.1) ? std::floor(p.T * 4) / 4 : p.T);  // whole quarters too
    double u;
    if (args == Args::NearBand)
      u = r.sign() * r.spread(1e-10, 1e-5);
    else if (args == Args::Negative)
      u = -r.spread(1e-3, 20.0);
    else
      u = r.unit() * 0.5 * p.kappa * p.kappa /
          (2 * std::max(n.sigma.back() * n.sigma.back(), 1e-10));
    n.u.push_back(u);
  }
  return n;
}

void real_transforms(Writer& w, Rng& r, int scale) {
  for (int c = 0; c < 20 * scale; ++c) {
    const Args args = args_of_case(c);
    const int m = r.integer(1, 40);
    Names n = draw_names(r, m, args);
    n.T[0] = r.spread(5.0, 30.0);  // up to 120 quarterly columns
    w.open("cirjump_quarterly_c", label(args, "portfolio_") + std::to_string(c + 1));
    for (const Vec* v : {&n.x0, &n.kappa, &n.theta, &n.sigma, &n.l, &n.mu, &n.T, &n.u}) w.col(*v);
    w.close();
  }
  for (int c = 0; c < 20 * scale; ++c) {
    const Args args = args_of_case(c);
    const int m = r.integer(1, 40), cols = r.integer(1, 60);
    Names n = draw_names(r, m, args);
    Vec times(static_cast<std::size_t>(m) * cols);
    for (double& t : times) {
      const double k = r.unit();
      t = k < 0.03 ? 0.0 : k < 0.06 ? -r.spread(1e-3, 1.0) : r.spread(1e-3, 40.0);
    }
    w.open("cirjump_timed_c", label(args, "times_") + std::to_string(c + 1));
    for (const Vec* v : {&n.x0, &n.kappa, &n.theta, &n.sigma, &n.l, &n.mu, &n.u}) w.col(*v);
    w.mat(m, cols, times);
    w.close();
  }
}

// ---- Curves on a uniform grid -------------------------------------------------------

struct Curve {
  Vec breaks, coefs;  // coefs: (n - 1) x 4, column-major, cubic coefficient first
};

// Sorted breaks from at or below 0 to beyond the last grid point, and on each piece a
// cubic of the given size around a random walk of levels.
Curve draw_curve(Rng& r, double last_point, int pieces, double level_lo, double level_hi,
                 double wiggle) {
  Curve c;
  c.breaks.push_back(r.chance(0.5) ? 0.0 : -r.uniform(0.0, 1.0));
  Vec cuts;
  for (int k = 1; k < pieces; ++k) cuts.push_back(r.uniform(0.0, last_point));
  std::sort(cuts.begin(), cuts.end());
  for (double x : cuts) c.breaks.push_back(x);
  c.breaks.push_back(last_point + r.uniform(1e-9, 1.0));
  const std::size_t n = c.breaks.size() - 1;
  c.coefs.assign(4 * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    const double len = std::max(c.breaks[k + 1] - c.breaks[k], 1e-3);
    c.coefs[k + 3 * n] = r.uniform(level_lo, level_hi);
    c.coefs[k + 2 * n] = r.uniform(-wiggle, wiggle) / len;
    c.coefs[k + 1 * n] = r.uniform(-wiggle, wiggle) / (len * len);
    c.coefs[k + 0 * n] = r.uniform(-wiggle, wiggle) / (len * len * len);
  }
  return c;
}

void grids(Writer& w, Rng& r, int scale) {
  for (int c = 0; c < 30 * scale; ++c) {
    const double h = r.spread(1e-3, 1.0);
    const int count = c % 3 == 2 ? r.integer(2000, 10000) : r.integer(1, 2000);
    const double last = (count - 1) * h;
    const int pieces = r.integer(1, 40);
    const Curve re = draw_curve(r, last, pieces, -40.0, 2.0, 5.0);
    // Phases as the log transform gives them for large imaginary arguments: far beyond pi.
    const double phase = r.spread(1.0, 1e6);
    Curve im = draw_curve(r, last, pieces, -phase, phase, 0.1 * phase);
    if (c % 5 == 4)  // phases at odd multiples of pi/2, where cos is a rounding residue
      for (std::size_t k = 0; k + 1 < im.breaks.size(); ++k) {
        const std::size_t n = im.breaks.size() - 1;
        im.coefs[k] = im.coefs[k + n] = im.coefs[k + 2 * n] = 0.0;
        im.coefs[k + 3 * n] = (2 * r.integer(-20, 20) + 1) * 1.5707963267948966;
      }
    w.open("gridded_cf_c", "curves_" + std::to_string(c + 1));
    w.s(h);
    w.s(count);
    w.row(re.breaks);
    w.mat(re.breaks.size() - 1, 4, re.coefs);
    w.row(im.breaks);
    w.mat(im.breaks.size() - 1, 4, im.coefs);
    w.close();
  }
  for (int c = 0; c < 20 * scale; ++c) {
    const double h = r.spread(1e-3, 1.0);
    const int count = r.integer(0, 2000);
    const Curve cv = draw_curve(r, std::max(count - 1, 0) * h, r.integer(1, 60), -5.0, 5.0, 2.0);
    Vec breaks = cv.breaks;
    // Breaks that sit on a grid point or 3e-11 from one, where the tolerance decides.
    for (std::size_t k = 1; k + 1 < breaks.size(); ++k)
      if (r.chance(0.5)) {
        const double j = std::floor(breaks[k] / h);
        const double off[] = {0.0, 3e-11, -3e-11, 2.9e-11, 3.1e-11};
        breaks[k] = j * h + off[r.integer(0, 4)];
      }
    std::sort(breaks.begin() + 1, breaks.end() - 1);
    w.open("grid_bin_index_c2", "grid_" + std::to_string(c + 1));
    w.s(h);
    w.s(count);
    w.col(breaks);
    w.close();
    w.open("grid_poly3_c2", "grid_" + std::to_string(c + 1));
    w.s(h);
    w.s(count);
    w.row(breaks);
    w.mat(breaks.size() - 1, 4, cv.coefs);
    w.close();
  }
}

// ---- Default-count distributions -----------------------------------------------------

// A factor value: mostly positive, some negative, some 0.
double factor_value(Rng& r) {
  const double k = r.unit();
  return k < 0.05 ? 0.0 : k < 0.25 ? -r.spread(1e-3, 3.0) : r.spread(1e-3, 20.0);
}

// Loadings a and survival terms w of a portfolio for factor values of the sign of x (0:
// either sign, as on a quadrature grid): most names have a probability 1 - w exp(-a x) in
// [0, 1] (a loading of the factor's sign, w up to 1), some a slightly negative one (w exp(-a
// x) up to 1.01). Probabilities far outside [0, 1] make the recursion grow like a power of
// their size, and its entries are then rounding noise on both builds.
// A third of the portfolios are pools of a few classes of identical names: one rounding
// of exp then repeats for every name of a class, and the differences add up.
void portfolio(Rng& r, int n, double x, double x_max, Vec& a, Vec& w) {
  a.clear();
  w.clear();
  const int classes = r.chance(0.33) ? r.integer(1, 4) : 0;
  for (int i = 0; i < n; ++i) {
    if (classes != 0 && i >= classes) {
      a.push_back(a[static_cast<std::size_t>(i % classes)]);
      w.push_back(w[static_cast<std::size_t>(i % classes)]);
      continue;
    }
    const double sign = x < 0 ? -1.0 : 1.0;
    double load = sign * r.spread(1e-4, 2.0);
    double surv = 1.0 - r.spread(1e-6, 0.6);
    if (r.chance(0.05)) {  // survival beyond 1: exp(-a x) w in (1, 1.01]
      load = -sign * r.spread(1e-6, 1e-3) / std::max(std::fabs(x_max), 1.0);
      surv = std::min(1.0, r.uniform(0.995, 1.005));
    }
    a.push_back(load);
    w.push_back(surv);
  }
}

// One case of each distribution, its arguments in the function's order.
void factor_case(Writer& w, const std::string& label, const Vec& a, const Vec& s, double x) {
  w.open("factor_default_pmf_c2", label);
  w.col(a);
  w.row(s);
  w.s(x);
  w.close();
}

void sector_case(Writer& w, const std::string& label, const Vec& a, const Vec& s, double x,
                 const Vec& sector, const Vec& load, const Vec& ya, const Vec& yb) {
  w.open("sector_default_pmf_c", label);
  w.col(a);
  w.row(s);
  w.s(x);
  w.col(sector);
  w.col(load);
  w.row(ya);
  w.row(yb);
  w.close();
}

void mixed_case(Writer& w, const std::string& label, const Vec& a, const Vec& s,
                const Vec& breaks, int npts, const Vec& dens) {
  w.open("mixed_default_pmf3", label);
  w.col(a);
  w.row(s);
  w.row(breaks);
  w.mat(npts, breaks.size() - 1, dens);
  w.close();
}

// A factor grid of G sorted breaks from [lo, hi) and, for each of its npts-point rule's
// nodes in every interval, a density from [dens_lo, 2].
void draw_grid(Rng& r, int G, int npts, double lo, double hi, double dens_lo, Vec& breaks,
               Vec& dens) {
  breaks.resize(G);
  dens.resize(static_cast<std::size_t>(npts) * (G - 1));
  for (double& b : breaks) b = r.uniform(lo, hi);
  std::sort(breaks.begin(), breaks.end());
  for (double& d : dens) d = r.spread(dens_lo, 2.0);
}

void distributions(Writer& w, Rng& r, int scale) {
  Vec a, s;
  for (int c = 0; c < 40 * scale; ++c) {
    const int n = c % 4 == 3 ? r.integer(1000, 10000) : r.integer(0, 300);
    const double x = factor_value(r);
    portfolio(r, n, x, x, a, s);
    factor_case(w, "portfolio_" + std::to_string(c + 1), a, s, x);
  }
  // Pools of up to 10000 identical names with a loading times factor of up to 40, where
  // the two C libraries' exp differ most often: one difference, repeated for every name.
  for (int c = 0; c < 40 * scale; ++c) {
    const int n = r.integer(100, 10000);
    const double x = r.sign() * r.spread(0.1, 20.0);
    const double load = r.spread(0.05, 40.0) / std::fabs(x);
    // Where the factor is negative, survival terms scaled by exp(a x), so that the
    // probability stays in [0, 1].
    const double surv = (1.0 - r.spread(1e-6, 0.5)) * (x < 0 ? std::exp(load * x) : 1.0);
    factor_case(w, "pool_" + std::to_string(c + 1), Vec(n, load), Vec(n, surv), x);
  }
  // Pools of up to 10000 identical names that rarely default (probabilities from 1e-6 to
  // 0.1): there an entry of the distribution moves by up to about n times a change of p,
  // so one rounding of exp near 1, repeated for every name, shows most.
  for (int c = 0; c < 40 * scale; ++c) {
    const int n = r.integer(1000, 10000);
    const double x = r.sign() * r.spread(0.1, 20.0);
    const double ax = r.spread(1e-6, 0.1);
    const double surv = r.chance(0.5) ? 1.0 : 1.0 - r.spread(1e-9, 1e-3);
    factor_case(w, "rare_pool_" + std::to_string(c + 1), Vec(n, ax / x), Vec(n, surv), x);
  }
  for (int c = 0; c < 20 * scale; ++c) {
    const int n = c % 4 == 3 ? r.integer(400, 2000) : r.integer(0, 400), nsec = r.integer(1, 20);
    const double x = factor_value(r);
    portfolio(r, n, x, x, a, s);
    Vec sector(n), load(n), ya(nsec), yb(nsec);
    for (int i = 0; i < n; ++i) sector[i] = r.integer(1, nsec);
    std::sort(sector.begin(), sector.end());
    // Sector factors and loadings of one sign, so that the sector term keeps the
    // probabilities where the common factor put them.
    for (int i = 0; i < n; ++i) load[i] = r.spread(1e-4, 1.0);
    for (int k = 0; k < nsec; ++k) {
      ya[k] = r.uniform(0.0, 3.0);
      yb[k] = r.chance(0.1) ? ya[k] : r.uniform(0.0, 3.0);
    }
    sector_case(w, "sectors_" + std::to_string(c + 1), a, s, x, sector, load, ya, yb);
  }
  // The same rarely defaulting pools for the sector and the quadrature distributions.
  for (int c = 0; c < 10 * scale; ++c) {
    const std::string k = std::to_string(c + 1);
    const int n = r.integer(500, 3000), nsec = r.integer(1, 3);
    const double x = r.sign() * r.spread(0.1, 20.0);
    const double ax = r.spread(1e-6, 0.05), cy = r.spread(1e-7, 0.05);
    const double surv = r.chance(0.5) ? 1.0 : 1.0 - r.spread(1e-9, 1e-3);
    Vec sector(n), ya(nsec), yb(nsec);
    for (int i = 0; i < n; ++i) sector[i] = 1 + (i * nsec) / n;
    for (int g = 0; g < nsec; ++g) ya[g] = 1.0, yb[g] = r.chance(0.2) ? 1.0 : r.uniform(0.0, 1.0);
    sector_case(w, "rare_pool_" + k, Vec(n, ax / x), Vec(n, surv), x, sector, Vec(n, cy), ya,
                yb);
    const int m = r.integer(100, 1000), G = r.integer(2, 10), npts = r.integer(2, 5);
    Vec breaks, dens;
    draw_grid(r, G, npts, 0.0, 20.0, 1e-3, breaks, dens);
    mixed_case(w, "rare_pool_" + k, Vec(m, r.spread(1e-7, 5e-3)), Vec(m, surv), breaks, npts,
               dens);
  }
  for (int c = 0; c < 20 * scale; ++c) {
    const int n = c % 4 == 3 ? r.integer(500, 1500) : r.integer(0, 200);
    const int G = r.integer(2, 40), npts = r.integer(2, 5);
    portfolio(r, n, 1.0, 20.0, a, s);
    // A grid that starts a little below 0 puts some nodes at negative factor values,
    // where the loadings' polynomial branch gives probabilities just below 0.
    const double lo = r.chance(0.3) ? -r.spread(1e-6, 1e-3) : 0.0;
    Vec breaks, dens;
    draw_grid(r, G, npts, lo, 20.0, 1e-8, breaks, dens);
    mixed_case(w, "quadrature_" + std::to_string(c + 1), a, s, breaks, npts, dens);
  }
  // Probabilities well outside [0, 1] (down to -1) in small portfolios, with loading
  // times factor of up to 30 in magnitude (where the two exp differ most often) and survival
  // terms that bring the probabilities back to [-1, 1]: the entries are then no
  // probabilities and grow with the portfolio, so these cases have a rule of their own.
  for (int c = 0; c < 10 * scale; ++c) {
    const std::string k = std::to_string(c + 1);
    const int n = r.integer(1, 10);
    const double x = r.sign() * r.spread(0.1, 3.0);
    a.clear();
    s.clear();
    for (int i = 0; i < n; ++i) {
      const double ax = r.sign() * r.spread(0.1, 30.0);
      a.push_back(ax / x);
      s.push_back(r.uniform(0.0, 2.0) * std::exp(ax));
    }
    factor_case(w, "outside_" + k, a, s, x);
    Vec sector(n), load(n), ya(1), yb(1);
    for (int i = 0; i < n; ++i) sector[i] = 1 + (i * 3) / n;  // three sectors
    ya.assign(3, 0.0);
    yb.assign(3, 0.0);
    for (int i = 0; i < n; ++i) load[i] = r.uniform(-0.5, 0.5);
    for (int g = 0; g < 3; ++g) ya[g] = r.uniform(-1.0, 1.0), yb[g] = r.uniform(-1.0, 1.0);
    sector_case(w, "outside_" + k, a, s, x, sector, load, ya, yb);
    const int G = r.integer(2, 10), npts = r.integer(2, 5);
    Vec breaks, dens;
    draw_grid(r, G, npts, -1.0, 1.0, 1e-3, breaks, dens);
    mixed_case(w, "outside_" + k, a, s, breaks, npts, dens);
  }
}

// ---- Sorted-vector utilities ----------------------------------------------------------

// Sorted values with repeats, and a second vector that shares some of them exactly, within
// the 1e-10 tolerance, and just outside it.
Vec sorted_values(Rng& r, int n) {
  Vec v(n);
  for (double& x : v) x = r.chance(0.1) && &x != v.data() ? *(&x - 1) : r.uniform(-100.0, 100.0);
  std::sort(v.begin(), v.end());
  return v;
}

Vec near_copy(Rng& r, const Vec& ref, int n) {
  Vec v(n);
  const double off[] = {0.0, 1e-10, -1e-10, 0.9e-10, -0.9e-10, 1.1e-10, -1.1e-10, 5e-11};
  for (double& x : v)
    x = !ref.empty() && r.chance(0.6) ? ref[r.integer(0, static_cast<int>(ref.size()) - 1)] + off[r.integer(0, 7)]
                                      : r.uniform(-110.0, 110.0);
  std::sort(v.begin(), v.end());
  return v;
}

void utilities(Writer& w, Rng& r, int scale) {
  for (int c = 0; c < 20 * scale; ++c) {
    const Vec b = sorted_values(r, r.integer(0, 500));
    const Vec a = near_copy(r, b, r.integer(0, 500));
    const std::string k = std::to_string(c + 1);
    w.open("ordered_find_c", "sorted_" + k, 2);
    w.col(a);
    w.col(b);
    w.close();
    w.open("ordered_merge_c", "sorted_" + k);
    w.col(a);
    w.row(b);
    w.close();
    w.open("rank_positions", "sorted_" + k);
    w.col(b);
    w.col(a);
    w.close();
    Vec ref = b;
    if (ref.empty()) ref.push_back(0.0);
    w.open("preceding_index_c", "sorted_" + k);
    w.col(ref);
    w.col(a);
    w.close();
    w.open("active_bounds_c", "sorted_" + k, 2);
    w.col(b);
    const double lo = a.empty() ? r.uniform(-100.0, 100.0) : a[r.integer(0, static_cast<int>(a.size()) - 1)];
    w.s(lo);
    w.s(lo + (r.chance(0.2) ? -r.uniform(0.0, 10.0) : r.uniform(0.0, 100.0)));
    w.close();
    const int m = r.integer(0, 30), n = r.integer(0, 60);
    Vec x(static_cast<std::size_t>(m) * n);
    for (double& v : x) v = r.chance(0.02) ? NAN : r.uniform(-1e3, 1e3);
    w.open("running_peak_c", "matrix_" + k);
    w.mat(m, n, x);
    w.close();
    Vec dens(r.integer(2, 800));
    const double peak = r.uniform(0.0, static_cast<double>(dens.size()));
    for (std::size_t i = 0; i < dens.size(); ++i) {
      const double d = (static_cast<double>(i) - peak) / (1.0 + 0.05 * dens.size());
      dens[i] = std::exp(-d * d) + r.uniform(-0.02, 0.02);
    }
    w.open("density_tidy_c", "density_" + k);
    if (c % 2 == 0)
      w.col(dens);
    else
      w.row(dens);
    w.s(r.spread(1e-3, 1.0));
    w.close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: sweep_table CASES OUT [SCALE [SEED]]\n");
    return 2;
  }
  const int scale = argc > 3 ? std::atoi(argv[3]) : 1;
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  if (scale < 1) {
    std::fprintf(stderr, "sweep_table: SCALE must be at least 1\n");
    return 2;
  }
  std::ifstream cases(argv[1]);
  if (!cases) {
    std::fprintf(stderr, "sweep_table: cannot read %s\n", argv[1]);
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "sweep_table: cannot write %s\n", argv[2]);
    return 2;
  }
  out << "# Generated by sweep_table from " << argv[1] << ", scale " << scale << ", seed " << seed
      << "; the tolerances are that table's.\n";
  for (std::string line; std::getline(cases, line);)
    if (line.compare(0, 10, "tolerance ") == 0) out << line << "\n";
  out << "\n";
  Writer w(out);
  // One generator per function family, so that a change to one family's sweep leaves the
  // inputs of the others as they were.
  Rng cf{seed * 1000 + 1}, logcf{seed * 1000 + 1}, real{seed * 1000 + 2}, grid{seed * 1000 + 3},
      dist{seed * 1000 + 4}, util{seed * 1000 + 5};
  complex_transform(w, cf, "cirjump_cf_c", scale);
  complex_transform(w, logcf, "cirjump_logcf_c", scale);  // the same inputs
  real_transforms(w, real, scale);
  grids(w, grid, scale);
  distributions(w, dist, scale);
  utilities(w, util, scale);
  out.flush();
  if (!out) {
    std::fprintf(stderr, "sweep_table: writing %s failed\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d cases (scale %d, seed %llu)\n", argv[2], w.cases(), scale,
              static_cast<unsigned long long>(seed));
  return 0;
}
