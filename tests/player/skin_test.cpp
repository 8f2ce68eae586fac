/*
 * Checks how a skin dresses the player's main window by three roads: the start-up skin named in
 * Settings.ini, the chooser of Sk (frmSkin) and the chooser of Skins, whose pictures sit on disk
 * under hidden names until they are used. Each test writes skin descriptions and pictures with
 * WriteSkin, names a start-up skin with Settings and calls Start, then reads the result back
 * through ExpectPlaced with the skin's seed, label colours, the window mask and the files on disk.
 * Message boxes are read from the script log, and the fuller reasons are read from captured
 * stderr. The file ends with OnScreenPlace's arithmetic, the renaming of hidden pictures and the
 * about box's shape.
 */
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/vb/Control.h"
#include "platform/vb/Error.h"

#include "platform/controls/QuixLabel.h"
#include "player/Module1.h"
#include "player/Skins.h"
#include "player/frmAbout.h"
#include "player/frmSkin.h"
#include "tests/player/SkinFixture.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

std::vector<controls::QuixLabel*> Labels() {
    std::vector<controls::QuixLabel*> v;
    // dynamic_cast skips every control that is not a QuixLabel; the tests expect 13 of them and
    // check each one's colour.
    for (vb::Control* c : frmMain1->Controls()) {
        if (auto* l = dynamic_cast<controls::QuixLabel*>(c)) v.push_back(l);
    }
    return v;
}

// The background picture's colour (a JPEG keeps it only nearly).
bool Background(vb::Form& form) {
    // One pixel is sampled and each channel may differ by up to 5: a red of 14 passes and 16
    // fails.
    QRgb c = form.Picture().Image().pixel(5, 5);
    return std::abs(qRed(c) - 10) < 6 && std::abs(qGreen(c) - 20) < 6 &&
           std::abs(qBlue(c) - 30) < 6;
}

bool Shaped(vb::Form& form, int x, int y) {
    // The point is in window pixels. An unshaped window has an empty mask, which contains no
    // point, so Shaped is false everywhere for it.
    return form.window()->mask().contains(QPoint(x, y));
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> v;
    // Sorted names give a listing that does not depend on the order of directory iteration.
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// The face picture the skin of `seed` gives PicMainSkin, pixel for pixel.
bool FaceOf(const vb::PictureBox& box, int seed) {
    // The loaded picture is converted to RGB32 before it is compared with the fixture's
    // Face(seed).
    return box.Picture().Image().convertToFormat(QImage::Format_RGB32) == Face(seed);
}

void Choose(vb::ListBox& list, const std::string& name) {
    // Selects the first exact match and stops there. If nothing matches, it records a failure that
    // does not stop the test and leaves the selection unchanged.
    for (long i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == name) {
            list.SetListIndex(i);
            return;
        }
    }
    ADD_FAILURE() << name << " is not listed";
}

// The main window's opacity each time the window is hidden or shown.
class Visibility : public QObject {
public:
    // The filter is installed when the object is built, so only changes made after that point are
    // recorded.
    explicit Visibility(vb::Form& form) { form.window()->installEventFilter(this); }
    struct Change {
        bool shown;
        double opacity;
    };
    std::vector<Change> changes;

protected:
    // Stores whether the event was a show or a hide, together with Fader1's opacity at that
    // moment. Returning false passes every event on unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            changes.push_back({e->type() == QEvent::Show, frmMain1->Fader1.Opacity()});
        }
        return false;
    }
};

// The roads by which a skin reaches the main window: the start-up skin, the chooser of Sk and
// the chooser of Skins.
enum class Road { StartUp, Chooser, Hidden };

// These names also become the parameterised tests' suffixes through INSTANTIATE_TEST_SUITE_P.
std::string RoadName(Road road) {
    switch (road) {
        case Road::StartUp:
            return "StartUp";
        case Road::Chooser:
            return "Chooser";
        case Road::Hidden:
            return "Hidden";
    }
    return "";
}

// gtest calls PrintTo to print a Road in failure messages, so it appears by name.
void PrintTo(Road road, std::ostream* os) {
    *os << RoadName(road);
}

}  // namespace

