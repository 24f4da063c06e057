#!/usr/bin/env python3
"""Reference values of the expression grammar's functions.

Run once (needs python3-mpmath); it writes functionReferences.h, the table
that function_accuracy_test.cpp checks every function against. Each input
is a double, written so that it reads back exactly; each reference is the
function's exact value at that double, computed with 80 digits and rounded
to the nearest double. None marks a case that must be refused, with the
words the refusal begins with: outside the function's domain (its name),
a true value beyond the largest double ("overflow"), or a Bessel function
of an order the suite does not run its recurrences to.
"""
import os
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 80
DBL_MAX = mp.mpf(2) ** 1024 * (1 - mp.mpf(2) ** -53)


def text(x):
    """The shortest decimal text that reads back to the double x."""
    t = repr(float(x))
    if t.endswith(".0"):
        t = t[:-2]
    return "(" + t + ")" if t.startswith("-") else t


def angle_in(unit):
    return {"radian": 1, "degree": mp.pi / 180, "grad": mp.pi / 200}[unit]


def trig(unit, x):
    """Sine and cosine of x in the unit; whole multiples of a right angle
    are exact (sinpi and cospi), so cos(90 degrees) is 0, not 1e-81."""
    if unit == "radian":
        return mp.sin(x), mp.cos(x)
    turn = x / {"degree": 180, "grad": 200}[unit]
    return mp.sinpi(turn), mp.cospi(turn)


def bern(x):
    return mp.mpf(1) if x == 0 else x / mp.expm1(x)


def dbern(x, y):
    if x == y:
        if x == 0:
            return mp.mpf(-0.5)
        return (mp.expm1(x) - x * mp.exp(x)) / mp.expm1(x) ** 2
    return (bern(x) - bern(y)) / (x - y)


def rint(x):
    return mp.nint(x)  # halves to even, as the C library's default rounding


def round_away(x):
    return mp.sign(x) * mp.floor(abs(x) + mp.mpf(0.5))


def fmod(x, y):
    """Exact, in rationals: x / y may need more digits than any precision
    set here (1e88 / 1e-199 has 287 before the point)."""
    fx, fy = Fraction(float(x)), Fraction(float(y))
    q = fx / fy
    whole = q.numerator // q.denominator if q >= 0 else -(-q.numerator // q.denominator)
    r = fx - whole * fy
    return mp.mpf(r.numerator) / r.denominator


def gammaln(x):
    return mp.log(abs(mp.gamma(x)))


def pole(v):
    """A pole of Γ: 0 or a negative whole number."""
    return v <= 0 and v == int(v)


def integer_order(n):
    return n == int(n)


