// The control's hotspot set, drawing and pixels on the composed bitmap, printing and the colour
// set, through its dispatch interface.
#include <cstring>

#include "platform/com/activation.h"
#include "platform/com/safearray.h"
#include "platform/ole/dialog.h"
#include "quixcore/quixcore.h"
#include "tests/shapectl/control_fixture.h"
#include "tests/support/pdf_facts.h"

using namespace shapectl_test;

namespace {

// Wraps the bytes in a one-dimensional VT_UI1 SAFEARRAY with lower bound 0 and returns it as a
// Variant of type VT_ARRAY | VT_UI1, which is the form the HResource method takes its hotspot set
// in.
Variant ByteArray(const std::string& bytes) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // The data pointer is only valid between SafeArrayAccessData and SafeArrayUnaccessData, so the
    // copy has to happen inside that pair.
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    // The VARIANT is handed to Variant::Attach with the array already in it, so the array is not
    // destroyed here.
    return Variant::Attach(&v);
}

// Adds two things to the control fixture: capturing the message boxes the control would show, and
// planting a composed bitmap so that drawing, pixel and printing calls have something to act on.
class Output : public ControlTest {
protected:
    // Puts back an empty presenter before the base teardown. The lambda from CatchBoxes captures
    // this fixture by reference, so it must not stay installed after the fixture is gone.
    void TearDown() override {
        platform::ole::SetMessageBoxPresenter({});
        ControlTest::TearDown();
    }
    // Each box becomes one string of the form "caption: text type", and the presenter answers IDOK
    // without showing a window. For example, caption "QuixShape Hotspot File Load Error", text
    // "Could not process the hotspot file" and type 48 give the string the hotspot tests compare
    // against.
    void CatchBoxes() {
        platform::ole::SetMessageBoxPresenter(
            [&](HWND, const std::string& text, const std::string& caption, UINT type) {
                boxes.push_back(caption + ": " + text + " " + std::to_string(type));
                return IDOK;
            });
    }
    // A white composed bitmap of the control's size, as composing leaves one.
    void Compose(int w, int h, DWORD fill = WHITENESS) {
        // CreateBitmap with no bits leaves the contents undefined, so PatBlt below paints the
        // whole bitmap with the raster operation passed in, which is WHITENESS by default and
        // BLACKNESS for the printing test.
        HBITMAP white = CreateBitmap(w, h, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        // The bitmap must be selected into a memory DC to be painted. The old object is selected
        // back before DeleteDC so the bitmap is not left selected when the control gets it.
        HGDIOBJ old = SelectObject(dc, white);
        PatBlt(dc, 0, 0, w, h, fill);
        SelectObject(dc, old);
        DeleteDC(dc);
        // Deletes any bitmap planted before, so Compose can be called more than once; the
        // control's m_hComposed then holds the new handle.
        if (control->m_hComposed) DeleteObject(control->m_hComposed);
        control->m_hComposed = white;
    }
    // Reads a pixel through the dispatch method GetPixelColor, which takes its coordinates as I2
    // values. The tests expect -1 for a point off the bitmap and for a control with no composed
    // bitmap.
    LONG Pixel(int x, int y) {
        auto r = Call(Id("GetPixelColor"),
                      {Variant::I2(static_cast<SHORT>(x)), Variant::I2(static_cast<SHORT>(y))});
        return r.value.get().lVal;
    }
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(Output, AHotspotFileLoadsTheSetAndAFailedLoadKeepsTheName) {
    CatchBoxes();
    std::string good = dir / "two.hsp";
    testing_support::WriteFile(good, HotspotSetBytes({{0, 0, 10, 10, 1}, {5, 5, 20, 20, 2}}));
    // DISPID 95 is the property holding the hotspot file name: it reads back as the path and backs
    // m_strHFileName.
    ASSERT_TRUE(Set(95, Variant::String(good)).ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0);
    EXPECT_EQ(Value(95), "BSTR \"" + good + "\"");
    // Loading reports one property change to the site, and only for 95.
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{95});
    // At run time a failed load below shows no box. DISPID 99 reports the number of hotspots
    // loaded, 2 for this file.
    RunTime(true);
    EXPECT_EQ(Value(99), "I2 2") << "HTotal";

    // A broken file: its code, no message at run time, the old name and set stay.
    std::string broken = dir / "broken.hsp";
    // Only a fragment of a header, which the library refuses as QUIX_E_FORMAT. The name and the
    // set loaded before both stay.
    testing_support::WriteFile(broken, "QHSP\x01");
    ASSERT_TRUE(Set(95, Variant::String(broken)).ok());
    EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_FORMAT);
    EXPECT_EQ(Value(95), "BSTR \"" + good + "\"");
    EXPECT_EQ(Value(99), "I2 2");
    EXPECT_TRUE(boxes.empty());
    // At design time, by contrast, a file that is missing gives QUIX_E_FILE together with exactly
    // one box.
    RunTime(false);
    ASSERT_TRUE(Set(95, Variant::String(dir / "missing.hsp")).ok());
    EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_FILE);
    EXPECT_EQ(boxes,
              std::vector<std::string>{
                  "QuixShape Hotspot File Load Error: Could not process the hotspot file 48"});

    // DeleteHotspots empties the set but keeps the name; an empty name empties it too.
    RunTime(true);
    // Emptying the set turns the count to 0. DISPIDs 96 and 98 then read -1 and 97 reads an empty
    // string, while 95 keeps the file name.
    ASSERT_TRUE(Call(Id("DeleteHotspots")).ok());
    EXPECT_EQ(Value(99), "I2 0");
    EXPECT_EQ(Value(96), "I2 -1") << "HID without a set";
    EXPECT_EQ(Value(97), "BSTR \"\"");
    EXPECT_EQ(Value(98), "I2 -1");
    EXPECT_EQ(Value(95), "BSTR \"" + good + "\"");
    // Setting the same name again loads the file again, so the set comes back.
    ASSERT_TRUE(Set(95, Variant::String(good)).ok());
    EXPECT_EQ(Value(99), "I2 2");
    // Storing a marker value shows that clearing the name with an empty string never writes the
    // error code.
    control->m_QuixError.Store(9);
    ASSERT_TRUE(Set(95, Variant::String("")).ok());
    EXPECT_EQ(Value(99), "I2 0");
    EXPECT_EQ(control->m_QuixError.Load(), 9) << "untouched by an empty name";
    // An empty name also frees the set's handle.
    EXPECT_EQ(control->m_hHotspots, nullptr);
}

