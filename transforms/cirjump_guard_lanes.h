// guard::quick_test over several elements at once (included inside a namespace that
// defines the lane type V and its operations; see transforms/cirjump_cf_vector.cpp). Every
// line is passes_screen's, in its order and grouping, with the values that depend on the
// parameters alone taken from guard::QuickCall; each lane is rounded as the scalar
// operation (IEEE, no contraction). Comparisons are passes_screen's own; its early
// returns become a conjunction taken whole, and its branches picks between both sides,
// which does not change which elements pass. No include guard: included once per width.

// guard::QuickCall's values and the literals, in every lane.
struct Consts {
  V kappa, s2, T, mu, kk, s2x2, s2xm2, q, qs2, c_w, c_w_real, c_w_small, mu2, theta2_x0, lT,
      qk, lmu2, by_p, lmu4;
  explicit Consts(const guard::QuickCall& c)
      : kappa(k(c.kappa)), s2(k(c.s2)), T(k(c.T)), mu(k(c.mu)), kk(k(c.kk)), s2x2(k(c.s2x2)),
        s2xm2(k(c.s2xm2)), q(k(c.q)), qs2(k(c.qs2)), c_w(k(c.c_w)), c_w_real(k(c.c_w_real)),
        c_w_small(k(c.c_w_small)), mu2(k(c.mu2)), theta2_x0(k(c.theta2_x0)), lT(k(c.lT)),
        qk(k(c.qk)), lmu2(k(c.lmu2)), by_p(k(c.by_p)), lmu4(k(c.lmu4)) {}
};

inline V abs_above(V x, V y) { return add(abs(x), abs(y)); }
// max gives its first operand where it compares greater, its second otherwise (NaN
// included), as guard::abs_below does.
inline V abs_below(V x, V y) { return max(abs(x), abs(y)); }

// passes_screen's angle_ok, given c * 2.0 * eps, c * (2.0 * eps + 3e-8) and q * scale.
inline V angle_ok(V real_u, V c, V c_real, V c_small, V A, V B, V qs) {
  using guard::eps;
  const V ok_real = le(c_real, qs);
  const V ok_small = le(c_small, qs);
  const V ok_big = le(mul(c, add(mul(k(2.0 * eps), A), mul(k(3.0 * eps), B))), mul(qs, A));
  const V big = ge(A, mul(k(1.49e-8), B));
  return pick(real_u, ok_real, pick(big, ok_big, ok_small));
}

// The mask of the lanes that pass guard::quick_test (with the call's parameters in
// range: the caller has checked guard::in_model).
inline V quick_lanes(const guard::QuickCall& call, const Consts& c, V ure, V uim) {
  using guard::eps;
  const V zero = k(0.0);
  V ok = and_(le(ure, zero), gt(ure, k(-HUGE_VAL)));
  ok = and_(ok, lt(abs(uim), k(HUGE_VAL)));
  ok = andnot(and_(eq(ure, zero), lt(abs(uim), k(1e-3))), ok);

  const V zr = sub(c.kk, mul(c.s2x2, ure)), zi = mul(c.s2xm2, uim);
  const V zn = sqrt(add(mul(zr, zr), mul(zi, zi)));
  const V gr = sqrt(mul(k(0.5), add(zn, zr)));
  const V gi = and_(gt(gr, zero), div(zi, mul(k(2.0), gr)));
  const V Pr = add(c.kappa, gr), Pi = gi, Pn = abs_above(Pr, Pi), un = abs_above(ure, uim);
  const V y = mul(gr, c.T);
  const V poly = add(k(1.0), mul(y, add(k(1.0), mul(y, add(k(0.5), mul(y, k(1.0 / 6)))))));
  const V gPr = sub(mul(gr, Pr), mul(gi, Pi)), gPi = add(mul(gr, Pi), mul(gi, Pr));
  const V hr = add(mul(ure, gPr), mul(uim, gPi)), hi = sub(mul(uim, gPr), mul(ure, gPi));
  const V D = mul(zn, add(mul(Pr, Pr), mul(Pi, Pi)));
  const V real_u = eq(uim, zero);
  const V poly1 = add(poly, k(1.0));
  {
    const V Ah = abs_above(hr, hi);
    const V A = mul(c.s2, sub(mul(poly, abs(hi)), Ah));
    const V B = add(mul(poly, D), mul(mul(c.s2, Ah), poly1));
    ok = and_(ok, angle_ok(real_u, c.c_w, c.c_w_real, c.c_w_small, A, B, c.qs2));
  }
  const V ar = sub(Pr, mul(c.mu2, ure)), ai = sub(Pi, mul(c.mu2, uim));
  if (call.jump) {
    const V br = sub(mul(c.mu, Pr), c.s2), bi = mul(c.mu, Pi);
    const V bn = add(abs_below(br, bi), mul(k(4.0 * eps), add(mul(c.mu, Pn), c.s2)));
    const V tr = sub(mul(br, hr), mul(bi, hi)), ti = add(mul(br, hi), mul(bi, hr));
    const V At = abs_above(tr, ti);
    const V A = sub(mul(poly, abs(ti)), At), B = add(mul(poly, D), mul(At, poly1));
    const V cj = mul(c.lmu2, Pn);
    const V qs = mul(c.q, mul(abs_below(ar, ai), bn));
    ok = and_(ok, angle_ok(real_u, cj, mul(mul(cj, k(2.0)), k(eps)),
                           mul(cj, k(2.0 * eps + 3e-8)), A, B, qs));
  }
  const V size = add(mul(mul(mul(un, c.T), c.theta2_x0), c.kappa),
                     mul(c.lT, add(c.kappa, mul(c.mu2, un))));
  ok = and_(ok, le(mul(k(16.0 * eps), size), c.qk));
  const V zi_abs = abs(zi);
  const V g_angle_num = add(mul(k(1.5 * eps), zn), and_(lt(zi, zero), mul(k(6.5e-15), zi_abs)));
  const V by = mul(un, add(c.by_p, mul(c.lmu4, Pn)));
  const V last = le(mul(mul(mul(mul(k(4.0), g_angle_num), abs_above(gr, gi)), c.T), by),
                    mul(mul(mul(mul(c.q, zi_abs), poly), c.kappa), c.kappa));
  return and_(ok, or_(eq(zi, zero), last));
}