# name: (arguments, function of mp values or None for "refuse")
S = mp.mpf
FUNCTIONS = {
    "sin": lambda u, x: trig(u, x)[0],
    "cos": lambda u, x: trig(u, x)[1],
    "tan": lambda u, x: None if trig(u, x)[1] == 0 else trig(u, x)[0] / trig(u, x)[1],
    "asin": lambda u, x: mp.asin(x) / angle_in(u) if abs(x) <= 1 else None,
    "acos": lambda u, x: mp.acos(x) / angle_in(u) if abs(x) <= 1 else None,
    "atan": lambda u, x: mp.atan(x) / angle_in(u),
    "sinh": lambda u, x: mp.sinh(x),
    "cosh": lambda u, x: mp.cosh(x),
    "tanh": lambda u, x: mp.tanh(x),
    "asinh": lambda u, x: mp.asinh(x),
    "acosh": lambda u, x: mp.acosh(x) if x >= 1 else None,
    "atanh": lambda u, x: mp.atanh(x) if abs(x) < 1 else None,
    "ceil": lambda u, x: mp.ceil(x),
    "floor": lambda u, x: mp.floor(x),
    "fabs": lambda u, x: abs(x),
    "abs": lambda u, x: abs(x),
    "fmod": lambda u, x, y: fmod(x, y) if y != 0 else None,
    "min": lambda u, *v: min(v),
    "max": lambda u, *v: max(v),
    "round": lambda u, x: round_away(x),
    "trunc": lambda u, x: mp.sign(x) * mp.floor(abs(x)),
    "rint": lambda u, x: rint(x),
    "sign": lambda u, x: mp.sign(x),
    "exp": lambda u, x: mp.exp(x),
    "ln": lambda u, x: mp.ln(x) if x > 0 else None,
    "log": lambda u, x: mp.log10(x) if x > 0 else None,
    "log2": lambda u, x: mp.log(x, 2) if x > 0 else None,
    "log10": lambda u, x: mp.log10(x) if x > 0 else None,
    "pow": lambda u, x, y: mp.power(x, y) if x > 0 or y == int(y) else None,
    "sqrt": lambda u, x: mp.sqrt(x) if x >= 0 else None,
    "hypot": lambda u, x, y: mp.hypot(x, y),
    "erf": lambda u, x: mp.erf(x),
    # erfc(x) is below 1e-4e599 for x > 1e300^(1/2): 0 in every double.
    "erfc": lambda u, x: mp.erfc(x) if x < 1e10 else mp.mpf(0),
    "fact": lambda u, n: mp.factorial(n) if n >= 0 and n == int(n) and n <= 170 else None,
    "gammaln": lambda u, x: gammaln(x) if x > 0 or x != int(x) else None,
    "beta": lambda u, a, b: None if pole(a) or pole(b) else mp.mpf(0) if pole(a + b) else mp.beta(a, b),
    "bern": lambda u, x: bern(x),
    "dbern": lambda u, x, y: dbern(x, y),
    "gauss": lambda u, x, m, s: mp.npdf(x, m, s) if s > 0 else None,
    "lorentz": lambda u, x, x0, g: g / (mp.pi * ((x - x0) ** 2 + g * g)) if g > 0 else None,
    "j0": lambda u, x: mp.besselj(0, x),
    "j1": lambda u, x: mp.besselj(1, x),
    "jn": lambda u, n, x: mp.besselj(int(n), x) if integer_order(n) else None,
    "y0": lambda u, x: mp.bessely(0, x) if x > 0 else None,
    "y1": lambda u, x: mp.bessely(1, x) if x > 0 else None,
    "yn": lambda u, n, x: mp.bessely(int(n), x) if integer_order(n) and x > 0 else None,
}

TINY = [5e-324, 1e-310, 2.2250738585072014e-308, 1e-300, 1e-100, 1e-20, 1e-8]
ANGLES = [0.0, 30.0, 45.0, 60.0, 90.0, 120.0, 135.0, 150.0, 180.0, 210.0, 270.0, 300.0, 360.0,
          -30.0, -45.0, -60.0, 1.0, 0.1, 29.5, 1e-300, 89.99999999999999, 1e10, 1e22]
GRADS = [0.0, 50.0, 100.0, 150.0, 200.0, 300.0, 400.0, -50.0, 33.25, 1e-300, 1e15]
RADIANS = TINY + [0.5, 1.0, 1.5707963267948966, 3.141592653589793, 6.283185307179586, 10.0, 100.0,
                  1e5, 1e15, 1e22, 1e300, -1.0, -1e-20]
INVERSE = [0.0, 0.5, -0.5, 1.0, -1.0, 0.7071067811865476, 0.8660254037844386, 0.25, 1e-300,
           5e-324, 0.9999999999999999, -0.9999999999999999, 1e-8]
ATAN = [0.0, 1.0, -1.0, 0.5773502691896258, 1.7320508075688772, 1e-300, 1e8, 1e300, -1e300, 2.0]
HYPER = TINY + [0.5, 1.0, -1.0, 10.0, 20.0, 100.0, 700.0, 710.0, 710.5, -710.5, 1e300, -1e-20]
EXPS = [0.0, 1e-300, 1e-20, 1e-8, 0.5, 1.0, -1.0, 10.0, 100.0, 700.0, 709.78, 709.79, -700.0, -708.5,
        -740.0, -745.1, -746.0, -1e300, 1e300]
LOGS = [5e-324, 1e-310, 1e-300, 1e-20, 0.5, 0.9999999999999999, 1.0, 1.0000000000000002, 2.0, 10.0,
        1000.0, 1e300, 1.7976931348623157e308, 0.0, -1.0]
