#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zorvik;

namespace {

void ExpectNear(TVector3 a, TVector3 b, double eps = 1e-9)
{
    EXPECT_NEAR(a.X, b.X, eps);
    EXPECT_NEAR(a.Y, b.Y, eps);
    EXPECT_NEAR(a.Z, b.Z, eps);
}

} // namespace

TEST(SceneMath, AngleConventions)
{
    TDummyCube o; // Direction (0, 0, 1), Up (0, 1, 0), +X = Up x Direction = (1, 0, 0)
    o.SetTurnAngle(90);
    ExpectNear(o.Direction(), {1, 0, 0}); // toward +X, the object's left
    ExpectNear(o.Up(), {0, 1, 0});

    TDummyCube p;
    p.SetPitchAngle(90);
    ExpectNear(p.Up(), {0, 0, -1}); // the top leans backward, toward -Direction
    ExpectNear(p.Direction(), {0, 1, 0});

    TDummyCube r;
    r.SetRollAngle(90);
    ExpectNear(r.Up(), {-1, 0, 0}); // toward -X
    ExpectNear(r.Direction(), {0, 0, 1});

    // Remembered values: only the difference turns, and the value is reduced to -180..180.
    TDummyCube car;
    car.SetFrame({0, 1, 0}, {0, 0, 1});
    car.RememberAngles(180, 0, 0);
    car.SetTurnAngle(184);
    EXPECT_NEAR(car.TurnAngle(), -176, 1e-9);
    ExpectNear(car.Direction(), {-std::sin(4 * kDegrees), std::cos(4 * kDegrees), 0});
}

TEST(SceneMath, AssigningUpOrDirectionKeepsThePairOrthonormal)
{
    TDummyCube cell; // what the city does: z := 1, x := 0, y := 0 on Up
    for (int axis = 0; axis < 3; ++axis) {
        TVector3 up = cell.Up();
        (axis == 0 ? up.Z : axis == 1 ? up.X : up.Y) = axis == 0 ? 1 : 0;
        cell.SetUp(up);
    }
    ExpectNear(cell.Up(), {0, 0, 1});
    ExpectNear(cell.Direction(), {0, -1, 0});
    TDummyCube d;
    d.SetDirection({0, 3, 4});
    ExpectNear(d.Direction(), {0, 0.6, 0.8});
    EXPECT_NEAR(Dot(d.Direction(), d.Up()), 0, 1e-12);
    EXPECT_NEAR(Length(d.Up()), 1, 1e-12);
}

TEST(SceneMath, FramesAndWorldPositions)
{
    TScene scene;
    TDummyCube& car = scene.Root.AddChild<TDummyCube>();
    car.Position = {10, 20, 0.5};
    car.SetFrame({0, 1, 0}, {0, 0, 1}); // forward +Y, up +Z, left = Up x Direction = (-1, 0, 0)
    TDummyCube& bumper = car.AddChild<TDummyCube>();
    bumper.Position = {0, 0, 2};
    ExpectNear(TScene::WorldPosition(bumper), {10, 22, 0.5});
    ExpectNear(bumper.LocalToWorld({1.5, 0, 0}), {8.5, 22, 0.5}); // the left ray starts to the car's left
    ExpectNear(TScene::WorldDirection(bumper), {0, 1, 0});
    TScene::SetWorldPosition(bumper, {0, 0, 0});
    ExpectNear(TScene::WorldPosition(bumper), {0, 0, 0});
    TScene::MoveForward(car, 3);
    ExpectNear(car.Position, {10, 23, 0.5});
}

TEST(SceneMath, FaceTowardsAndOrbitAround)
{
    TScene scene;
    TDummyCube& car = scene.Root.AddChild<TDummyCube>();
    TDummyCube& rig = scene.Root.AddChild<TDummyCube>();
    rig.Position = {0, 400, 0};
    TScene::FaceTowards(rig, car, {0, 0, 1});
    ExpectNear(rig.Direction(), {0, -1, 0});
    ExpectNear(rig.Up(), {0, 0, 1});
    // Up is perpendicular to the offset: -2.5 degrees swings the rig 2.5 degrees toward up.
    TScene::OrbitAround(rig, car, -2.5);
    EXPECT_NEAR(Length(rig.Position), 400, 1e-9);
    EXPECT_NEAR(std::atan2(rig.Position.Z, rig.Position.Y) / kDegrees, 2.5, 1e-9);
    // The clamp keeps 0.025 radians from up.
    TScene::OrbitAround(rig, car, -200);
    EXPECT_NEAR(std::acos(Dot(Normalised(rig.Position), TScene::WorldUp(rig))), 0.025, 1e-9);
    // Up parallel to the offset: the turn is about the world X axis.
    TDummyCube& above = scene.Root.AddChild<TDummyCube>();
    above.Position = {0, 0, 10};
    above.SetFrame({0, 1, 0}, {0, 0, 1});
    TScene::OrbitAround(above, car, 90);
    EXPECT_NEAR(Length(above.Position), 10, 1e-9);
    EXPECT_NEAR(above.Position.X, 0, 1e-9);
    // Straight above the target, FaceTowards keeps a finite frame.
    TScene::FaceTowards(above, car, {0, 0, 1});
    EXPECT_TRUE(std::isfinite(above.Up().X) && std::isfinite(above.Direction().Z));
}

TEST(SceneMath, CastRayHitRules)
{
    TScene scene;
    TDummyCube& holder = scene.Root.AddChild<TDummyCube>();
    TCube& near = holder.AddChild<TCube>();
    near.Position = {0, 10, 0};
    near.CubeWidth = near.CubeHeight = near.CubeDepth = 2;
    TCube& twin = holder.AddChild<TCube>(); // the same box again, later in tree order
    twin.Position = near.Position;
    twin.CubeWidth = twin.CubeHeight = twin.CubeDepth = 2;
    TSphere& ball = scene.Root.AddChild<TSphere>();
    ball.Position = {0, 5, 0};
    ball.Radius = 0.5;

    auto hit = scene.CastRay({0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Object, &ball);
    ball.Visible = false;
    hit = scene.CastRay({0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Object, &near); // equal distances: the earlier in tree order
    EXPECT_NEAR(hit->Point.Y, 9, 1e-9);
    // A ray that starts inside a box does not meet it.
    EXPECT_FALSE(scene.CastRay({0, 10, 0}, {0, 1, 0}));
    // Behind the start nothing is met; an invisible parent hides its children.
    EXPECT_FALSE(scene.CastRay({0, 20, 0}, {0, 1, 0}));
    holder.Visible = false;
    EXPECT_FALSE(scene.CastRay({0, 0, 0}, {0, 1, 0}));
    // Dummy cubes are never met.
    holder.Visible = true;
    hit = scene.CastRay({5, 10, 0}, {-1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->Point.X, 1, 1e-9);
}