// The colour is read as &H00BBGGRR, so 00 00 FF FF gives blue 0, green 255 and red 255, which is
// the RGB(255, 255, 0) checked on all 13 labels.
TEST_F(SkinTest, TheStartUpSkinGivesTheWindowItsFaceShapeColoursAndLayout) {
    WriteSkin(
        program.path(),
        {.file = "Tavro", .skinName = "Tavro", .colour = "&H0000FFFF&", .top = "1800", .seed = 3});
    fs::create_directories(program / "Skins");
    Settings("Tavro");
    Start();
    ExpectPlaced(3);
    EXPECT_FLOAT_EQ(frmMain1->Top(), 1800);
    EXPECT_EQ(frmMain1->txtLoad.Text(), "Tavro");
    ASSERT_EQ(Labels().size(), 13u);
    for (auto* l : Labels()) EXPECT_EQ(l->ForeColor(), RGB(255, 255, 0)) << l->Name();
    // Label2 and Label3, which no key places, keep the default row and their own left.
    EXPECT_FLOAT_EQ(frmMain1->Label2.Top(), 6900);
    EXPECT_FLOAT_EQ(frmMain1->Label2.Left(), 7200);
    EXPECT_FLOAT_EQ(frmMain1->Label3.Top(), 6900);
    // The face: its size, and its shape with the hole.
    EXPECT_FLOAT_EQ(frmMain1->Width(), 4500);
    EXPECT_FLOAT_EQ(frmMain1->Height(), 3000);
    EXPECT_EQ(frmMain1->PicMainSkin.Picture().Width(), 300);
    EXPECT_TRUE(Background(*frmMain1));
    EXPECT_TRUE(Shaped(*frmMain1, 150, 50));
    EXPECT_FALSE(Shaped(*frmMain1, 2, 2));      // outside the plate
    EXPECT_FALSE(Shaped(*frmMain1, 150, 100));  // the hole
    EXPECT_TRUE(frmMain1->Visible());
    EXPECT_NEAR(frmMain1->Fader1.Opacity(), 100, 0.5);
    // Settings.ini keeps the bytes that Settings wrote, "Skin=Tavro".
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Tavro\r\n");
}

// Each skin is started in turn: a GIF skin's background is not the JPEG colour, yet it is still
// shaped.
TEST_F(SkinTest, GifSkinsUseOnePictureForBoth) {
    fs::create_directories(program / "Skins");
    struct Case {
        Skin skin;
        bool gif;
    } cases[] = {
        {{.file = "a", .skinName = "Author", .pictures = Skin::Pictures::Gif}, true},
        {{.file = "g", .skinName = "Green1", .pictures = Skin::Pictures::JpgAndBmp},
         false},  // in Sk
    };
    for (auto& c : cases) {
        WriteSkin(program.path(), c.skin);
        Settings(c.skin.file);
        Start();
        ExpectPlaced(1);
        EXPECT_EQ(Background(*frmMain1), !c.gif) << c.skin.skinName;
        EXPECT_TRUE(Shaped(*frmMain1, 150, 50));
        // Unloads every form so that the next Start loads afresh with the next case's settings.
        UnloadAll();
    }
}

// The skin's VoltL key is left out. Keys before it are applied, Pg keeps its designed top of 5100
// and Label24 takes TitleT, and the start-up still shows the window and loads the volume.
TEST_F(SkinTest, AStoppedStartUpSkinLeavesTheDefaultLayoutAndWhatWasSet) {
    fs::create_directories(program / "Skins");
    WriteSkin(program.path(),
              {.file = "Broken", .skinName = "Broken", .omit = {"VoltL"}, .seed = 2});
    Settings("Broken");
    Start();
    ExpectPlaced(2, 23);                        // up to VolT
    EXPECT_FLOAT_EQ(frmMain1->Pg.Top(), 5100);  // the keys after the missing one are not applied
    EXPECT_FLOAT_EQ(frmMain1->Label24.Top(), std::stof(PositionOf("TitleT", 2)));
    EXPECT_TRUE(frmMain1->Visible());             // the start-up shows the window all the same
    EXPECT_EQ(frmMain1->RunCounted.Text(), "1");  // and the load went on
    EXPECT_EQ(frmMain1->vol.Value(), 2400);
}

// Without Settings.ini the designed layout and no face are used. The file written says
// "skin=Tavro" with a lower-case key, and the next Start applies Tavro's seed 4.
TEST_F(SkinTest, WithoutSettingsTheDefaultIsWrittenForTheNextStart) {
    fs::create_directories(program / "Skins");
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 4});
    Start();
    EXPECT_FLOAT_EQ(frmMain1->Label1.Top(), 6900);
    EXPECT_FLOAT_EQ(frmMain1->Label1.Left(), 1140);
    EXPECT_FLOAT_EQ(frmMain1->Label24.Left(), 6870);
    EXPECT_TRUE(frmMain1->PicMainSkin.Picture().IsNone());
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nskin=Tavro\r\n");
    UnloadAll();
    Start();
    ExpectPlaced(4);
}

// Without a Skins folder no face is applied and Command1 keeps its designed top of 5700, yet the
// window is still shown.
TEST_F(SkinTest, WithoutTheSkinsFolderTheStartUpSkinStopsBeforeItsPictures) {
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 5});
    Settings("Tavro");
    Start();
    EXPECT_TRUE(frmMain1->PicMainSkin.Picture().IsNone());
    EXPECT_FLOAT_EQ(frmMain1->Command1.Top(), 5700);
    EXPECT_TRUE(frmMain1->Visible());
}