// A pipe named as the hotspot file is refused at once, as a file that cannot be read is: it would
// hold the control (and the form that sets the property) at its open for good.
TEST_F(Output, AHotspotFileNameNamingAPipeIsRefusedWithoutWaiting) {
    CatchBoxes();
    std::string good = dir / "two.hsp";
    testing_support::WriteFile(good, HotspotSetBytes({{0, 0, 10, 10, 1}, {5, 5, 20, 20, 2}}));
    ASSERT_TRUE(Set(95, Variant::String(good)).ok());
    // A named pipe that records whether anyone opens it. kPipePatience bounds how long the pipe
    // waits for an opener.
    testing_support::WatchedPipe pipe(dir / "pipe.hsp", testing_support::kPipePatience);
    // The refusal must hold at run time and at design time alike. RunTime(true) in the loop body
    // switches back so that DISPID 99 can be read.
    for (bool runTime : {true, false}) {
        RunTime(runTime);
        ASSERT_TRUE(Set(95, Variant::String(pipe.path())).ok());
        EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_FILE);
        EXPECT_EQ(Value(95), "BSTR \"" + good + "\"");
        RunTime(true);
        EXPECT_EQ(Value(99), "I2 2");
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"QuixShape Hotspot File Load Error: Could not "
                                              "process the hotspot file 48"})
        << "said at design time only";
    // The control must turn the path down before opening it, so the pipe's end is never opened.
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

