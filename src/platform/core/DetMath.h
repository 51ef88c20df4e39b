#pragma once
// Maths functions that give the same bits on every build. The C library's sin, exp, pow and
// the like may round differently from one platform to the next (the browser build brings its
// own), and one ulp is enough for two runs of the same seed to part. These use only +, -, *,
// / and sqrt, which IEEE 754 rounds exactly everywhere, in double precision, so the float
// results are close to correctly rounded and identical across builds. Anything the game
// simulates calls these, never std::sin and friends.
namespace coil::det {

float Sin(float radians);
float Cos(float radians);
float Tan(float radians);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Log(float x);
float Pow(float base, float exponent);  // integral exponents of negative bases too

double Sin(double radians);
double Cos(double radians);
double Atan2(double y, double x);
double Exp(double x);
double Log(double x);

}  // namespace coil::det