// ListSkin lists Alpha, then Beta. Beta's colour "255" is red alone, RGB(255, 0, 0), and choosing
// Beta rewrites Settings.ini.
TEST_F(SkinTest, TheChooserAppliesAndRemembersTheChosenSkin) {
    fs::create_directories(program / "Skins");
    WriteSkin(program.path(), {.file = "Alpha", .skinName = "Alpha", .seed = 6});
    WriteSkin(program.path(), {.file = "Beta", .skinName = "Beta", .colour = "255", .seed = 7});
    Settings("Alpha");
    Start();
    frmSkin->Show();
    ASSERT_EQ(frmSkin->ListSkin.ListCount(), 2);
    EXPECT_EQ(frmSkin->ListSkin.List(1), "Beta");
    frmSkin->ListSkin.SetListIndex(1);
    frmSkin->QuixLabel5_Click();
    ExpectPlaced(7);
    EXPECT_EQ(frmMain1->Label1.ForeColor(), RGB(255, 0, 0));
    EXPECT_TRUE(frmMain1->Visible());
    EXPECT_NEAR(frmMain1->Fader1.Opacity(), 100, 0.5);
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Beta\r\n");
    // Nothing chosen: the first skin is applied and remembered.
    vb::Unload(*frmSkin);
    frmSkin->QuixLabel5_Click();
    ExpectPlaced(6);
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Alpha\r\n");
}

// Four skins each fail in their own way: a missing picture, a colour that is not one, a missing
// key, and a pipe in the picture's place. The window must keep Good's width, colour and layout
// throughout.
TEST_F(SkinTest, ASkinTheChooserCannotApplyLeavesTheWindowShownAndUsable) {
    fs::create_directories(program / "Skins");
    WriteSkin(program.path(), {.file = "Good", .skinName = "Good", .seed = 1});
    WriteSkin(program.path(), {.file = "NoPicture",
                               .skinName = "NoPicture",
                               .pictures = Skin::Pictures::None,
                               .seed = 2});
    WriteSkin(program.path(),
              {.file = "BadColour", .skinName = "BadColour", .colour = "purple", .seed = 3});
    WriteSkin(program.path(),
              {.file = "NoPlace", .skinName = "NoPlace", .omit = {"PgL"}, .seed = 4});
    WriteSkin(program.path(), {.file = "Piped", .skinName = "Piped", .seed = 5});
    fs::remove(program / "Sk/Piped.jpg");
    testing_support::WatchedPipe pipe(program / "Sk/Piped.jpg", testing_support::kPipePatience);
    Settings("Good");
    Start();
    // The width and colour are read under Good so that each refusal can be checked against them.
    float goodWidth = frmMain1->Width();
    COLORREF goodColour = frmMain1->QuixLabel2.ForeColor();
    // Each refusal says which skin and why, in a message box shown over the window as it was.
    struct Case {
        const char* name;
        std::string said;
    } cases[] = {
        {"BadColour",
         "The skin \"BadColour\" cannot be applied: [TextColor] ForeColor \"purple\" is not a "
         "colour. The window keeps its look."},
        {"NoPicture",
         "The skin \"NoPicture\" cannot be applied: the picture Sk/NoPicture.jpg cannot be used ("},
        {"NoPlace", "The skin \"NoPlace\" cannot be applied: [Settings] PgL is missing."},
        {"Piped",
         "The skin \"Piped\" cannot be applied: the picture Sk/Piped.jpg cannot be used ("},
    };
    for (const Case& c : cases) {
        Choose(frmSkin->ListSkin, c.name);
        bool shownWhenAsked = false;
        // This runs while the box is up, so shownWhenAsked reports whether the window was still
        // visible with Good's face at that moment.
        script.OnDialog([&](const vb::DialogRecord&) {
            shownWhenAsked = frmMain1->Visible() && FaceOf(frmMain1->PicMainSkin, 1);
        });
        const size_t before = script.Log().size();
        testing::internal::CaptureStderr();
        // Dispatch runs the handler the way a click's event would.
        vb::Dispatch("Apply", [&] { frmSkin->QuixLabel5_Click(); });  // as the click runs it
        const std::string stderrText = testing::internal::GetCapturedStderr();
        ASSERT_EQ(script.Log().size(), before + 1) << c.name;
        const vb::DialogRecord& box = script.Log().back();
        EXPECT_EQ(box.kind, "MsgBox");
        // rfind from position 0 returns 0 only when the prompt starts with c.said; the picture
        // cases end at "(" so that any reason text may follow.
        EXPECT_EQ(box.prompt.rfind(c.said, 0), 0u) << box.prompt;
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.buttons, vb::vbOKOnly | vb::vbExclamation);
        EXPECT_TRUE(shownWhenAsked) << c.name;
        // stderr carries the description file's path followed by the bracketed section name.
        EXPECT_NE(stderrText.find("Sk/" + std::string(c.name) + ".ini: ["), std::string::npos)
            << stderrText;  // the whole story stays on stderr
        EXPECT_TRUE(frmMain1->Visible()) << c.name;
        EXPECT_NEAR(frmMain1->Fader1.Opacity(), 100, 0.5) << c.name;
        // The window keeps the look it had: every element on the good skin's face.
        ExpectPlaced(1);
        EXPECT_EQ(frmMain1->Width(), goodWidth);
        EXPECT_EQ(frmMain1->QuixLabel2.ForeColor(), goodColour);
    }
    // A refused skin is not remembered.
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Good\r\n");
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