TEST_F(Output, HotspotsComeFromByteArraysAndAddHotspotAndAreSwitched) {
    RunTime(true);
    // HResource loads a set from a byte array rather than from a file.
    ASSERT_TRUE(Call(Id("HResource"), {ByteArray(HotspotSetBytes({{0, 0, 4, 4, 7}}))}).ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0);
    EXPECT_EQ(Value(99), "I2 1");
    // Four bytes with nothing after them are refused as QUIX_E_FORMAT. The one hotspot loaded
    // before stays, and m_strHFileName stays empty.
    ASSERT_TRUE(Call(Id("HResource"), {ByteArray("QHSP")}).ok());
    EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_FORMAT);
    EXPECT_EQ(Value(99), "I2 1") << "a broken array leaves the set";
    EXPECT_EQ(control->m_strHFileName, "") << "HResource names no file";

    // Adds a hotspot from (10,10) to (20,30) with ID 8 and name "Door" to the set, bringing the
    // count to 2.
    ASSERT_TRUE(Call(Id("AddHotspot"), {Variant::I2(10), Variant::I2(10), Variant::I2(20),
                                        Variant::I2(30), Variant::I2(8), Variant::String("Door")})
                    .ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0);
    EXPECT_EQ(Value(99), "I2 2");
    char name[32] = "";
    short id = 0, priority = 0;
    // Queries the library directly on the control's set. The point (15,15) lies only inside the
    // added hotspot, since the first one ends at (4,4).
    EXPECT_EQ(HotspotAt(control->m_nHotspots, control->m_hHotspots, 15, 15, name, sizeof name, &id,
                        &priority),
              QUIX_OK);
    EXPECT_EQ(id, 8);
    EXPECT_STREQ(name, "Door");

    // Switching: no value kept, no redraw; reading raises.
    Clear();
    // Disabling index 2 takes the hotspot at (15,15) out of hit testing, and enabling it brings it
    // back.
    ASSERT_TRUE(Set(93, Variant::I2(2)).ok());  // HDisable
    EXPECT_EQ(HotspotAt(control->m_nHotspots, control->m_hHotspots, 15, 15, name, sizeof name, &id,
                        &priority),
              QUIX_E_NOHOTSPOT);
    ASSERT_TRUE(Set(94, Variant::I2(2)).ok());  // HEnable
    EXPECT_EQ(HotspotAt(control->m_nHotspots, control->m_hHotspots, 15, 15, name, sizeof name, &id,
                        &priority),
              QUIX_OK);
    // An index past the set still returns success, because the range check is left to the library.
    ASSERT_TRUE(Set(94, Variant::I2(40)).ok()) << "an index out of range is the library's";
    // Neither disable nor enable redraws, and reading 94 back raises error 382, because nothing is
    // kept to read.
    EXPECT_EQ(Redraws(), 0);
    EXPECT_EQ(Get(94).ErrorNumber(), 382u);
}

TEST_F(Output, DrawingAndPixelsActOnTheComposedBitmap) {
    RunTime(true);
    // The planted bitmap and the control's size match, so coordinates on the control and on the
    // bitmap are the same.
    Compose(20, 10);
    control->SetControlSize(20, 10);
    Clear();
    // Draws a horizontal line from (0,2) to (10,2). At the default width only row 2 takes the
    // colour: (3,2) changes while (3,3) stays white. The call causes exactly one redraw.
    ASSERT_TRUE(Call(Id("DrawLine"), {Variant::I2(0), Variant::I2(2), Variant::I2(10),
                                      Variant::I2(2), Variant::I4(0x0000FF)})
                    .ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0);
    EXPECT_EQ(Redraws(), 1);
    EXPECT_EQ(Pixel(3, 2), 0x0000FF);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFF);

    // The control's settings go to the library: a filled box in the fill colour.
    ASSERT_TRUE(Set(Id("DrawFillStyle"), Variant::I2(0)).ok());
    ASSERT_TRUE(Set(Id("DrawFillColor"), Variant::I4(0x00FF00)).ok());
    // With the trailing true, DrawLine draws a box from (12,0) to (16,4). Its inside (14,2) takes
    // the fill colour and its corner (12,0) takes the line colour 0.
    ASSERT_TRUE(Call(Id("DrawLine"), {Variant::I2(12), Variant::I2(0), Variant::I2(16),
                                      Variant::I2(4), Variant::I4(0), Variant::Bool(true)})
                    .ok());
    EXPECT_EQ(Pixel(14, 2), 0x00FF00);
    EXPECT_EQ(Pixel(12, 0), 0);
    // A string colour makes the library answer QUIX_E_ARGUMENT. The dispatch call itself still
    // succeeds, and that answer is only stored.
    ASSERT_TRUE(Call(Id("DrawCircle"),
                     {Variant::I2(5), Variant::I2(6), Variant::I2(2), Variant::String("red")})
                    .ok());
    EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_ARGUMENT) << "the library's answer, not an error";

    // SetPixelColor: a pixel at width 1, a dot of the pen's width above.
    ASSERT_TRUE(
        Call(Id("SetPixelColor"), {Variant::I2(18), Variant::I2(8), Variant::I4(0xFF0000)}).ok());
    EXPECT_EQ(Pixel(18, 8), 0xFF0000);
    EXPECT_EQ(Pixel(17, 8), 0xFFFFFF);
    // From width 3, SetPixelColor draws a dot through DrawLine. Error 5 is planted so the test can
    // see it replaced by DrawLine's result, 0, and that the pixels around (5,7), such as (4,7) and
    // (5,8), are painted.
    ASSERT_TRUE(Set(Id("DrawWidth"), Variant::I2(3)).ok());
    control->m_QuixError.Store(5);
    ASSERT_TRUE(
        Call(Id("SetPixelColor"), {Variant::I2(5), Variant::I2(7), Variant::I4(0xFF0000)}).ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0) << "DrawLine's result";
    EXPECT_EQ(Pixel(4, 7), 0xFF0000);
    EXPECT_EQ(Pixel(5, 8), 0xFF0000);
    // Without a colour argument the pixel stays unchanged.
    ASSERT_TRUE(Call(Id("SetPixelColor"), {Variant::I2(1), Variant::I2(1)}).ok());
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFF) << "no colour, no change";

    // The bitmap is 20 by 10: x = -1 and x = 21 read -1, while (19,9), the last pixel inside,
    // reads white.
    EXPECT_EQ(Pixel(-1, 0), -1);
    EXPECT_EQ(Pixel(19, 9), 0xFFFFFF);
    EXPECT_EQ(Pixel(21, 0), -1);

    // Without a composed bitmap.
    ASSERT_TRUE(Call(Id("DeleteCompose")).ok());
    EXPECT_EQ(Pixel(0, 0), -1);
    ASSERT_TRUE(Call(Id("DrawPie"), {Variant::I2(0), Variant::I2(0), Variant::I2(5), Variant::I2(5),
                                     Variant::I2(0), Variant::I2(90)})
                    .ok());
    EXPECT_EQ(control->m_QuixError.Load(), QUIX_E_NOIMAGE);
}

