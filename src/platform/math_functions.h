// The engine's own elementary functions on floats: sin, cos, tan, asin, acos, atan, atan2,
// exp, log2 and pow. The C library's versions differ between platforms in the last bits
// (the desktop's and the browser's libm disagree), and those bits grow into a different
// game; these use only +, −, ×, ÷ and sqrt in double precision, which every IEEE platform
// rounds the same way, so a run gives the same result everywhere. Results are the float
// nearest the double-precision value (within an ulp of the exact result).
#pragma once

namespace engine::Mathf {

float Sin(float radians);
float Cos(float radians);
float Tan(float radians);
// Angles in radians; NaN outside [-1, 1].
float Asin(float v);
float Acos(float v);
float Atan(float v);
// The angle of (x, y) in (-π, π], with the C library's rules for zeros and infinities.
float Atan2(float y, float x);
float Exp(float v);
float Log2(float v);
// x to the power y; a negative x needs a whole y (else NaN).
float Pow(float x, float y);

// The same in double precision, for callers that keep working in doubles.
double SinD(double radians);
double CosD(double radians);
double AtanD(double v);
double Atan2D(double y, double x);
double Exp2D(double v);
double Log2D(double v);

}  // namespace engine::Mathf