// In Skins the pictures are stored as .JKwo and .BKwo. Applying a skin gives its own pictures back
// their .Jpg and .Bmp names and leaves the other skins' pictures hidden, and the chooser of Skins
// never changes Settings.ini.
TEST_F(SkinTest, ASkinFromSkinsRevealsOnlyItsOwnPicturesAndIsNotRemembered) {
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 1});
    WriteSkin(program.path(), {.file = "Ruby",
                               .skinName = "Ruby",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Hidden,
                               .seed = 8});
    WriteSkin(program.path(), {.file = "Jade",
                               .skinName = "Jade",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Hidden,
                               .seed = 9});
    WriteSkin(program.path(), {.file = "Green1",
                               .skinName = "Green1",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Gif,
                               .seed = 10});
    Settings("Tavro");
    Start();
    // The list is sorted Green1, Jade, Ruby, so index 2 is Ruby.
    Skins->List1.SetListIndex(2);  // Ruby
    Skins->QuixLabel1_Click();
    ExpectPlaced(8);
    EXPECT_EQ(Names(program / "Skins"),
              (std::vector<std::string>{"Green1.gif", "Green1.ini", "Jade.BKwo", "Jade.JKwo",
                                        "Jade.ini", "Ruby.Bmp", "Ruby.Jpg", "Ruby.ini"}));
    Skins->List1.SetListIndex(0);  // Green1: its GIF, both times
    Skins->QuixLabel1_Click();
    ExpectPlaced(10);
    EXPECT_EQ(frmMain1->Picture().Image().pixel(5, 5), qRgb(255, 0, 255));
    // In the sorted listing, index 5 is the first of Ruby's files; it reads Ruby.BKwo once Green1
    // is applied.
    EXPECT_EQ(Names(program / "Skins")[5], "Ruby.BKwo");  // hidden again
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Tavro\r\n");
    // Nothing chosen: the skin ".ini" is not there, the window stays usable, and a message says
    // so; so it does for a skin whose description went away after the list was made.
    Skins->List1.SetListIndex(-1);
    vb::Dispatch("Apply", [&] { Skins->QuixLabel1_Click(); });
    EXPECT_TRUE(frmMain1->Visible());
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 10));
    fs::remove(program / "Skins/Jade.ini");
    Choose(Skins->List1, "Jade");
    vb::Dispatch("Apply", [&] { Skins->QuixLabel1_Click(); });
    EXPECT_TRUE(frmMain1->Visible());
    std::vector<std::string> said;
    for (const auto& r : script.Log()) said.push_back(r.prompt);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "No skin is chosen. Choose a skin in the list, then Apply.",
                        "The skin \"Jade\" cannot be applied: its description Skins/Jade.ini "
                        "cannot be found. The window keeps its look."}));
}

// "a.b.ini" is listed as "a", and "c.INI" is listed although its extension is upper case, while
// "notes.txt" is left out. The window takes its shape from skin.bmp in the program folder, which
// is 4500 twips wide.
TEST_F(SkinTest, TheSkinsChooserIsShapedByItsFaceAndListsNamesUpToTheirFirstDot) {
    for (const char* n : {"b.ini", "a.b.ini", "c.INI", "notes.txt"})
        WriteFile(program / ("Skins/" + std::string(n)), "");
    WriteFile(program / "skin.bmp", Bytes(Face(1), "BMP"));
    Skins->Show();
    ASSERT_EQ(Skins->List1.ListCount(), 3);
    EXPECT_EQ(Skins->List1.List(0), "a");
    EXPECT_EQ(Skins->List1.List(1), "b");
    EXPECT_EQ(Skins->List1.List(2), "c");
    EXPECT_EQ(Skins->List1.ListIndex(), -1);
    EXPECT_FLOAT_EQ(Skins->Width(), 4500);
    EXPECT_TRUE(Shaped(*Skins, 150, 50));
    EXPECT_FALSE(Shaped(*Skins, 1, 1));
    EXPECT_TRUE(Skins->window()->windowFlags() & Qt::WindowStaysOnTopHint);
}

class SkinRoads : public SkinTest, public ::testing::WithParamInterface<Road> {};