TEST_F(Output, PrintingNeedsRunTimeAndAComposedBitmap) {
    testing_support::TempDir out;
    std::string file = out / "control.pdf";
    // A DC for a PDF printer that writes to the given file. The control takes the DC handle as an
    // I4 through DISPID 58.
    HDC printer = CreateDCA(nullptr, kPdfPrinter, file.c_str(), nullptr);
    ASSERT_NE(printer, nullptr);
    auto handle = Variant::I4(static_cast<LONG>(reinterpret_cast<std::uintptr_t>(printer)));
    Compose(64, 32, BLACKNESS);
    // At design time, printing stores -300 and prints nothing.
    ASSERT_TRUE(Set(58, handle).ok());
    EXPECT_EQ(control->m_QuixError.Load(), -300) << "design time";
    // PrinterWidth can be written at design time, but reading it there raises error 394.
    EXPECT_TRUE(Set(Id("PrinterWidth"), Variant::I4(300)).ok());
    EXPECT_EQ(Get(Id("PrinterWidth")).ErrorNumber(), 394u) << "read at design time";
    RunTime(true);
    EXPECT_EQ(Value(Id("PrinterWidth")), "I4 300");
    ASSERT_TRUE(Set(Id("PrinterLeft"), Variant::I4(75)).ok());
    ASSERT_TRUE(Set(Id("PrinterTop"), Variant::I4(150)).ok());
    ASSERT_TRUE(Set(Id("PrinterBanding"), Variant::Bool(true)).ok());
    // At run time the same call prints and stores 0. Reading 58 raises error 382.
    ASSERT_TRUE(Set(58, handle).ok());
    EXPECT_EQ(control->m_QuixError.Load(), 0);
    EXPECT_EQ(Get(58).ErrorNumber(), 382u);
    // EndDoc returns a value above zero when the job is ended, which writes the PDF so that it can
    // be read back.
    EXPECT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    auto facts = testing_support::PdfFactsOf(testing_support::ReadFile(file));
    EXPECT_EQ(facts.pages.size(), 1u);
    // The only image is 300 wide, as PrinterWidth asks, and 150 high: the 64 by 32 bitmap keeps
    // its aspect ratio, and 300 * 32 / 64 = 150.
    EXPECT_EQ(facts.images, (std::vector<std::pair<int, int>>{{300, 150}}));

    // Without a composed bitmap, printing at run time also stores -300.
    ASSERT_TRUE(Call(Id("DeleteCompose")).ok());
    ASSERT_TRUE(Set(58, handle).ok());
    EXPECT_EQ(control->m_QuixError.Load(), -300) << "nothing composed";
}

