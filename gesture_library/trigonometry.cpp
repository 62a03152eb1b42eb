#include "trigonometry.h"

#include "rounding.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Taylor series on |x| <= pi/4, where the first omitted term is below 1e-19:
// sin x = x - x * x2 * (1/3! - x2 * (1/5! - ...)), cos x = 1 - x2 * (1/2! - x2 * (1/4! - ...)).
constexpr double kSinTerms[] = {  // 1/3!, 1/5!, .. 1/17!
    1.0 / 6.0,          1.0 / 120.0,           1.0 / 5040.0,          1.0 / 362880.0,
    1.0 / 39916800.0,   1.0 / 6227020800.0,    1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCosTerms[] = {  // 1/2!, 1/4!, .. 1/18!
    1.0 / 2.0,          1.0 / 24.0,            1.0 / 720.0,           1.0 / 40320.0,
    1.0 / 3628800.0,    1.0 / 479001600.0,     1.0 / 87178291200.0,   1.0 / 20922789888000.0,
    1.0 / 6402373705728000.0};

// terms[0] - x2 * (terms[1] - x2 * (terms[2] - ...)), from the smallest term up.
template <int N>
double AlternatingSum(const double (&terms)[N], double x2) {
  double sum = terms[N - 1];
  for (int i = N - 2; i >= 0; --i) sum = terms[i] - x2 * sum;
  return sum;
}

double SinReduced(double x) {
  const double x2 = x * x;
  return x - x * x2 * AlternatingSum(kSinTerms, x2);
}

double CosReduced(double x) {
  const double x2 = x * x;
  return 1.0 - x2 * AlternatingSum(kCosTerms, x2);
}

}  // namespace

CosSin CosSinDegrees(double degrees) {
  // Whole turns first, so that the quarter count below stays small.
  const double turns = degrees / 360.0;
  if (turns >= 2147483647.0 || turns <= -2147483647.0 || turns != turns) return {1.0, 0.0};
  degrees -= 360.0 * static_cast<double>(gestures::RoundHalfAway(turns));
  const int quarter = static_cast<int>(gestures::RoundHalfAway(degrees / 90.0));  // -2 .. 2
  const double x = (degrees - 90.0 * quarter) * (kPi / 180.0);
  const double c = CosReduced(x), s = SinReduced(x);
  switch (quarter & 3) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
  }
}