// Every road must end in the same state. The chooser roads first move the window to a left of 2400
// to show that a skin changes only Top, and they record the hide and show that surround the
// change.
TEST_P(SkinRoads, TheSkinDressesTheWholeWindow) {
    const Road road = GetParam();
    const bool hidden = road == Road::Hidden;
    fs::create_directories(program / "Skins");
    WriteSkin(program.path(),
              {.file = "Look",
               .skinName = "Look",
               .folder = hidden ? "Skins" : "Sk",
               .colour = "&H00FF8000&",
               .top = "2700",
               .pictures = hidden ? Skin::Pictures::Hidden : Skin::Pictures::JpgAndBmp,
               .seed = 7});
    std::unique_ptr<Visibility> seen;
    // This is the designed left, which the start-up road keeps since it never moves the window.
    float left = 1500;  // where the window is designed to stand
    if (road == Road::StartUp) {
        Settings("Look");
        Start();
    } else {
        // No start-up skin: the designed window, without face or shape, somewhere else.
        Start();
        ASSERT_TRUE(frmMain1->PicMainSkin.Picture().IsNone());
        ASSERT_TRUE(frmMain1->window()->mask().isEmpty());
        left = 2400;
        frmMain1->Move(left, 900);
        seen = std::make_unique<Visibility>(*frmMain1);
        if (road == Road::Chooser) {
            Choose(frmSkin->ListSkin, "Look");
            frmSkin->QuixLabel5_Click();
        } else {
            Choose(Skins->List1, "Look");
            Skins->QuixLabel1_Click();
        }
    }
    ExpectPlaced(7);
    ASSERT_EQ(Labels().size(), 13u);
    for (auto* l : Labels()) EXPECT_EQ(l->ForeColor(), RGB(0, 128, 255)) << l->Name();
    // The skin moves the window vertically only.
    EXPECT_FLOAT_EQ(frmMain1->Top(), 2700);
    EXPECT_FLOAT_EQ(frmMain1->Left(), left);
    // Background, face, and the size and shape the face gives.
    EXPECT_TRUE(Background(*frmMain1));
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 7));
    EXPECT_FLOAT_EQ(frmMain1->Width(), 4500);
    EXPECT_FLOAT_EQ(frmMain1->Height(), 3000);
    EXPECT_TRUE(Shaped(*frmMain1, 150, 50));
    // (289, 100) lies inside the plate near its right edge, while (299, 199), the bottom-right
    // pixel of the 300 × 200 face, lies outside it.
    EXPECT_TRUE(Shaped(*frmMain1, 289, 100));
    EXPECT_FALSE(Shaped(*frmMain1, 2, 2));
    EXPECT_FALSE(Shaped(*frmMain1, 150, 100));
    EXPECT_FALSE(Shaped(*frmMain1, 299, 199));
    EXPECT_TRUE(frmMain1->Visible());
    EXPECT_NEAR(frmMain1->Fader1.Opacity(), 100, 0.5);
    // seen exists only on the chooser roads. The first change is a hide at opacity 0 and the last
    // is a show at opacity 0; the fade-in to 100 is checked above.
    if (seen) {
        // Faded out before it was hidden; shown before it was faded in.
        ASSERT_GE(seen->changes.size(), 2u);
        EXPECT_FALSE(seen->changes.front().shown);
        EXPECT_NEAR(seen->changes.front().opacity, 0, 0.5);
        EXPECT_TRUE(seen->changes.back().shown);
        EXPECT_NEAR(seen->changes.back().opacity, 0, 0.5);
    }
}

// The name generator labels each instance StartUp, Chooser or Hidden instead of a number.
INSTANTIATE_TEST_SUITE_P(Roads, SkinRoads,
                         ::testing::Values(Road::StartUp, Road::Chooser, Road::Hidden),
                         [](const auto& info) { return RoadName(info.param); });

// At start-up, Tavro's namesake in Skins gets its pictures back, Ruby's stay hidden and the plain
// Jade.Jpg is hidden. The face still comes from Sk's seed 3, not Skins' seed 8, and the later
// chooser of Sk leaves Skins untouched.
TEST_F(SkinTest, TheStartUpSkinRevealsItsNamesakeInSkinsAndTheChooserLeavesSkinsAlone) {
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 3});
    WriteSkin(program.path(), {.file = "Ruby", .skinName = "Ruby", .seed = 4});
    // Skins holds hidden namesakes of both, with faces of their own, and one picture not hidden.
    for (auto [name, seed] : {std::pair{"Tavro", 8}, std::pair{"Ruby", 9}}) {
        WriteSkin(program.path(), {.file = name,
                                   .skinName = name,
                                   .folder = "Skins",
                                   .pictures = Skin::Pictures::Hidden,
                                   .seed = seed});
    }
    WriteFile(program / "Skins/Jade.Jpg", "jade");
    Settings("Tavro");
    Start();
    const std::vector<std::string> afterStart = {"Jade.JKwo", "Ruby.BKwo", "Ruby.JKwo", "Ruby.ini",
                                                 "Tavro.Bmp", "Tavro.Jpg", "Tavro.ini"};
    EXPECT_EQ(Names(program / "Skins"), afterStart);
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 3));  // the face itself is the one in Sk
    ExpectPlaced(3);

    Choose(frmSkin->ListSkin, "Ruby");
    frmSkin->QuixLabel5_Click();
    ExpectPlaced(4);
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 4));
    EXPECT_EQ(Names(program / "Skins"), afterStart);
}

