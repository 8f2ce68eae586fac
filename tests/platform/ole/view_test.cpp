// The framework's view object and verbs of a control: Draw into a context or a metafile context,
// the colour set, the extent, the view sink and when it hears of a change; the verbs a container
// lists and what each does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/ole/site.h"
#include "tests/platform/ole/test_control.h"

using platform::com::ComPtr;

namespace {

// The test control, telling what its drawing overridables were asked for.
class ViewControl : public ole_test::TestControl {
public:
    // Records the context and bounds that the view passed in. The third rectangle is not used.
    void OnDraw(HDC hdc, const RECT& bounds, const RECT&) override {
        calls.push_back({"draw", hdc, bounds});
    }
    void OnDrawMetafile(HDC hdc, const RECT& bounds) override {
        calls.push_back({"metafile", hdc, bounds});
    }
    // Returning FALSE means the control has no colour set. Otherwise the palette is allocated with
    // CoTaskMemAlloc because the caller frees it with CoTaskMemFree. Entry i gets red value i, so
    // with 3 colours entry 2 has red 2.
    BOOL OnGetColorSet(DVTARGETDEVICE*, HDC, LOGPALETTE** set) override {
        if (colours == 0) return FALSE;
        *set = static_cast<LOGPALETTE*>(CoTaskMemAlloc(8 + 4 * colours));
        (*set)->palVersion = 0x300;
        (*set)->palNumEntries = colours;
        for (WORD i = 0; i < colours; ++i) (*set)->palPalEntry[i] = {BYTE(i), 0, 0, 0};
        return TRUE;
    }
    // Calls InvalidateControl, which is what makes the view notify the site or the advise sink.
    void Changed() { InvalidateControl(); }

    struct Call {
        std::string what;
        HDC dc;
        RECT bounds;
    };
    std::vector<Call> calls;
    WORD colours = 0;
};

// A view sink that counts what it hears.
class Sink final : public platform::com::Object<IAdviseSink> {
public:
    // Only IUnknown and IAdviseSink are answered; every other interface gets null.
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IAdviseSink) return static_cast<IAdviseSink*>(this);
        return nullptr;
    }
    void OnViewChange(DWORD aspect, LONG lindex) override { changes.push_back({aspect, lindex}); }
    void OnClose() override {}
    std::vector<std::pair<DWORD, LONG>> changes;
};

class View : public ::testing::Test {
protected:
    // The control's creation reference is released after Attach, as in the other tests, and the
    // IViewObject2 is queried only after InitNew has succeeded.
    void SetUp() override {
        control = new ViewControl();
        ASSERT_EQ(host.Attach(control->GetControllingUnknown(), "View1", true), S_OK);
        control->InternalRelease();
        ASSERT_EQ(host.InitNew(), S_OK);
        view = ComPtr<IUnknown>(host.Object()).Query<IViewObject2>(IID_IViewObject2);
        ASSERT_TRUE(view);
    }
    // Fills in only aspect, lindex, context and bounds; the target device, the draw-info contexts
    // and the continue value stay null or zero.
    HRESULT Draw(HDC dc, const RECTL& bounds, DWORD aspect = DVASPECT_CONTENT, LONG lindex = -1) {
        return view->Draw(aspect, lindex, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr,
                          0);
    }

    ViewControl* control = nullptr;
    platform::ole::HostedControl host;
    ComPtr<IViewObject2> view;
};

// RECT has no equality operator, so all four edges are compared here.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The view sends a drawing to OnDraw or to OnDrawMetafile according to the kind of context it is
// drawing into, and passes the bounds on unchanged.
TEST_F(View, DrawsIntoAContextThroughOnDrawAndIntoAMetafileThroughOnDrawMetafile) {
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_EQ(Draw(memory, RECTL{1, 2, 31, 22}), S_OK);
    const RECT frame{0, 0, 1000, 500};
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    ASSERT_EQ(Draw(meta, RECTL{0, 0, 38, 19}), S_OK);
    ASSERT_EQ(control->calls.size(), 2u);
    EXPECT_EQ(control->calls[0].what, "draw");
    EXPECT_EQ(control->calls[0].dc, memory);
    EXPECT_TRUE(Same(control->calls[0].bounds, RECT{1, 2, 31, 22}));
    EXPECT_EQ(control->calls[1].what, "metafile");
    EXPECT_EQ(control->calls[1].dc, meta);
    EXPECT_TRUE(Same(control->calls[1].bounds, RECT{0, 0, 38, 19}));
    // Only the content aspect, drawn whole, into a context over a rectangle.
    EXPECT_EQ(Draw(memory, RECTL{0, 0, 1, 1}, 4), DV_E_DVASPECT);
    EXPECT_EQ(Draw(memory, RECTL{0, 0, 1, 1}, DVASPECT_CONTENT, 0), DV_E_LINDEX);
    EXPECT_EQ(Draw(nullptr, RECTL{0, 0, 1, 1}), E_INVALIDARG);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, nullptr, nullptr,
                         nullptr, 0),
              E_INVALIDARG);
    // The count is still two, so none of the refused draws reached the control.
    EXPECT_EQ(control->calls.size(), 2u);
    DeleteEnhMetaFile(CloseEnhMetaFile(meta));
    DeleteDC(memory);
}

