// Cosine and sine of an angle in degrees, in double precision, without a C
// runtime. Angles are reduced in degrees, so multiples of 90 are exact.
#pragma once

struct CosSin {
  double cos;
  double sin;
};

CosSin CosSinDegrees(double degrees);