// Names that come from Settings.ini or a skin description become parts of paths: one that is
// not a single file name is taken as missing, and nothing outside the skin folders is read or
// renamed.
TEST_F(SkinTest, StoredNamesThatReachOutsideTheSkinFoldersAreTakenAsMissing) {
    // "Outside" is written straight into the program folder, so its pictures lie beside the skin
    // folders and not in them.
    fs::create_directories(program / "Skins");
    // A complete skin beside the skin folders, with its pictures.
    WriteSkin(program.path(), {.file = "Outside", .skinName = "Outside", .folder = ".", .seed = 5});
    // Descriptions in Sk and Skins whose SkinName points at those pictures.
    WriteSkin(
        program.path(),
        {.file = "Escape", .skinName = "../Outside", .pictures = Skin::Pictures::None, .seed = 5});
    WriteSkin(program.path(), {.file = "Escape",
                               .skinName = "../Outside",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::None,
                               .seed = 5});
    // A hidden picture outside the folders, which must be neither renamed nor read.
    WriteFile(program / "Outside.JKwo", "hidden");
    struct Case {
        std::string settings;
        std::string said;
    } cases[] = {
        {"../Outside",
         "Settings.ini: [Configuration] Skin \"../Outside\" is not a single file name"},
        {"..\\Outside", "[Configuration] Skin \"..\\Outside\" is not a single file name"},
        {"Escape", "Sk/Escape.ini: [SkinName] SkinName \"../Outside\" is not a single file name"},
    };
    // Each case must be reported on stderr and must leave the window without a face and in its
    // designed layout.
    for (const Case& c : cases) {
        Settings(c.settings);
        testing::internal::CaptureStderr();
        Start();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(frmMain1->PicMainSkin.Picture().IsNone()) << c.settings;
        EXPECT_FLOAT_EQ(frmMain1->Label1.Top(), 6900) << c.settings;  // the default layout
        UnloadAll();
    }
    // The chooser of Skins neither renames nor loads the pictures outside its folder.
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 1});
    Settings("Tavro");
    Start();
    // Escape's SkinName points outside Skins, so applying it must leave Outside.JKwo as it is and
    // keep Tavro's seed 1 face.
    Choose(Skins->List1, "Escape");
    testing::internal::CaptureStderr();
    vb::Dispatch("Apply", [&] { Skins->QuixLabel1_Click(); });
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Skins/Escape.ini: [SkinName] SkinName \"../Outside\""), std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(program / "Outside.JKwo"));
    EXPECT_FALSE(fs::exists(program / "Outside.Jpg"));
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 1));
    ExpectPlaced(1);
}

// Dots inside a stored name keep it one file name: the start-up skin "v1..2" is applied and
// reveals its hidden namesake in Skins, which the chooser of Skins then applies.
TEST_F(SkinTest, StoredNamesWithDotsInsideAreSingleFileNamesAndAreUsed) {
    // The Skins entry is called Blue but its SkinName is "v1..2", so at start-up the Skins
    // pictures named v1..2 are revealed.
    WriteSkin(program.path(), {.file = "v1..2", .skinName = "v1..2", .seed = 3});
    WriteSkin(program.path(), {.file = "Blue",
                               .skinName = "v1..2",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Hidden,
                               .seed = 4});
    Settings("v1..2");
    testing::internal::CaptureStderr();
    Start();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("not a single file name"), std::string::npos) << said;
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 3));
    ExpectPlaced(3);
    // v1..2's pictures now show under .Bmp and .Jpg names, so the dots did not stop the renaming.
    EXPECT_EQ(Names(program / "Skins"),
              (std::vector<std::string>{"Blue.ini", "v1..2.Bmp", "v1..2.Jpg"}));

    Choose(Skins->List1, "Blue");
    vb::Dispatch("Apply", [&] { Skins->QuixLabel1_Click(); });
    EXPECT_TRUE(FaceOf(frmMain1->PicMainSkin, 4));
    ExpectPlaced(4);
}

