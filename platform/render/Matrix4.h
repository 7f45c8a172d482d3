// 4 x 4 matrices for the shader renderer, column-major as GL takes them, composed in double
// precision the way the fixed-function matrix stack composes them (each call multiplies on
// the right).
#pragma once

#include "platform/scene/Vector.h"

#include <array>
#include <cmath>

namespace zorvik {

struct TMatrix4 {
    std::array<double, 16> M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major

    double& At(int Row, int Column) { return M[static_cast<std::size_t>(Column * 4 + Row)]; }
    double At(int Row, int Column) const { return M[static_cast<std::size_t>(Column * 4 + Row)]; }

    friend TMatrix4 operator*(const TMatrix4& a, const TMatrix4& b)
    {
        TMatrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += a.At(i, k) * b.At(k, j);
                r.At(i, j) = s;
            }
        return r;
    }
    TVector3 TransformPoint(TVector3 p) const
    {
        return {At(0, 0) * p.X + At(0, 1) * p.Y + At(0, 2) * p.Z + At(0, 3),
                At(1, 0) * p.X + At(1, 1) * p.Y + At(1, 2) * p.Z + At(1, 3),
                At(2, 0) * p.X + At(2, 1) * p.Y + At(2, 2) * p.Z + At(2, 3)};
    }
    std::array<float, 16> Floats() const
    {
        std::array<float, 16> f{};
        for (std::size_t i = 0; i < 16; ++i)
            f[i] = static_cast<float>(M[i]);
        return f;
    }

    static TMatrix4 Translation(double x, double y, double z)
    {
        TMatrix4 r;
        r.At(0, 3) = x, r.At(1, 3) = y, r.At(2, 3) = z;
        return r;
    }
    static TMatrix4 Scaling(double x, double y, double z)
    {
        TMatrix4 r;
        r.At(0, 0) = x, r.At(1, 1) = y, r.At(2, 2) = z;
        return r;
    }
    static TMatrix4 RotationZ(double Degrees)
    {
        const double c = std::cos(Degrees * kDegrees), s = std::sin(Degrees * kDegrees);
        TMatrix4 r;
        r.At(0, 0) = c, r.At(0, 1) = -s, r.At(1, 0) = s, r.At(1, 1) = c;
        return r;
    }
    // glFrustum's and glOrtho's projections.
    static TMatrix4 Frustum(double l, double r, double b, double t, double n, double f)
    {
        TMatrix4 m;
        m.At(0, 0) = 2 * n / (r - l), m.At(0, 2) = (r + l) / (r - l);
        m.At(1, 1) = 2 * n / (t - b), m.At(1, 2) = (t + b) / (t - b);
        m.At(2, 2) = -(f + n) / (f - n), m.At(2, 3) = -2 * f * n / (f - n);
        m.At(3, 2) = -1, m.At(3, 3) = 0;
        return m;
    }
    static TMatrix4 Ortho(double l, double r, double b, double t, double n, double f)
    {
        TMatrix4 m;
        m.At(0, 0) = 2 / (r - l), m.At(0, 3) = -(r + l) / (r - l);
        m.At(1, 1) = 2 / (t - b), m.At(1, 3) = -(t + b) / (t - b);
        m.At(2, 2) = -2 / (f - n), m.At(2, 3) = -(f + n) / (f - n);
        return m;
    }
    // gluLookAt's view.
    static TMatrix4 LookAt(TVector3 Eye, TVector3 Centre, TVector3 Up)
    {
        const TVector3 f = Normalised(Centre - Eye), s = Normalised(Cross(f, Up)), u = Cross(s, f);
        TMatrix4 m;
        m.At(0, 0) = s.X, m.At(0, 1) = s.Y, m.At(0, 2) = s.Z;
        m.At(1, 0) = u.X, m.At(1, 1) = u.Y, m.At(1, 2) = u.Z;
        m.At(2, 0) = -f.X, m.At(2, 1) = -f.Y, m.At(2, 2) = -f.Z;
        return m * Translation(-Eye.X, -Eye.Y, -Eye.Z);
    }

    // The inverse of the upper 3 x 3 part, transposed: what turns normals (GL_NORMALIZE then
    // makes them unit length again). Column-major, as glUniformMatrix3fv takes it.
    std::array<float, 9> NormalMatrix() const
    {
        const double a = At(0, 0), b = At(0, 1), c = At(0, 2), d = At(1, 0), e = At(1, 1), f = At(1, 2), g = At(2, 0),
                     h = At(2, 1), i = At(2, 2);
        const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
        const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
        const double det = a * A + b * B + c * C;
        const double k = det != 0 ? 1 / det : 0;
        // inverse = adjugate / det, adjugate = cofactors transposed; its transpose is the
        // cofactor matrix itself: rows (A B C), (D E F), (G H I).
        return {float(A * k), float(D * k), float(G * k), float(B * k), float(E * k), float(H * k),
                float(C * k), float(F * k), float(I * k)};
    }

    // The inverse, for an affine matrix (the last row 0 0 0 1).
    TMatrix4 AffineInverse() const
    {
        const auto n = NormalMatrix(); // (inverse of the 3 x 3)^T, column-major
        TMatrix4 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.At(i, j) = n[static_cast<std::size_t>(i * 3 + j)]; // transposing back
        const TVector3 p{At(0, 3), At(1, 3), At(2, 3)};
        for (int i = 0; i < 3; ++i)
            r.At(i, 3) = -(r.At(i, 0) * p.X + r.At(i, 1) * p.Y + r.At(i, 2) * p.Z);
        return r;
    }
};

} // namespace zorvik
