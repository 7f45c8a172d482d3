// The frame handler, GLCadencer1Progress, once per 0.01 s step of the frame clock: the
// car's rays, steering and motion; the camera, texts, beat and light bars; the scroller.
#include "demo/DataModule1.h"

#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <cmath>

namespace zorvik::demo {

// The order matters. CastRays sets the distances SteerAndMove reads, and the camera chases the car
// where this step moved it. BeatAndBars sets FBeat after ChaseCamera has run, so the camera reacts
// to the beat one step later.
void TDataModule1::GLCadencer1Progress(double deltaTime, double newTime)
{
    CastRays();               // steps 1 to 5
    SteerAndMove(deltaTime);  // steps 6 to 11
    ChaseCamera(deltaTime, newTime); // steps 12 to 15
    BeatAndBars(deltaTime, newTime); // steps 16 to 19
    UpdateScroller();         // step 20
    // After the scroller has used it, FScrollCount goes up by 2, so the text offset in ChaseCamera
    // takes only even values.
    FScrollCount += 2;        // step 21
}

void TDataModule1::CastRays()
{
    // 35 is both the starting distance and the cap, so a miss reads as a clear road.
    FRayDistance = 35;
    FCenterDistance = FLeftDistance = FRightDistance = 35;
    // Blocks marked last step get their library back, so a red mark lasts only one step.
    for (TCube* block : FMarkedBlocks)
        block->Material.Library = &GLMaterialLibrary1; // it kept the name "Blocks"
    FMarkedBlocks.clear();
    GLSphere1->Visible = false;
    GLSphere2->Visible = false;
    GLSphere3->Visible = false;

    // The three rays start 1.5 apart along the bumper's local X, k = -1 at +1.5, and all point in
    // the bumper's world direction.
    for (int k = -1; k <= 1; ++k) {
        const TVector3 start = BumperDummy->LocalToWorld({-1.5 * k, 0, 0});
        const TVector3 direction = TScene::WorldDirection(*BumperDummy);
        const auto hit = GLScene1.CastRay(start, direction);
        // Only cube hits count, so rays striking any other object leave the distance as it stands.
        if (hit && hit->Object->Class() == TSceneClass::Cube) {
            FRayDistance = static_cast<float>(Length(hit->Point - start));
            if (FMarking) {
                auto* block = static_cast<TCube*>(hit->Object);
                FMarkedBlocks.push_back(block);
                // Clearing the library makes the block use its own red material until the next
                // step restores it.
                block->Material.Library = nullptr;
                block->Material.Own.FrontDiffuse = {1, 0, 0, 1};
                block->Material.Own.FrontEmission = {1, 0, 0, 1};
            }
            TSphere* marker = k == -1 ? GLSphere1 : k == 0 ? GLSphere2 : GLSphere3;
            TScene::SetWorldPosition(*marker, hit->Point);
        }
        if (FRayDistance > 35)
            FRayDistance = 35;
        (k == -1 ? FLeftDistance : k == 1 ? FRightDistance : FCenterDistance) = FRayDistance;
    }
    // The markers are placed on each hit but shown only while marking.
    if (FMarking) {
        GLSphere1->Visible = true;
        GLSphere2->Visible = true;
        GLSphere3->Visible = true;
    }
}

void TDataModule1::SteerAndMove(double dt)
{
    // The autopilot drives only when no escape is running. Speed grows 0.2 per step up to 100,
    // reached after 500 steps, which is 5 s of show time.
    if (FAutoSteer && !(FEscapeTimer > 0)) {
        if (FCarSpeed < 100)
            FCarSpeed = FCarSpeed + 0.2f;
        // It steers toward the side with more room: a shorter left distance gives -1. Equal sides
        // get a slight 0.01 so the car never runs dead straight.
        if (FLeftDistance < FRightDistance)
            FSteer = -1;
        else if (FLeftDistance > FRightDistance)
            FSteer = 1;
        else
            FSteer = 0.01f;
    }
    // When straight ahead is the longest of the three but closer than 5, an escape starts.
    if (FCenterDistance > FLeftDistance && FCenterDistance > FRightDistance && FCenterDistance < 5)
        FEscapeTimer = 1.0f;
    if (FEscapeTimer > 0) {
        // The timer drops 0.1 a step, so an escape lasts about ten steps with FSteer forced to 5.
        FEscapeTimer = FEscapeTimer - 0.1f;
        FSteer = 5.0f;
    }
    // At dt 0.01 the turn angle changes by 4 per step at FSteer 1, and by 20 while escaping.
    DummyCar->SetTurnAngle(DummyCar->TurnAngle() + FSteer * 400 * dt);
    TScene::MoveForward(*DummyCar, dt * FCarSpeed);

    TVector3& car = DummyCar->Position;
    TVector3& rig = GLCamera1d->Position;
    // The car wraps from one edge of the ±150 square to the other. The camera rig's coordinate is
    // set to the same value, so the camera jumps with the car instead of flying across the city.
    if (car.X > 150)
        car.X = rig.X = -150;
    if (car.X < -150)
        car.X = rig.X = 150;
    if (car.Y > 150)
        car.Y = rig.Y = -150;
    if (car.Y < -150)
        car.Y = rig.Y = 150;
}

void TDataModule1::ChaseCamera(double dt, double t)
{
    // Within 2 units the camera rig stays put, and only the roll and the texts change.
    if (TScene::WorldDistance(*GLCamera1d, *DummyCar) > 2) {
        TScene::FaceTowards(*GLCamera1d, *DummyCar, {0, 0, 1});
        if (FBeat) {
            // On a beat the rig covers 20 × dt of the distance, 20% per 0.01 s step. Otherwise it
            // covers 10% and orbits by -2.5 per step.
            TScene::MoveForward(*GLCamera1d, TScene::WorldDistance(*GLCamera1d, *DummyCar) * 20 * dt);
        } else {
            TScene::MoveForward(*GLCamera1d, TScene::WorldDistance(*GLCamera1d, *DummyCar) * 10 * dt);
            TScene::OrbitAround(*GLCamera1d, *DummyCar, -250 * dt);
        }
    }
    // The roll swings ±20 with a period of π seconds of show time.
    GLCamera1->SetRollAngle(std::sin(2 * t) * 20);
    GLHUDText1->Position.X = ViewerWidth / 2.0;
    GLHUDText1->Position.Y = ViewerHeight - ViewerHeight / 5.0;
    GLHUDText1->Scale.X = std::sin(4 * t) / 4 + 1.5;
    GLHUDText1->Scale.Y = std::cos(4 * t) / 2 + 1.5;
    GLHUDText3->Scale.Y = std::sin(9 * t) / 3 + std::cos(7 * t) / 3 + 1.5;
    // FScrollCount rises by 2 a step, so m cycles through 0, 2 … 30 every 16 steps. That moves the
    // text from 340 to about 318.6 in X.
    const int m = FScrollCount % 32;
    GLHUDText3->Position.X = 340 - m / 1.4;
    GLHUDText3->Position.Y = m / 1.4 + 320;
}

std::optional<TDataModule1::TChannelView> TDataModule1::EngineChannel(int Channel)
{
    // There is nothing to read without an engine or a module, or where the channel slot is empty.
    const mivoxm::TMivoXMModule* module = MusicEngine ? MusicEngine->FModule.get() : nullptr;
    const mivoxm::TMivoXMChannel* c = module ? module->FChannels[static_cast<std::size_t>(Channel)].get() : nullptr;
    if (!c)
        return std::nullopt;
    // These are read through Get, without the engine's lock.
    return TChannelView{c->FInstrumentNumber.Get(), c->FNote.Get(), c->FVolume.Get()};
}

void TDataModule1::BeatAndBars(double dt, double t)
{
    // A host that set HeardChannel takes precedence over the engine's live channels.
    auto channel = [&](int i) { return HeardChannel ? HeardChannel(i) : EngineChannel(i); };

    // Channel 3 playing instrument 11 is the beat. Each step it holds, the colours are re-rolled.
    if (const auto beat = channel(3); beat && beat->Instrument == 11) {
        // RandomBelow(255) answers 0..254, so these components stay below 1.0.
        const int g = RandomBelow(255), b = RandomBelow(255), a = RandomBelow(255);
        GLMaterialLibrary1[3].FrontDiffuse = {0.5f, g / 255.0f, b / 255.0f, a / 255.0f};
        TColor& line = GLOutlineShader1.LineColor;
        line.A = 0.4f;
        line.R = static_cast<float>(RandomBelow(255) / 255.0);
        line.G = static_cast<float>(RandomBelow(255) / 255.0);
        line.B = static_cast<float>(RandomBelow(255) / 255.0);
        // The colour is a value in 0..0xFFFFFE: red from the lowest byte, then green, then blue.
        const int colour = RandomBelow(0xFFFFFF); // red in the lowest byte
        BackgroundColor = {(colour & 0xFF) / 255.0f, (colour >> 8 & 0xFF) / 255.0f, (colour >> 16 & 0xFF) / 255.0f, 1};
        FBeat = true;
    } else {
        FBeat = false;
    }

    TCylinder* bars[4] = {channel1, channel2, channel3, channel4};
    // Only a channel with a non-zero note sets its bar, to Volume / 40, so volume 64 gives 1.6.
    for (int k = 0; k < 4; ++k)
        if (const auto ch = channel(k); ch && ch->Note != 0)
            bars[k]->Height = ch->Volume / 40.0;
    // Every bar sinks 4 × dt a step, 0.04. A 1.6 bar left alone stops after about 40 steps, once
    // it is no longer above zero.
    for (TCylinder* bar : bars)
        if (bar->Height > 0)
            bar->Height -= 4 * dt;
    // The bars tilt by 40 ± 30, each 0.4 radians out of phase with the one before.
    for (int k = 0; k < 4; ++k)
        bars[k]->SetPitchAngle(std::sin(4 * t + 0.4 * k) * 30 + 40);
}

} // namespace zorvik::demo