ERF = [0.0, 1e-300, 1e-20, 1e-8, 0.5, 1.0, -1.0, 2.0, 3.0, 5.0, 6.0, 10.0, 26.0, 27.0, 27.3, -6.0,
       -30.0, 1e300]
GAMMALN = [5e-324, 1e-300, 1e-20, 0.5, 0.9999999999999999, 1.0, 1.0000000000000002, 1.5, 2.0,
           2.0000000000000004, 3.0, 10.0, 100.0, 1e5, 1e300, 2.5e305, -0.5, -1.5, -2.5, -2.4570247382208006,
           -100.5, 0.0, -1.0, -3.0]
BESSEL = [1e-300, 1e-20, 1e-8, 0.5, 1.0, 2.0, 2.404825557695773, 3.8317059702075125, 5.5200781102863115,
          10.0, 100.0, 1e5, 1e10, 1e22, -1.0, -10.0]
BESSEL_Y = [5e-324, 1e-300, 1e-20, 1e-8, 0.5, 0.8935769662791675, 1.0, 2.0, 2.197141326031017, 10.0,
            100.0, 1e5, 1e10, 0.0, -1.0]


def cases():
    """(unit, name, arguments, ulps allowed)."""
    out = []
    for x in ANGLES:
        for f in ("sin", "cos", "tan"):
            out.append(("degree", f, (x,)))
    for x in GRADS:
        for f in ("sin", "cos", "tan"):
            out.append(("grad", f, (x,)))
    for x in RADIANS:
        for f in ("sin", "cos", "tan"):
            out.append(("radian", f, (x,)))
    for unit in ("radian", "degree", "grad"):
        for x in INVERSE + [1.5, -2.0]:
            out.append((unit, "asin", (x,)))
            out.append((unit, "acos", (x,)))
        for x in ATAN:
            out.append((unit, "atan", (x,)))
    for x in HYPER:
        for f in ("sinh", "cosh", "tanh", "asinh"):
            out.append(("radian", f, (x,)))
    for x in [1.0, 1.0000000000000002, 1.5, 2.0, 10.0, 1e10, 1e300, 1.7976931348623157e308, 0.5, -1.0]:
        out.append(("radian", "acosh", (x,)))
    for x in [0.0, 1e-300, 1e-20, 0.5, -0.5, 0.9999999999999999, -0.9999999999999999, 1.0, -1.0, 2.0]:
        out.append(("radian", "atanh", (x,)))
    for x in [0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, 4503599627370495.5, 1e300, -1e-300,
              3.7]:
        for f in ("ceil", "floor", "fabs", "abs", "round", "trunc", "rint", "sign"):
            out.append(("radian", f, (x,)))
    for x, y in [(5.5, 2.0), (-5.5, 2.0), (1e300, 3.0), (1e-300, 3e-301), (3.0, 0.1), (1.0, 0.0),
                 (7.0, -3.0), (5e-324, 1.0)]:
        out.append(("radian", "fmod", (x, y)))
    for v in [(1.0, 2.0), (-1e300, 1e300, 0.0), (5e-324, 0.0), (3.0, 2.0, 1.0, 4.0)]:
        out.append(("radian", "min", v))
        out.append(("radian", "max", v))
    for x in EXPS:
        out.append(("radian", "exp", (x,)))
    for x in LOGS:
        for f in ("ln", "log", "log2", "log10"):
            out.append(("radian", f, (x,)))
    for x, y in [(2.0, 0.5), (2.0, 1023.0), (2.0, -1074.0), (10.0, 308.0), (10.0, -320.0), (10.0, 309.0),
                 (1.0000000000000002, 1e15), (0.5, 1e-300), (-2.0, 3.0), (-2.0, 0.5), (0.0, -1.0),
                 (1e300, 1.01), (3.0, 200.0)]:
        out.append(("radian", "pow", (x, y)))
    for x in LOGS[:-1] + [-1e-300]:
        out.append(("radian", "sqrt", (x,)))
    for x, y in [(3.0, 4.0), (1e300, 1e300), (5e-324, 5e-324), (1e-200, 1e-200), (1.7976931348623157e308, 1.0),
                 (1e200, 1.0)]:
        out.append(("radian", "hypot", (x, y)))
    for x in ERF:
        out.append(("radian", "erf", (x,)))
        out.append(("radian", "erfc", (x,)))
    for n in [0.0, 1.0, 2.0, 10.0, 20.0, 21.0, 22.0, 23.0, 25.0, 50.0, 100.0, 150.0, 169.0, 170.0, 171.0,
              -1.0, 2.5]:
        out.append(("radian", "fact", (n,)))
    for x in GAMMALN:
        out.append(("radian", "gammaln", (x,)))
    for a, b in [(1.0, 1.0), (0.5, 0.5), (2.0, 3.0), (171.0, 1.0), (100.0, 80.0), (170.0, 170.0),
                 (1000.0, 1000.0), (1e300, 1.0), (1e300, 2.5), (1e10, 1e10), (1e-300, 1.0), (1e-300, 1e-300),
                 (0.5, 1e5), (20.5, 1e6), (1500.0, 250.0), (1e5, 30.0), (-0.5, 0.25), (-2.5, 4.0), (3.0, 1e-8),
                 (0.0, 1.0), (-1.0, 2.0), (-0.5, -0.5)]:
        out.append(("radian", "beta", (a, b)))
    for x in [0.0, 5e-324, 1e-300, 1e-20, 1e-8, -1e-8, 0.1, 0.5, 1.0, -1.0, 2.0, 10.0, -10.0, 30.0, 31.0,
              100.0, 700.0, 708.0, 720.5, 745.0, 747.0, 750.0, -700.0, -1e300, 1e300, 1.7976931348623157e308]:
        out.append(("radian", "bern", (x,)))
    for x, y in [(0.0, 0.0), (1.0, 1.0), (-1.0, -1.0), (650.0, 650.0585), (100.0, 100.01),
                 (1e308, 1e308), (-1e308, -1e308), (1e308, -1e308), (-1.5e308, 1e308), (0.0, 1e-20),
                 (0.02, 0.03), (0.5, 0.5000001), (1.0, 1.00001), (1.0, 1.0001), (5.0, 5.0004), (5.0, 5.001),
                 (10.0, 10.002), (29.99, 30.01), (40.0, 40.005), (-650.0, -650.0585), (-100.0, -100.01),
                 (2.0, 3.0), (-3.0, 2.0), (0.3, -0.29999), (700.0, 701.0), (-0.2, 0.25), (1e-300, -1e-300),
                 (3.0, 3.0000000000000004), (-5.0, -4.999999), (1e5, 1e5 + 0.01)]:
        out.append(("radian", "dbern", (x, y)))
    for x, m, s in [(0.0, 0.0, 1.0), (1.0, 0.0, 1.0), (10.0, 0.0, 1.0), (30.0, 0.0, 1.0), (38.0, 0.0, 1.0),
                    (38.6, 0.0, 1.0), (0.0, 0.0, 1e-300), (0.0, 0.0, 1e300), (0.0, 0.0, 1.7976931348623157e308),
                    (1e308, -1e308, 1e308), (1.0, 1.0, 1e-310), (0.0, 0.0, 1e-320), (5.5, 2.25, 0.75),
                    (1.0, 0.0, 0.0)]:
        out.append(("radian", "gauss", (x, m, s)))
    for x, x0, g in [(0.0, 0.0, 1.0), (0.0, 0.0, 1e160), (0.0, 0.0, 1e-170), (1e200, 0.0, 1.0),
                     (1e308, -1e308, 1.0), (1e308, -1e308, 1e308), (0.0, 0.0, 1e300), (0.0, 0.0, 1e-300),
                     (0.0, 0.0, 1e-310), (3.0, 1.0, 0.5), (1e-200, 0.0, 1e-200), (1.0, 0.0, 0.0)]:
        out.append(("radian", "lorentz", (x, x0, g)))
    for x in BESSEL:
        out.append(("radian", "j0", (x,)))
        out.append(("radian", "j1", (x,)))
    for n, x in [(0.0, 1.0), (2.0, 1.0), (5.0, 10.0), (10.0, 1.0), (50.0, 1.0), (3.0, 1e-8), (-3.0, 2.0),
                 (2.0, 1e5), (100.0, 150.0), (2.5, 1.0)]:
        out.append(("radian", "jn", (n, x)))
    for x in BESSEL_Y:
        out.append(("radian", "y0", (x,)))
        out.append(("radian", "y1", (x,)))
    for n, x in [(0.0, 1.0), (2.0, 1.0), (5.0, 10.0), (10.0, 1.0), (3.0, 1e-8), (2.0, 1e5), (-3.0, 2.0),
                 (2.5, 1.0), (2.0, 0.0)]:
        out.append(("radian", "yn", (n, x)))
    # Beside zeros, where the value is a small difference of terms of size
    # 1: a Bessel function from its zero out to a ten-thousandth of it, and
    # log|Γ| beside its zeros on the negative axis.
    for n, k in [(0, 1), (0, 5), (1, 5), (2, 1), (5, 3), (20, 1)]:
        for zero, f in [(mp.besseljzero(n, k), "j"), (mp.besselyzero(n, k), "y")]:
            for offset in (0.0, 1e-12, 1e-9, 1e-6, 1e-4):
                x = float(zero) + offset
                if n < 2:
                    out.append(("radian", f + str(n), (x,)))
                else:
                    out.append(("radian", f + "n", (float(n), x)))
    for low in (-3, -4, -7):
        for zero in (mp.findroot(gammaln, (low + 0.5, low + 0.999999), solver="illinois"),
                     mp.findroot(gammaln, (low + 0.000001, low + 0.5), solver="illinois")):
            for offset in (0.0, 1e-14, 1e-8):
                out.append(("radian", "gammaln", (float(zero) + offset,)))
    # Large a with small b, where the long double Γ of a is a few units off;
    # remainders of quotients with hundreds of digits before the point.
    for a, b in [(1426.3251457081246, 0.47916631173448526), (1497.2810029259472, 0.12204389089977746),
                 (500.0, 3.5), (1e4, 0.5), (60.0, -0.5), (25.0, 19.5)]:
        out.append(("radian", "beta", (a, b)))
    for x, y in [(1.9665237308238373e88, 1.4340959951041365e-199),
                 (-4.5569191149280473e77, 1.3661884566206919e-73), (2.7587563727834226e264, 1.937004739470978e-66)]:
        out.append(("radian", "fmod", (x, y)))
    # beta with an argument far below 0, where Γ of it is tiny and Γ of the
    # other huge: beta(2000, -1999.5) is 0.0396, beta(1820, -1699.5) 3.4e190;
    # both negative; and beyond the largest double.
    for a, b in [(2000.0, -1999.5), (1820.0, -1699.5), (1800.0, -1790.5), (10.0, -2000.5),
                 (1e5, -99990.5), (-1800.5, -1900.25), (-0.3, -1800.2), (3000.0, -1750.25),
                 (1e6, -999999.5), (2500.0, -1700.75), (0.7421, -4729.055125025877),
                 (1.0811, -4695.037201989578), (1e-10, -1500.3), (1e17, -20.5), (1e300, -20.5),
                 (1e300, -99999.5), (40.0, -20.5)]:
        out.append(("radian", "beta", (a, b)))
    # Bessel functions of orders beyond 10,000: by their recurrences up to
    # 100,000; beyond, 0 where J lies below the least double and an overflow
    # where Y passes the largest, for any whole order.
    for n, x in [(10001.0, 10000.0), (-10001.0, 10000.0), (12000.0, 50.0), (100000.0, 1.0),
                 (100001.0, 1.0), (1e9, 10.0), (-1e9 - 1, 10.0), (1e300, 1e5), (2.0**53 + 2, 3.0)]:
        out.append(("radian", "jn", (n, x)))
    for n, x in [(10001.0, 10000.0), (-10001.0, 10000.0), (12000.0, 50.0), (100001.0, 1.0),
                 (1e9, 10.0), (-1e9 - 1, 10.0), (1e300, 1e5)]:
        out.append(("radian", "yn", (n, x)))
    return out