// A skin value the window cannot use stops the skin where the value stands, as before, and
// says which file and key it is.
TEST_F(SkinTest, ValuesASkinCannotUseAreReportedWithTheirFileAndKey) {
    // Each case must write its message on stderr and still show the window. For the limit cases,
    // "1e30" and "-600000" must both fall beyond the bound named in the message.
    fs::create_directories(program / "Skins");
    // A pipe in the place of the description or of a picture (`pipe`) is refused at once, as a
    // file that cannot be read, and says so.
    struct Case {
        Skin skin;
        bool notAPicture;
        std::string said;
        const char* pipe = nullptr;
    } cases[] = {
        {{.file = "Bad", .skinName = "Bad", .set = {{"PgT", "abc"}}},
         false,
         "Sk/Bad.ini: [Settings] PgT \"abc\" is not a number"},
        {{.file = "Bad", .skinName = "Bad", .set = {{"VolT", "1e30"}}},
         false,
         "Sk/Bad.ini: [Settings] VolT \"1e30\" lies beyond 491505 twips"},
        {{.file = "Bad", .skinName = "Bad", .set = {{"NextL", "-600000"}}},
         false,
         "Sk/Bad.ini: [Settings] NextL \"-600000\" lies beyond"},
        {{.file = "Bad", .skinName = "Bad", .omit = {"StopL"}},
         false,
         "Sk/Bad.ini: [Settings] StopL is missing"},
        {{.file = "Bad", .skinName = "Bad", .top = "high"},
         false,
         "Sk/Bad.ini: [Position] Top \"high\" is not a number"},
        {{.file = "Bad", .skinName = "Bad", .colour = "purple"},
         false,
         "Sk/Bad.ini: [TextColor] ForeColor \"purple\" is not a colour"},
        {{.file = "Bad", .skinName = "Bad"},
         true,
         "Sk/Bad.ini: [SkinName] SkinName \"Bad\": the picture "},
        {{.file = "Bad", .skinName = ""},
         false,
         "Sk/Bad.ini: [SkinName] SkinName is missing; the start-up skin is Tavro"},
        {{.file = "Other", .skinName = "Other"},
         false,
         "the skin description " + (program / "Sk/Bad.ini") + " cannot be found"},
        {{.file = "Bad", .skinName = "Bad"},
         false,
         "the skin description " + (program / "Sk/Bad.ini") +
             " is no file that can be read; the window keeps its look",
         "Sk/Bad.ini"},
        {{.file = "Bad", .skinName = "Bad"},
         false,
         "Sk/Bad.ini: [SkinName] SkinName \"Bad\": the picture " + (program / "Sk/Bad.jpg") +
             " cannot be used (",
         "Sk/Bad.jpg"},
        {{.file = "Bad", .skinName = "Bad"},
         false,
         "Sk/Bad.ini: [SkinName] SkinName \"Bad\": the picture " + (program / "Sk/Bad.bmp") +
             " cannot be used (",
         "Sk/Bad.bmp"},
    };
    for (const Case& c : cases) {
        // Removing Sk first means that each case sees only its own files.
        fs::remove_all(program / "Sk");
        WriteSkin(program.path(), c.skin);
        // WriteSkin's .bmp is replaced with text, so the description is read but its picture
        // cannot be used.
        if (c.notAPicture) WriteFile(program / "Sk/Bad.bmp", "this is text, not a picture");
        std::optional<testing_support::WatchedPipe> pipe;
        if (c.pipe) {
            // The written file is removed so that the pipe can take its path; the pipe is dropped
            // at the end of the iteration.
            fs::remove(program / c.pipe);
            pipe.emplace(program / c.pipe, testing_support::kPipePatience);
        }
        Settings("Bad");
        testing::internal::CaptureStderr();
        Start();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.said << "\n" << said;
        EXPECT_TRUE(frmMain1->Visible()) << c.said;
        if (pipe) EXPECT_FALSE(pipe->Opened()) << c.pipe << " was waited on";
        UnloadAll();
    }
}

TEST_F(SkinTest, ASkinOffEveryScreenLeavesACornerOfTheWindowOnOne) {
    fs::create_directories(program / "Skins");
    // The primary screen's available area is the rectangle the window must reach.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* top : {"-100000", "400000"}) {
        WriteSkin(program.path(), {.file = "Far", .skinName = "Far", .top = top, .seed = 2});
        Settings("Far");
        testing::internal::CaptureStderr();
        Start();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Sk/Far.ini: [Position] Top \"" + std::string(top) +
                            "\" puts the window off every screen"),
                  std::string::npos)
            << said;
        // The part of the window on that screen must be at least kOnScreenCorner in each
        // direction.
        QRect seen = frmMain1->window()->geometry() & screen;
        EXPECT_GE(seen.width(), kOnScreenCorner) << top;
        EXPECT_GE(seen.height(), kOnScreenCorner) << top;
        ExpectPlaced(2);  // the rest of the skin applies
        UnloadAll();
    }
    // A skin within reach keeps its place, without a word.
    WriteSkin(program.path(), {.file = "Near", .skinName = "Near", .top = "1500", .seed = 3});
    Settings("Near");
    testing::internal::CaptureStderr();
    Start();
    // A skin within reach may put nothing on stderr that contains "Kesto:".
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Kesto:"), std::string::npos);
    EXPECT_FLOAT_EQ(frmMain1->Top(), 1500);
}