TEST_F(Output, TheColourSetIsTheFramePicturesPalette) {
    LOGPALETTE* set = nullptr;
    // With no picture in the current frame, the control reports no colour set.
    EXPECT_FALSE(control->OnGetColorSet(nullptr, nullptr, &set)) << "no picture";
    // A bitmap with a palette of three colours in Frame2.
    struct {
        WORD version = 0x300, count = 3;
        PALETTEENTRY entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    } log;
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    // m_Frame[1] is the picture shown when the Frame property is 2.
    control->m_Frame[1].CreateFromBitmap(CreateBitmap(2, 2, 1, 32, nullptr), palette, TRUE);
    control->m_props.Frame = 2;
    // The control returns a copy of the picture's palette with the version and all three entries.
    // The copy is freed with CoTaskMemFree, the task allocator that the caller of OnGetColorSet is
    // expected to use.
    ASSERT_TRUE(control->OnGetColorSet(nullptr, nullptr, &set));
    EXPECT_EQ(set->palVersion, 0x300);
    ASSERT_EQ(set->palNumEntries, 3);
    EXPECT_EQ(set->palPalEntry[2].peGreen, 80);
    CoTaskMemFree(set);
    control->m_props.Frame = 3;
    EXPECT_FALSE(control->OnGetColorSet(nullptr, nullptr, &set)) << "Frame3 is empty";
}

TEST_F(Output, TheCaptionIsMeasuredInOneLineWithTheMarginOfItsStyle) {
    // With an empty caption, TextW measures only the margin that the 3D style adds, whatever the
    // drop and block settings are.
    RunTime(true);
    ASSERT_TRUE(Set(DISPID_CAPTION, Variant::String("")).ok());
    ASSERT_TRUE(Set(Id("FontDropX"), Variant::I2(-3)).ok());
    ASSERT_TRUE(Set(Id("FontDropY"), Variant::I2(4)).ok());
    ASSERT_TRUE(Set(Id("FontBlockSize"), Variant::I2(-5)).ok());
    // Reads a measurement property and takes its value as a short.
    auto measure = [&](const char* name) { return Get(Id(name)).value.get().iVal; };
    int plainHeight = measure("TextH");
    EXPECT_GT(plainHeight, 0) << "an empty caption still has the font's height";
    // The margins expected for Font3D styles 0 to 8, horizontal and vertical. Style 5, for
    // example, adds 3 to the width and 4 to the height.
    const int horizontal[9] = {0, 1, 2, 1, 2, 3, 5, 7, 4};
    const int vertical[9] = {0, 1, 2, 1, 2, 4, 5, 7, 5};
    for (short style = 0; style <= 8; ++style) {
        ASSERT_TRUE(Set(Id("Font3D"), Variant::I2(style)).ok());
        EXPECT_EQ(measure("TextW"), horizontal[style]) << style;
        EXPECT_EQ(measure("TextH"), plainHeight + vertical[style]) << style;
    }

    // A caption is measured in one line: CR LF does not break it.
    ASSERT_TRUE(Set(Id("Font3D"), Variant::I2(0)).ok());
    ASSERT_TRUE(Set(DISPID_CAPTION, Variant::String("Hello")).ok());
    int hello = measure("TextW");
    EXPECT_GT(hello, 10);
    // CR LF does not start a new line: two "Hello"s measure at least twice one "Hello" wide, and
    // the height stays that of one line.
    ASSERT_TRUE(Set(DISPID_CAPTION, Variant::String("Hello\r\nHello")).ok());
    EXPECT_GE(measure("TextW"), 2 * hello);
    EXPECT_EQ(measure("TextH"), plainHeight);

    // FontScale takes FontHeight and FontWidth for a TrueType font only.
    ASSERT_TRUE(Call(Id("SetFontType"), {Variant::String("Arial")}).ok());
    ASSERT_TRUE(Set(Id("FontHeight"), Variant::I2(40)).ok());
    ASSERT_TRUE(Set(Id("FontScale"), Variant::Bool(true)).ok());
    EXPECT_EQ(measure("TextH"), 40);
    ASSERT_TRUE(Call(Id("SetFontType"), {Variant::String("MS Sans Serif")}).ok());
    EXPECT_LT(measure("TextH"), 40) << "a raster face keeps its size";
}
