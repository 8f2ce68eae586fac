// One full compose of a 640 x 480 shape control in place on a form, through the control's own
// paint: a gradient back style with a picture, both bevels, a drop shadow and a caption in a 3-D
// font style (the target for one compose is under 2 ms).
//
//   build/bench/shapectl/control_compose_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/testcontainer/form.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/typeinfo.h"
#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"
#include "platform/ole/site.h"
#include "platform/win/paint.h"
#include "shapectl/ShapectlCtl.h"
#include "tests/support/picture.h"
#include "tests/support/test_support.h"

namespace {

using platform::com::ComPtr;
using platform::com::Variant;

// The control is 640 by 480 pixels. kPlace sets it 20 pixels in from the form's corner; with the
// form made 40 pixels larger each way, that leaves a 20-pixel margin on every side (right edge 660
// of 680).
constexpr int W = 640, H = 480;
constexpr RECT kPlace{20, 20, 20 + W, 20 + H};

// A 160 by 120 picture of one flat colour, with a 140 by 100 block from (10, 10) whose red follows
// x and green follows y, so a misplaced or stretched picture shows in the output.
ComPtr<IDispatch> Picture() {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int y = 10; y < 110; ++y) {
        for (int x = 10; x < 150; ++x) image.setPixel(x, y, qRgb(x, y, 200));
    }
    return PictureOfImage(image);
}

// Members are built in declaration order, so `store` can be set from `dir`'s path, and they are
// torn down in reverse after ~Scene has closed the host.
struct Scene {
    testing_support::TempDir dir;
    testing_support::ScopedEnv store{"KESTO_REGISTRY", dir / "registry.reg"};
    std::unique_ptr<testcontainer::Form> form;
    platform::ole::HostedControl host;
    CShapectlCtrl* control = nullptr;

    Scene() {
        ITypeLib* lib = nullptr;
        std::u16string path = platform::com::Utf16(SHAPECTL_PATH);
        // The type library is loaded and registered before the control is made; any failure ends
        // the process with a message.
        if (LoadTypeLib(path.c_str(), &lib) != S_OK) Fail("the type library does not load");
        RegisterTypeLib(lib, path.c_str(), nullptr);
        lib->Release();
        form = std::make_unique<testcontainer::Form>(W + 40, H + 40, RGB(0, 128, 128));
        // `control` keeps a raw pointer to the object so that the timed loop can call DrawControl
        // on it directly rather than through the host.
        control = new CShapectlCtrl();
        if (host.Attach(control->GetControllingUnknown(), "Shape1", true) != S_OK) {
            Fail("the control does not attach");
        }
        control->InternalRelease();
        // New state first, then run mode, so that the property puts below land on a freshly
        // initialised control.
        host.InitNew();
        host.Site().SetUserMode(true);
        struct {
            const char* name;
            Variant value;
        } props[] = {
            {"BackStyle", Variant::I2(3)},
            {"GStyle", Variant::I2(10)},
            {"GSteps", Variant::I2(64)},
            {"GColor1", Variant::I4(RGB(0, 0, 0))},
            {"GColor2", Variant::I4(RGB(0, 0, 255))},
            {"Picture", Variant::Dispatch(Picture().get())},
            {"PictureAlign", Variant::I2(7)},
            {"BOuterStyle", Variant::I2(2)},
            {"BOuterWidth", Variant::I2(4)},
            {"BInnerStyle", Variant::I2(1)},
            {"BInnerWidth", Variant::I2(3)},
            {"BorderWidth", Variant::I2(2)},
            {"ShadowStyle", Variant::I2(1)},
            {"ShadowDropX", Variant::I2(6)},
            {"ShadowDropY", Variant::I2(4)},
            {"Caption", Variant::String("Quix shape control")},
            {"FontSize", Variant::I2(24)},
            {"FontBold", Variant::Bool(true)},
            {"Font3D", Variant::I2(2)},
            {"Alignment", Variant::I2(7)},
        };
        // Each property is put by name, in the order listed; a property that is missing or refused
        // ends the process with its name.
        for (auto& p : props) {
            DISPID id = platform::com::DispIdOf(host.Dispatch(), p.name);
            if (!platform::com::PutProperty(host.Dispatch(), id, p.value).ok()) Fail(p.name);
        }
        // The control goes in place at kPlace and the form adopts its window. The event rounds let
        // the first paints happen before any timing starts.
        if (host.Activate(form->Handle(), kPlace) != S_OK) Fail("the control is not in place");
        form->AdoptWindow(host.Window());
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    ~Scene() { host.Close(); }
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "control_compose_bench: %s\n", what);
        std::exit(1);
    }
};

void BM_ControlCompose(benchmark::State& state) {
    // Built once on the first run and shared by all later runs, so setup and any exit on failure
    // happen outside the timed loop.
    static Scene scene;
    // In the control window's own client coordinates, not the form's (kPlace).
    const RECT bounds{0, 0, W, H};
    for (auto _ : state) {
        // Each iteration takes and releases the window's context, so that cost is timed along with
        // the control's paint.
        HDC dc = ::GetDC(scene.host.Window());
        scene.control->DrawControl(dc, nullptr, &bounds, 0, nullptr);
        ::ReleaseDC(scene.host.Window(), dc);
    }
    // CONTROL_COMPOSE_PICTURE=<file.png> keeps what the form shows after the runs, to look at.
    if (const char* file = std::getenv("CONTROL_COMPOSE_PICTURE")) scene.form->Picture().save(file);
}
// Results are reported in milliseconds.
BENCHMARK(BM_ControlCompose)->Unit(benchmark::kMillisecond);

}  // namespace