// The screens are 0..800 × 0..600 and 800..1824 × 0..768, and the window is 300 × 200. Far above,
// y becomes -152, so that -152 + 200 = 48 pixels show. Far below the first screen it becomes 600 -
// 48 = 552. Right of the second screen x becomes 1824 - 48 = 1776, and left of the first 48 - 300
// = -252. A 20 × 10 window is placed whole at 768 - 10 = 758, and without screens nothing moves.
TEST(OnScreenPlace, MovesAWindowOffEveryScreenTheLeastWayOntoOne) {
    const QList<QRect> two = {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    struct Case {
        QRect window;
        QList<QRect> screens;
        QPoint place;
    } cases[] = {
        {QRect(100, 100, 300, 200), two, QPoint(100, 100)},      // on the first
        {QRect(-252, -152, 300, 200), two, QPoint(-252, -152)},  // a 48-pixel corner shows
        {QRect(100, -6667, 300, 200), two, QPoint(100, -152)},   // far above: down to a corner
        {QRect(100, 26667, 300, 200), two, QPoint(100, 552)},    // far below the first
        {QRect(5000, 700, 300, 200), two, QPoint(1776, 700)},    // right of the second
        {QRect(-5000, 300, 300, 200), two, QPoint(-252, 300)},   // left of the first
        {QRect(900, 5000, 20, 10), two, QPoint(900, 758)},       // a small window shows whole
        {QRect(100, -6667, 300, 200), {}, QPoint(100, -6667)},   // no screen: left as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnScreenPlace(c.window, c.screens), c.place) << c.window.y();
}

using HiddenPictures = PlayerTest;

TEST_F(HiddenPictures, OnlyTheExactSpellingsAreHiddenAndNothingIsReplaced) {
    std::string dir = program / "Skins";
    for (const char* n : {"Blue.Jpg", "Blue.Bmp", "Red.jpg", "Red.BMP", "Blue.Night.Jpg", "Old.Jpg",
                          "Old.JKwo", "Green1.gif", "Sky.jpeg"}) {
        WriteFile(dir + "/" + n, n);
    }
    frmMain1->RefreshAll();
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{"Blue.BKwo", "Blue.JKwo", "Blue.Night.Jpg", "Green1.gif",
                                        "Old.JKwo", "Old.Jpg", "Red.BMP", "Red.jpg", "Sky.jpeg"}));
    EXPECT_EQ(ReadFile(dir + "/Old.JKwo"), "Old.JKwo");   // not replaced
    EXPECT_EQ(ReadFile(dir + "/Blue.JKwo"), "Blue.Jpg");  // renamed, content kept
    std::string blue = "Blue";
    // RefreshExt("Blue") gives Blue's pictures back their .Jpg and .Bmp names.
    frmMain1->RefreshExt(blue);
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{"Blue.Bmp", "Blue.Jpg", "Blue.Night.Jpg", "Green1.gif",
                                        "Old.JKwo", "Old.Jpg", "Red.BMP", "Red.jpg", "Sky.jpeg"}));
    std::string none;
    // An empty name reveals nothing, and Blue's pictures are expected to be hidden again.
    frmMain1->RefreshExt(none);
    EXPECT_TRUE(fs::exists(dir + "/Blue.JKwo"));
    EXPECT_TRUE(fs::exists(dir + "/Blue.BKwo"));
}

TEST_F(HiddenPictures, WithoutTheFolderRefreshAllReturnsAndRefreshExtFails) {
    EXPECT_NO_THROW(frmMain1->RefreshAll());
    std::string name = "Blue";
    // Without the Skins folder, RefreshAll returns quietly but RefreshExt throws vb::RuntimeError.
    EXPECT_THROW(frmMain1->RefreshExt(name), vb::RuntimeError);
}

using AboutBox = PlayerTest;

TEST_F(AboutBox, TakesTheShapeOfItsPictureAndClosesOnAClick) {
    // About.bmp gives the box a 300-pixel face, which makes it 4500 twips wide and shapes it with
    // the hole.
    WriteFile(program / "About.bmp", Bytes(Face(2), "BMP"));
    frmAbout->Show();
    EXPECT_FLOAT_EQ(frmAbout->Width(), 4500);
    EXPECT_TRUE(Shaped(*frmAbout, 150, 50));
    EXPECT_FALSE(Shaped(*frmAbout, 150, 100));
    EXPECT_TRUE(frmAbout->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    frmAbout->Picture1.Click();
    // A click on Picture1 unloads the form, and showing it again loads it and shapes it again.
    EXPECT_FALSE(frmAbout.IsLoaded());
    // Opened again, it is loaded and shaped again.
    frmAbout->Show();
    EXPECT_TRUE(Shaped(*frmAbout, 150, 50));
    frmAbout->PicMainSkin.DblClick();
    EXPECT_FALSE(frmAbout.IsLoaded());
}

TEST_F(AboutBox, WithoutItsPictureItIsAPlainRectangle) {
    frmAbout->Show();
    // Without About.bmp the mask is empty, so the box stays a plain rectangle; a double-click on
    // the form unloads it.
    EXPECT_TRUE(frmAbout->window()->mask().isEmpty());
    EXPECT_TRUE(frmAbout->Visible());
    frmAbout->Form_DblClick();
    EXPECT_FALSE(frmAbout.IsLoaded());
}
