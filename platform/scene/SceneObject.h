// The scene graph: objects with a frame (Position, Direction, Up, Scale), remembered turn,
// pitch and roll angles, visibility and children drawn in tree order. No GL here.
//
// An object's frame is its parent's moved to Position and turned so that its axes are
// (Up x Direction, Up, Direction), each scaled by Scale: +Z forward, +Y up, +X to the left.
#pragma once

#include "platform/scene/Material.h"
#include "platform/scene/Vector.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {

class TBitmapFont;

enum class TSceneClass { DummyCube, Cube, Sphere, Cylinder, Frustum, Light, Camera, Mirror, HUDText };

class TSceneObject {
public:
    explicit TSceneObject(TSceneClass Class, std::string Name = {}) : FClass(Class), FName(std::move(Name)) {}
    TSceneObject(const TSceneObject&) = delete;
    TSceneObject& operator=(const TSceneObject&) = delete;
    virtual ~TSceneObject() = default;

    TSceneClass Class() const { return FClass; }
    const std::string& Name() const { return FName; }
    TSceneObject* Parent() const { return FParent; }
    const std::vector<std::unique_ptr<TSceneObject>>& Children() const { return FChildren; }

    // Creates an object as the last child.
    template <typename T, typename... A>
    T& AddChild(A&&... Args)
    {
        auto child = std::make_unique<T>(std::forward<A>(Args)...);
        child->FParent = this;
        T& ref = *child;
        FChildren.push_back(std::move(child));
        return ref;
    }

    // Frame. Assigning Direction or Up keeps the pair orthonormal (the assigned vector is
    // normalised, the other rebuilt perpendicular to it); SetFrame stores both as given.
    TVector3 Position;
    TVector3 Scale{1, 1, 1};
    bool Visible = true;
    const TVector3& Direction() const { return FDirection; }
    const TVector3& Up() const { return FUp; }
    void SetDirection(TVector3 Direction);
    void SetUp(TVector3 Up);
    void SetFrame(TVector3 Direction, TVector3 Up)
    {
        FDirection = Direction;
        FUp = Up;
    }
    TVector3 Left() const { return Cross(FUp, FDirection); } // local +X

    // Remembered angles, degrees. Assigning turns Direction and Up by new - old; Remember
    // only stores a value, as loading does.
    double TurnAngle() const { return FTurn; }
    double PitchAngle() const { return FPitch; }
    double RollAngle() const { return FRoll; }
    void SetTurnAngle(double Degrees);
    void SetPitchAngle(double Degrees);
    void SetRollAngle(double Degrees);
    void RememberAngles(double Turn, double Pitch, double Roll)
    {
        FTurn = Turn;
        FPitch = Pitch;
        FRoll = Roll;
    }

    // A point of this object's frame in its parent's frame, and in the world's.
    TVector3 LocalToParent(TVector3 p) const;
    TVector3 LocalToWorld(TVector3 p) const;
    // A direction of this object's frame in the world's (not normalised).
    TVector3 VectorToWorld(TVector3 v) const;
    TVector3 WorldToLocal(TVector3 p) const;
    TVector3 WorldVectorToLocal(TVector3 v) const;

    TMaterialLink Material;

private:
    TSceneClass FClass;
    std::string FName;
    TSceneObject* FParent = nullptr;
    std::vector<std::unique_ptr<TSceneObject>> FChildren;
    TVector3 FDirection{0, 0, 1};
    TVector3 FUp{0, 1, 0};
    double FTurn = 0, FPitch = 0, FRoll = 0;
};

struct TDummyCube : TSceneObject {
    explicit TDummyCube(std::string Name = {}) : TSceneObject(TSceneClass::DummyCube, std::move(Name)) {}
};

// A box centred on its origin.
struct TCube : TSceneObject {
    explicit TCube(std::string Name = {}) : TSceneObject(TSceneClass::Cube, std::move(Name)) {}
    double CubeWidth = 1, CubeHeight = 1, CubeDepth = 1; // along local X, Y, Z
};

