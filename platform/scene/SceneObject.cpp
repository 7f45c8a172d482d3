/*
 * Keeps each object's frame (left, up and direction axes, per-axis scale and position) in its
 * parent's space, and converts points and vectors between local, parent and world spaces by
 * walking the parent chain. The angle setters rotate the frame by the change from the stored
 * angle, so the angles act as absolute values applied to the current frame. TScene builds on these
 * conversions to place, aim and orbit objects and to cast rays. Each visible shape is tested in
 * its own local frame by a solver for its class, and the nearest hit by world distance wins.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik {
namespace {

// fmod keeps the sign of its input, so both ends are folded into (-180, 180]. Example: 370 gives
// 10, -190 gives 170, and 540 stays 180.
double Reduced(double Degrees)
{
    double d = std::fmod(Degrees, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

} // namespace

// Cross(Cross(D, U), D) is the part of the old up perpendicular to the new direction, so the frame
// stays orthogonal.
void TSceneObject::SetDirection(TVector3 Direction)
{
    FDirection = Normalised(Direction);
    FUp = Normalised(Cross(Cross(FDirection, FUp), FDirection));
}

// The mirror of SetDirection: the direction keeps only its part perpendicular to the new up.
void TSceneObject::SetUp(TVector3 Up)
{
    FUp = Normalised(Up);
    FDirection = Normalised(Cross(FUp, Cross(FDirection, FUp)));
}

void TSceneObject::SetTurnAngle(double Degrees)
{
    // Rotates by the difference from the stored angle. Example: stored 170 and new 190 turn by 20
    // degrees, and the stored value becomes -170.
    const double delta = (Degrees - FTurn) * kDegrees;
    const TVector3 axis = Normalised(FUp);
    FDirection = Rotated(FDirection, axis, delta);
    FTurn = Reduced(Degrees);
}

void TSceneObject::SetPitchAngle(double Degrees)
{
    const double delta = (Degrees - FPitch) * kDegrees;
    // The pitch axis is perpendicular to both direction and up, so both rotate together and stay
    // orthogonal.
    const TVector3 axis = Normalised(Cross(FDirection, FUp));
    FDirection = Rotated(FDirection, axis, delta);
    FUp = Rotated(FUp, axis, delta);
    FPitch = Reduced(Degrees);
}

void TSceneObject::SetRollAngle(double Degrees)
{
    const double delta = (Degrees - FRoll) * kDegrees;
    // Rolling about the direction leaves the direction unchanged; only up moves.
    const TVector3 axis = Normalised(FDirection);
    FUp = Rotated(FUp, axis, delta);
    FRoll = Reduced(Degrees);
}

TVector3 TSceneObject::LocalToParent(TVector3 p) const
{
    // Local X runs along Left(), Y along up and Z along the direction, each scaled by its own axis
    // factor, then offset by Position in the parent's space.
    return Position + Left() * (p.X * Scale.X) + FUp * (p.Y * Scale.Y) + FDirection * (p.Z * Scale.Z);
}

TVector3 TSceneObject::LocalToWorld(TVector3 p) const
{
    const TVector3 q = LocalToParent(p);
    return FParent ? FParent->LocalToWorld(q) : q;
}

// Like LocalToWorld but without Position, so only the axes and scale apply at each level.
TVector3 TSceneObject::VectorToWorld(TVector3 v) const
{
    const TVector3 q = Left() * (v.X * Scale.X) + FUp * (v.Y * Scale.Y) + FDirection * (v.Z * Scale.Z);
    return FParent ? FParent->VectorToWorld(q) : q;
}

TVector3 TSceneObject::WorldVectorToLocal(TVector3 v) const
{
    // Undoes the ancestors first, from the root down, because the frame below is expressed in the
    // parent's space.
    const TVector3 q = FParent ? FParent->WorldVectorToLocal(v) : v;
    // Solve q = L*x*sx + U*y*sy + D*z*sz for a frame that need not be orthonormal.
    const TVector3 a = Left() * Scale.X, b = FUp * Scale.Y, c = FDirection * Scale.Z;
    const double det = Dot(a, Cross(b, c));
    // A zero scale or coplanar axes leave no inverse; the zero vector is returned instead.
    if (std::fabs(det) < 1e-300)
        return {};
    return {Dot(q, Cross(b, c)) / det, Dot(a, Cross(q, c)) / det, Dot(a, Cross(b, q)) / det};
}

TVector3 TSceneObject::WorldToLocal(TVector3 p) const
{
    const TVector3 inParent = FParent ? FParent->WorldToLocal(p) : p;
    // Position is in the parent's space, so it is removed only after converting into that space.
    const TVector3 q = inParent - Position;
    const TVector3 a = Left() * Scale.X, b = FUp * Scale.Y, c = FDirection * Scale.Z;
    const double det = Dot(a, Cross(b, c));
    if (std::fabs(det) < 1e-300)
        return {};
    return {Dot(q, Cross(b, c)) / det, Dot(a, Cross(q, c)) / det, Dot(a, Cross(b, q)) / det};
}

void TScene::SetWorldPosition(TSceneObject& o, TVector3 p)
{
    // Position is held in the parent's space, so a world point is first converted into it.
    o.Position = o.Parent() ? o.Parent()->WorldToLocal(p) : p;
}

void TScene::FaceTowards(TSceneObject& o, const TSceneObject& Target, TVector3 Hint)
{
    const TVector3 d = Normalised(WorldPosition(Target) - WorldPosition(o));
    // The side axis is perpendicular to both the aim and Hint; u = Cross(r, d) is then an up
    // perpendicular to the aim on Hint's side.
    TVector3 r = Cross(d, Hint);
    if (Length(r) < 1e-9) // straight above or below: keep a side that is perpendicular
        r = Cross(d, WorldUp(o));
    // Second fallback, for when the aim is also parallel to the object's current world up.
    if (Length(r) < 1e-9)
        r = Cross(d, TVector3{1, 0, 0});
    r = Normalised(r);
    const TVector3 u = Cross(r, d);
    // The world-space axes are converted into the parent's space, where the object's frame is
    // held.
    if (o.Parent())
        o.SetFrame(Normalised(o.Parent()->WorldVectorToLocal(d)), Normalised(o.Parent()->WorldVectorToLocal(u)));
    else
        o.SetFrame(d, u);
}

void TScene::OrbitAround(TSceneObject& o, const TSceneObject& Target, double PitchDeltaDegrees)
{
    const TVector3 centre = WorldPosition(Target);
    const TVector3 v = WorldPosition(o) - centre;
    const double length = Length(v);
    const TVector3 n = Normalised(v);
    const TVector3 u = WorldUp(o);
    // Polar angle of the object around the target, measured from its world up.
    const double angle = std::acos(std::clamp(Dot(u, n), -1.0, 1.0));
    // Clamped about 1.4 degrees short of each pole, so the offset never lines up with up. Example:
    // up (0,1,0), offset (10,0,0) and a 10-degree delta give 100 degrees, so the new offset is
    // about (9.85, -1.74, 0).
    const double next = std::clamp(angle + PitchDeltaDegrees * kDegrees, 0.025, 3.14159265358979323846 - 0.025);
    TVector3 offset;
    // Already on the axis, there is no side direction in the plane, so up is swung about world X
    // instead.
    if (Length(Cross(u, n)) < 0.001) {
        offset = Rotated(u, TVector3{1, 0, 0}, next) * length;
    } else {
        const TVector3 side = Normalised(n - u * Dot(u, n)); // in the plane of u and n, on n's side
        offset = (u * std::cos(next) + side * std::sin(next)) * length;
    }
    // The length is kept, so only the angle about the target changes.
    SetWorldPosition(o, centre + offset);
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Where a ray (in the object's frame) enters a convex solid bounded by planes n.x <= d;
// nothing when it misses or starts inside.
std::optional<double> EnterConvex(TVector3 s, TVector3 r, const std::vector<std::pair<TVector3, double>>& Planes)
{
    // Slab method: enter is the latest crossing into a plane the ray faces, leave the earliest
    // crossing out of one.
    double enter = -kInfinity, leave = kInfinity;
    for (const auto& [n, d] : Planes) {
        const double denominator = Dot(n, r);
        const double distance = d - Dot(n, s);
        // A ray parallel to a plane misses if it starts outside that plane, and is unaffected by
        // it otherwise.
        if (std::fabs(denominator) < 1e-15) {
            if (distance < 0)
                return std::nullopt;
            continue;
        }
        const double t = distance / denominator;
        if (denominator < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    // enter <= 0 means the start is inside or the solid is behind; -infinity means no plane faced
    // the ray.
    if (enter > leave || enter <= 0 || enter == -kInfinity)
        return std::nullopt;
    return enter;
}

std::optional<double> EnterSphere(TVector3 s, TVector3 r, double radius)
{
    const double a = Dot(r, r), b = 2 * Dot(s, r), c = Dot(s, s) - radius * radius;
    const double disc = b * b - 4 * a * c;
    // c <= 0 puts the start inside or on the surface, which counts as no hit. The nearer root is
    // the entry point.
    if (a <= 0 || disc < 0 || c <= 0)
        return std::nullopt;
    const double t = (-b - std::sqrt(disc)) / (2 * a);
    return t > 0 ? std::optional(t) : std::nullopt;
}

std::optional<double> EnterCylinder(TVector3 s, TVector3 r, const TCylinder& c)
{
    // The cylinder stands along local Y, with its base at 0 or centred on 0 depending on the
    // alignment.
    double y0 = c.Alignment == TCylinderAlignment::Bottom ? 0 : -c.Height / 2;
    double y1 = y0 + c.Height;
    if (y1 < y0)
        std::swap(y0, y1);
    // Tested as a straight cylinder of the larger radius, so a tapered one is hit at its wider
    // outline.
    const double radius = std::max(c.BottomRadius, c.TopRadius);
    const bool inside = s.X * s.X + s.Z * s.Z < radius * radius && s.Y > y0 && s.Y < y1;
    if (inside)
        return std::nullopt;
    std::optional<double> best;
    auto consider = [&](double t) {
        if (t > 0 && (!best || t < *best))
            best = t;
    };
    // Side wall: solves x² + z² = radius² along the ray, keeping roots within the height span.
    const double a = r.X * r.X + r.Z * r.Z, b = 2 * (s.X * r.X + s.Z * r.Z), k = s.X * s.X + s.Z * s.Z - radius * radius;
    if (a > 0) {
        const double disc = b * b - 4 * a * k;
        if (disc >= 0)
            for (double t : {(-b - std::sqrt(disc)) / (2 * a), (-b + std::sqrt(disc)) / (2 * a)}) {
                const double y = s.Y + t * r.Y;
                if (y >= y0 && y <= y1)
                    consider(t);
            }
    }
    // End caps: points where the ray crosses each cap's plane inside the radius.
    if (std::fabs(r.Y) > 0)
        for (double y : {y0, y1}) {
            const double t = (y - s.Y) / r.Y;
            const double x = s.X + t * r.X, z = s.Z + t * r.Z;
            if (x * x + z * z <= radius * radius)
                consider(t);
        }
    return best;
}

std::optional<double> Enter(const TSceneObject& o, TVector3 s, TVector3 r)
{
    // The static casts rely on Class() naming the object's real type.
    switch (o.Class()) {
    case TSceneClass::Cube: {
        const auto& c = static_cast<const TCube&>(o);
        const double w = c.CubeWidth / 2, h = c.CubeHeight / 2, d = c.CubeDepth / 2;
        return EnterConvex(s, r, {{{1, 0, 0}, w}, {{-1, 0, 0}, w}, {{0, 1, 0}, h}, {{0, -1, 0}, h}, {{0, 0, 1}, d}, {{0, 0, -1}, d}});
    }
    case TSceneClass::Sphere: return EnterSphere(s, r, static_cast<const TSphere&>(o).Radius);
    case TSceneClass::Cylinder: return EnterCylinder(s, r, static_cast<const TCylinder&>(o));
    case TSceneClass::Frustum: {
        const auto& f = static_cast<const TFrustum&>(o);
        // Sides lean in from the base half-extents at y = 0 to nothing at the apex.
        const double hw = f.BaseWidth / 2, hd = f.BaseDepth / 2, a = f.ApexHeight;
        // Base plane y = 0 and top plane y = Height, plus four sides leaning to the apex. Example:
        // hw = 1 and a = 2 give normal (2,1,0)/√5 with the bound 2/√5, that is 2x + y = 2: x = 1
        // at the base, 0 at the apex.
        return EnterConvex(s, r, {{{0, -1, 0}, 0}, {{0, 1, 0}, f.Height},
                                  {Normalised({a, hw, 0}), Dot(Normalised({a, hw, 0}), {hw, 0, 0})},
                                  {Normalised({-a, hw, 0}), Dot(Normalised({-a, hw, 0}), {-hw, 0, 0})},
                                  {Normalised({0, hd, a}), Dot(Normalised({0, hd, a}), {0, 0, hd})},
                                  {Normalised({0, hd, -a}), Dot(Normalised({0, hd, -a}), {0, 0, -hd})}});
    }
    default: return std::nullopt;
    }
}

void CastInto(TSceneObject& o, TVector3 Start, TVector3 Direction, std::optional<TScene::THit>& Best, double& BestDistance)
{
    // Skipping here also skips every descendant, whatever their own Visible flag.
    if (!o.Visible)
        return;
    const TVector3 s = o.WorldToLocal(Start);
    const TVector3 r = o.WorldVectorToLocal(Direction);
    // The hit is found in local coordinates, but compared by world distance, so each object's
    // scale and the length of Direction cannot bias the choice.
    if (const auto t = Enter(o, s, r)) {
        const TVector3 hit = o.LocalToWorld(s + r * *t);
        const double distance = Length(hit - Start);
        // The strict test keeps the earlier object on equal distances, so a parent wins a tie with
        // its children.
        if (distance < BestDistance) {
            BestDistance = distance;
            Best = TScene::THit{&o, hit};
        }
    }
    for (const auto& child : o.Children())
        CastInto(*child, Start, Direction, Best, BestDistance);
}

} // namespace

std::optional<TScene::THit> TScene::CastRay(TVector3 Start, TVector3 Direction)
{
    // Only Root's descendants are tested, never Root itself.
    std::optional<THit> best;
    double bestDistance = kInfinity;
    for (const auto& child : Root.Children())
        CastInto(*child, Start, Direction, best, bestDistance);
    return best;
}

} // namespace zorvik