# Cases whose value the suite does not compute, with the words of the
# refusal: Bessel functions of orders above 100,000 where x is near or
# beyond the order (no recurrence of that length is run).
LIMITED = [("radian", "jn", (200000.0, 200000.0)), ("radian", "yn", (200000.0, 150000.0)),
           ("radian", "jn", (1e9, 2e9))]
LIMIT_WORDS = ": an order above 100000 is answered only where x is small beside it"


def huge_order_bessel(name, n, x):
    """J or Y of a whole order far beyond x, from the first term of their
    series: (x/2)^n / n! and -(n-1)!/pi (2/x)^n, far below the least
    double and far beyond the largest; mpmath's series do not reach these
    orders."""
    m = abs(n)
    sign = -1 if n < 0 and int(m) % 2 == 1 else 1
    if name == "jn":
        return mp.mpf(0) if m * mp.log(abs(x) / 2) - mp.loggamma(m + 1) < -800 else None
    return sign * -mp.inf if mp.loggamma(m) + m * mp.log(2 / x) > 800 else None


def reference(unit, name, args):
    """The double nearest the exact value, or None and the words the
    refusal begins with: the function's name for an argument outside its
    domain, "overflow" for a value beyond the largest double."""
    # Digits enough to hold the sum or difference of any two arguments
    # exactly (1e300 + 1, 1e-300 - (-1e-300)) with 80 to spare.
    span = max([abs(mp.log10(abs(a))) for a in args if a != 0] + [0])
    mp.mp.dps = 80 + min(int(span), 700)
    domain = name + ":"
    if name == "pow":
        domain = "division by zero" if args[0] == 0 else "undefined result"
    try:
        if name in ("jn", "yn") and abs(args[0]) > 12000:
            v = huge_order_bessel(name, mp.mpf(args[0]), mp.mpf(args[1]))
        elif name in ("jn", "yn") and abs(args[0]) > 1000:
            n, x = int(args[0]), mp.mpf(args[1])
            bessel = mp.besselj if name == "jn" else mp.bessely
            v = bessel(n, x, maxterms=10**7, maxprec=200000)
        else:
            v = FUNCTIONS[name](unit, *[mp.mpf(a) for a in args])
    except (ValueError, ZeroDivisionError):
        return None, domain
    if v is None:
        return None, domain
    if mp.im(v) != 0 if isinstance(v, mp.mpc) else False:
        return None, domain
    v = mp.re(v)
    if not mp.isfinite(v) or abs(v) > DBL_MAX:
        return None, "overflow"
    return float(v), None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []
    for unit, name, args in cases() + LIMITED:
        if (unit, name, args) in LIMITED:
            ref, words = None, name + LIMIT_WORDS
        else:
            ref, words = reference(unit, name, args)
        expression = name + "(" + ",".join(text(a) for a in args) + ")"
        value = "REFUSED" if ref is None else float.hex(ref)
        refusal = "nullptr" if ref is not None else '"%s"' % words
        rows.append('    {"%s", "%s", %s, %s},' % (unit, expression, value, refusal))
    with open(os.path.join(here, "functionReferences.h"), "w") as out:
        out.write("// Written by function_references.py (mpmath, 80 digits): the grammar's\n")
        out.write("// functions at doubles over their whole domain, each exact value rounded\n")
        out.write("// to the nearest double. Do not edit; change the script and run it.\n")
        out.write("#pragma once\n\n#include <limits>\n\n")
        out.write("namespace functionReferences {\n\n")
        out.write("// A case the function must refuse (outside its domain, or beyond the\n")
        out.write("// largest double), with the words its refusal begins with.\n")
        out.write("constexpr double REFUSED = std::numeric_limits<double>::quiet_NaN();\n\n")
        out.write("struct Case {\n    const char* unit;\n    const char* expression;\n")
        out.write("    double reference;\n    const char* refusal;\n};\n\n")
        out.write("const Case CASES[] = {\n")
        out.write("\n".join(rows))
        out.write("\n};\n\n}  // namespace functionReferences\n")
    print(len(rows), "cases")


if __name__ == "__main__":
    main()
