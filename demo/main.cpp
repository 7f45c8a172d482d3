// Zorvik: the program entry. Initialises the application object, sets the title, creates
// the data module (whose creation runs the whole show) and ends.
#include "demo/DataModule1.h"
#include "platform/app/Application.h"
#include "xm/mixer/MivoXM.h"

#include <cstdio>

const zorvik::TResourceTable& ProgramResources();

int main()
{
    using namespace zorvik;
    TApplication application;
    application.SetTitle("-=Zorvik=-");

    demo::TDataModule1 DataModule1(ProgramResources());
    TFullScreenViewer viewer(application.Title(), DataModule1.ViewerWidth, DataModule1.ViewerHeight);
    TAsyncTimer timer(std::chrono::milliseconds(3000));
    TCadencer cadencer;
    cadencer.OnProgress = [&](double dt, double t) { DataModule1.GLCadencer1Progress(dt, t); };
    application.Viewer = &viewer;
    application.Timer = &timer;
    application.Cadencer = &cadencer;
    application.OnTimer = [&] { DataModule1.AsyncTimer1Timer(); };
    application.OnMouseDown = [&] { DataModule1.GLFullScreenViewer1MouseDown(); };
    application.OnMouseUp = [&] { DataModule1.GLFullScreenViewer1MouseUp(); };
    application.OnClick = [&] { DataModule1.GLFullScreenViewer1Click(); };
    application.OnFrameDrawn = [&] { viewer.Render(DataModule1.GLScene1, *DataModule1.GLCamera1, DataModule1.BackgroundColor); };

    const bool shown = DataModule1.DataModuleCreate(application, viewer, timer);
    demo::MusicEngine.reset(); // when activation failed, the music played until the error box closed
    if (!shown) {
        std::fprintf(stderr, "zorvik: the full-screen view could not be activated: %s\n", viewer.Failure().c_str());
        return 1;
    }
    return 0;
}