struct TSphere : TSceneObject {
    explicit TSphere(std::string Name = {}) : TSceneObject(TSceneClass::Sphere, std::move(Name)) {}
    double Radius = 0.5;
};

enum class TCylinderAlignment { Center, Bottom };

// A cylinder along local +Y: centred on its origin, or standing on it (Bottom), reaching
// Height (a negative Height reaches the other way).
struct TCylinder : TSceneObject {
    explicit TCylinder(std::string Name = {}) : TSceneObject(TSceneClass::Cylinder, std::move(Name)) {}
    double BottomRadius = 0.5, TopRadius = 0.5, Height = 1;
    TCylinderAlignment Alignment = TCylinderAlignment::Center;
};

// The frustum of a square pyramid: base BaseWidth x BaseDepth at the origin, cut Height
// up a pyramid of ApexHeight.
struct TFrustum : TSceneObject {
    explicit TFrustum(std::string Name = {}) : TSceneObject(TSceneClass::Frustum, std::move(Name)) {}
    double ApexHeight = 1, BaseDepth = 1, BaseWidth = 1, Height = 0.5;
};

struct TLightSource : TSceneObject {
    explicit TLightSource(std::string Name = {}) : TSceneObject(TSceneClass::Light, std::move(Name)) {}
    TColor Ambient{0, 0, 0, 1}, Diffuse{1, 1, 1, 1}, Specular{0, 0, 0, 1};
    double ConstAttenuation = 1;
};

struct TCamera : TSceneObject {
    explicit TCamera(std::string Name = {}) : TSceneObject(TSceneClass::Camera, std::move(Name)) {}
    double DepthOfView = 500, FocalLength = 25, NearPlaneBias = 0.1;
};

// A floor rectangle in the local XY plane facing +Z that reflects MirrorObject's subtree.
struct TMirror : TSceneObject {
    explicit TMirror(std::string Name = {}) : TSceneObject(TSceneClass::Mirror, std::move(Name)) {}
    double Width = 1, Height = 1;
    TSceneObject* MirrorObject = nullptr; // not owned
};

enum class THAlignment { Left, Center, Right };
enum class TVLayout { Top, Center, Bottom };

// Text in pixel coordinates of the viewport (x right, y down), drawn over the scene.
struct THUDText : TSceneObject {
    explicit THUDText(std::string Name = {}) : TSceneObject(TSceneClass::HUDText, std::move(Name)) {}
    std::string Text;
    const TBitmapFont* BitmapFont = nullptr; // not owned
    double Rotation = 0;                     // degrees, counter-clockwise on the screen
    THAlignment Alignment = THAlignment::Left;
    TVLayout Layout = TVLayout::Top;
};

// The scene root and the operations of the show.
class TScene {
public:
    TDummyCube Root{"root"};

    static TVector3 WorldPosition(const TSceneObject& o) { return o.LocalToWorld({}); }
    static TVector3 WorldDirection(const TSceneObject& o) { return Normalised(o.VectorToWorld({0, 0, 1})); }
    static TVector3 WorldUp(const TSceneObject& o) { return Normalised(o.VectorToWorld({0, 1, 0})); }
    static void SetWorldPosition(TSceneObject& o, TVector3 p);
    static double WorldDistance(const TSceneObject& a, const TSceneObject& b)
    {
        return Length(WorldPosition(a) - WorldPosition(b));
    }
    static void MoveForward(TSceneObject& o, double d) { o.Position = o.Position + o.Direction() * d; }
    static void FaceTowards(TSceneObject& o, const TSceneObject& Target, TVector3 Hint);
    static void OrbitAround(TSceneObject& o, const TSceneObject& Target, double PitchDeltaDegrees);

    struct THit {
        TSceneObject* Object;
        TVector3 Point;
    };
    // The solid, visible object the ray meets first in front of Start (ties: tree order).
    std::optional<THit> CastRay(TVector3 Start, TVector3 Direction);
};

} // namespace zorvik