TEST_F(View, GivesTheControlsColourSetOrSaysItHasNone) {
    // The out pointer starts as a non-null value so the test can show that the S_FALSE answer
    // writes null into it.
    LOGPALETTE* set = reinterpret_cast<LOGPALETTE*>(1);
    EXPECT_EQ(view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &set), S_FALSE);
    EXPECT_EQ(set, nullptr);
    control->colours = 3;
    ASSERT_EQ(view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &set), S_OK);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->palNumEntries, 3);
    EXPECT_EQ(set->palPalEntry[2].peRed, 2);
    CoTaskMemFree(set);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);
}

// The extent set through IOleObject is the one that GetExtent reports. Any aspect other than
// content is refused.
TEST_F(View, GivesTheControlsExtent) {
    SIZEL size{0, 0};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
    auto ole = ComPtr<IUnknown>(host.Object()).Query<IOleObject>(IID_IOleObject);
    SIZEL given{5080, 2540};  // 192 x 96 pixels
    ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &given), S_OK);
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
    EXPECT_EQ(size.cx, 5080);
    EXPECT_EQ(size.cy, 2540);
    EXPECT_EQ(view->GetExtent(4, -1, nullptr, &size), DV_E_DVASPECT);
}

// Without an advise sink, the site hears of changes. Once a sink is set, only the sink hears of
// them. ADVF_PRIMEFIRST tells the sink at once, with content and -1. ADVF_ONLYONCE delivers one
// change and then drops the sink, so GetAdvise returns null. A sink for another aspect hears
// nothing of content changes.
TEST_F(View, TheSinkHearsOfEachChangeOnceOnlyOrFromTheStart) {
    // The container's site is the sink it set.
    EXPECT_EQ(host.Site().viewChanges, 0);
    control->Changed();
    EXPECT_EQ(host.Site().viewChanges, 1) << "without a window too";

    auto sink = platform::com::MakeObject<Sink>();
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST, sink.get()), S_OK);
    EXPECT_EQ(sink->changes, (std::vector<std::pair<DWORD, LONG>>{{DVASPECT_CONTENT, -1}}))
        << "told at once";
    DWORD aspects = 0, advf = 0;
    ComPtr<IAdviseSink> got;
    ASSERT_EQ(view->GetAdvise(&aspects, &advf, got.out()), S_OK);
    EXPECT_EQ(got.get(), static_cast<IAdviseSink*>(sink.get()));
    EXPECT_EQ(aspects, DVASPECT_CONTENT);
    EXPECT_EQ(advf, ADVF_PRIMEFIRST);
    control->Changed();
    EXPECT_EQ(sink->changes.size(), 2u);
    EXPECT_EQ(host.Site().viewChanges, 1) << "one sink at a time";

    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_ONLYONCE, sink.get()), S_OK);
    control->Changed();
    control->Changed();
    EXPECT_EQ(sink->changes.size(), 3u) << "once only";
    ASSERT_EQ(view->GetAdvise(&aspects, &advf, got.out()), S_OK);
    EXPECT_EQ(got.get(), nullptr);

    ASSERT_EQ(view->SetAdvise(4, 0, sink.get()), S_OK);
    control->Changed();
    EXPECT_EQ(sink->changes.size(), 3u) << "another aspect";
    // Setting a null sink clears the advise.
    ASSERT_EQ(view->SetAdvise(0, 0, nullptr), S_OK);
}

// The verb names are allocated with CoTaskMemAlloc and freed here. Asking for three verbs when
// only two exist returns S_FALSE with fetched set to 2. After Reset and Skip(1), Next yields verb
// 1, and it accepts a null count pointer when asking for one verb.
TEST_F(View, TheControlListsItsVerbsAndRefusesAnUnknownStandardOne) {
    auto ole = ComPtr<IUnknown>(host.Object()).Query<IOleObject>(IID_IOleObject);
    ComPtr<IEnumOLEVERB> verbs;
    ASSERT_EQ(ole->EnumVerbs(verbs.out()), S_OK);
    OLEVERB got[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(verbs->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].lVerb, 0);
    EXPECT_EQ(platform::com::Utf8FromWide(got[0].lpszVerbName), "&Edit");
    EXPECT_EQ(got[1].lVerb, 1);
    EXPECT_EQ(platform::com::Utf8FromWide(got[1].lpszVerbName), "&Properties...");
    for (ULONG i = 0; i < fetched; ++i) {
        EXPECT_EQ(got[i].grfAttribs, OLEVERBATTRIB_ONCONTAINERMENU);
        CoTaskMemFree(got[i].lpszVerbName);
    }
    ASSERT_EQ(verbs->Reset(), S_OK);
    EXPECT_EQ(verbs->Skip(1), S_OK);
    ASSERT_EQ(verbs->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].lVerb, 1);
    CoTaskMemFree(got[0].lpszVerbName);

    // This standard negative verb is not supported and gives E_NOTIMPL, while the hide verb
    // succeeds.
    EXPECT_EQ(ole->DoVerb(-6, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ole->DoVerb(-3, nullptr, nullptr), S_OK) << "hiding a hidden control";
    // Edit needs the container's window: without one it fails, and so does a verb it stands for.
    EXPECT_TRUE(FAILED(ole->DoVerb(0, nullptr, nullptr)));
    EXPECT_TRUE(FAILED(ole->DoVerb(7, nullptr, nullptr)));
}
