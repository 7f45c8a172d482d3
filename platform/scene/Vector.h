// Three-component vectors of the scene graph (double precision).
#pragma once

#include <cmath>

namespace zorvik {

struct TVector3 {
    double X = 0, Y = 0, Z = 0;

    friend TVector3 operator+(TVector3 a, TVector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
    friend TVector3 operator-(TVector3 a, TVector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
    friend TVector3 operator-(TVector3 a) { return {-a.X, -a.Y, -a.Z}; }
    friend TVector3 operator*(TVector3 a, double s) { return {a.X * s, a.Y * s, a.Z * s}; }
    friend TVector3 operator*(double s, TVector3 a) { return a * s; }
    friend bool operator==(TVector3 a, TVector3 b) = default;
};

inline double Dot(TVector3 a, TVector3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
inline TVector3 Cross(TVector3 a, TVector3 b)
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Length(TVector3 a) { return std::sqrt(Dot(a, a)); }
// The unit vector along a, or a itself when it has no length.
inline TVector3 Normalised(TVector3 a)
{
    const double l = Length(a);
    return l > 0 ? a * (1.0 / l) : a;
}
// a turned by Angle radians about the unit axis k (right-handed).
inline TVector3 Rotated(TVector3 a, TVector3 k, double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    return a * c + Cross(k, a) * s + k * (Dot(k, a) * (1 - c));
}

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct TColor {
    float R = 0, G = 0, B = 0, A = 1;
    friend bool operator==(const TColor&, const TColor&) = default;
};

} // namespace zorvik
