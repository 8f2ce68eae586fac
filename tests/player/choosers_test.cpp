/*
 * Drives the two skin choosers and the passcode window of the player in-process. Each test writes
 * skins or settings into the program folder through the fixtures, starts the player and shows a
 * chooser. It then clicks Apply, Cancel or Close, either by calling the handler or with simulated
 * mouse and key events. Results are read back from the list controls, the main window's face
 * picture, Settings.ini and the script's log of message boxes, compared before and after each
 * click to show what changed. SkinChooser builds on the skin fixture, while Passcode starts the
 * player in its SetUp so every test begins with it running.
 */
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/win/windowpos.h"
#include "player/Skins.h"
#include "player/frmLogin.h"
#include "player/frmSkin.h"
#include "tests/player/SkinFixture.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// Copies a list box's entries in order, from index 0 to ListCount()-1, so a whole list can be
// compared in one EXPECT_EQ; an empty list gives an empty vector.
std::vector<std::string> Items(const vb::ListBox& list) {
    std::vector<std::string> items;
    for (long i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
}

}  // namespace

class SkinChooser : public SkinTest {
protected:
    // The main window wears the face of the test skin of `seed`.
    static bool FaceIs(int seed) {
        // Converts the picture to RGB32 so it is compared with Face(seed) in one pixel format.
        return frmMain1->PicMainSkin.Picture().Image().convertToFormat(QImage::Format_RGB32) ==
               Face(seed);
    }
};

TEST_F(SkinChooser, ListsEverySkinOfSkAndStartsWithNothingChosen) {
    // notes.txt sits beside three .ini files; the expected list holds only the .ini files, named
    // without their extension.
    for (const char* n : {"Alpha.ini", "Beta.ini", "Gamma.ini", "notes.txt"})
        WriteFile(program / ("Sk/" + std::string(n)), "");
    frmSkin->Show();
    EXPECT_EQ(Items(frmSkin->ListSkin), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // ListIndex -1 means no entry is selected after Show.
    EXPECT_EQ(frmSkin->ListSkin.ListIndex(), -1);
    EXPECT_TRUE(IsTopMost(frmSkin->hWnd()));
}

TEST_F(SkinChooser, CloseKeepsTheListAndCancelListsTheFolderAgain) {
    WriteSkin(program.path(), {.file = "Alpha", .skinName = "Alpha", .seed = 1});
    Settings("Alpha");
    Start();
    // Settings.ini is read after Start, so anything written during start-up belongs to the
    // baseline.
    const std::string settings = ReadFile(program / "Settings.ini");
    frmSkin->Show();
    ASSERT_EQ(Items(frmSkin->ListSkin), std::vector<std::string>{"Alpha"});
    frmSkin->QuixLabel3_Click();  // Close
    EXPECT_TRUE(frmSkin.IsLoaded());
    EXPECT_FALSE(frmSkin->Visible());
    // Beta.ini appears while the form stays loaded, and the next Show still lists only Alpha: the
    // list is built when the form loads, not at each Show.
    WriteFile(program / "Sk/Beta.ini", "");
    frmSkin->Show();
    EXPECT_EQ(Items(frmSkin->ListSkin), std::vector<std::string>{"Alpha"});
    // Cancel unloads the form, so the Show after it loads a fresh form that reads the folder again
    // and finds Beta.
    frmSkin->QuixLabel2_Click();  // Cancel
    EXPECT_FALSE(frmSkin.IsLoaded());
    frmSkin->Show();
    EXPECT_EQ(Items(frmSkin->ListSkin), (std::vector<std::string>{"Alpha", "Beta"}));
    // Neither of them touches the start-up skin.
    EXPECT_EQ(ReadFile(program / "Settings.ini"), settings);
}

TEST_F(SkinChooser, ApplyOnAnEmptyListDoesNothing) {
    Start();
    const std::string settings = ReadFile(program / "Settings.ini");
    frmSkin->Show();
    ASSERT_EQ(frmSkin->ListSkin.ListCount(), 0);  // no folder Sk
    // QuixLabel5 is Apply here; with an empty list it must neither write Settings.ini nor hide
    // either window.
    frmSkin->QuixLabel5_Click();
    EXPECT_EQ(ReadFile(program / "Settings.ini"), settings);
    EXPECT_TRUE(frmMain1->Visible());
    EXPECT_TRUE(frmSkin->Visible());  // the window stays open
}

TEST_F(SkinChooser, TheSkinsChooserWithoutItsPictureIsAPlainWorkingRectangle) {
    WriteSkin(program.path(), {.file = "Tavro", .skinName = "Tavro", .seed = 1});
    // Ruby lives in the Skins folder with hidden pictures and seed 8, while Tavro in Sk is the
    // start-up skin, so only Ruby is offered by this chooser.
    WriteSkin(program.path(), {.file = "Ruby",
                               .skinName = "Ruby",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Hidden,
                               .seed = 8});
    Settings("Tavro");
    Start();
    Skins->Show();
    // Waits until the window is exposed so the mask and top-most checks see the real window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Skins->window()));
    EXPECT_TRUE(Skins->PicMainSkin.Picture().IsNone());
    // An empty mask means the window keeps its plain rectangle, as there is no picture to shape
    // it.
    EXPECT_TRUE(Skins->window()->mask().isEmpty());
    EXPECT_TRUE(IsTopMost(Skins->hWnd()));
    ASSERT_EQ(Items(Skins->List1), std::vector<std::string>{"Ruby"});
    Skins->List1.SetListIndex(0);
    // A real mouse click at (5,5) inside the label goes through the widget's event path instead of
    // calling the handler directly.
    QTest::mouseClick(Skins->QuixLabel1.widget(), Qt::LeftButton, {}, QPoint(5, 5));  // Apply
    // Applying from this chooser places skin 8 but keeps the chooser loaded and leaves
    // Settings.ini naming Tavro.
    ExpectPlaced(8);
    EXPECT_TRUE(Skins.IsLoaded());
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Tavro\r\n");
    // Cancel and Close both unload it.
    for (controls::QuixLabel* (*button)() :
         {+[] { return &Skins->QuixLabel2; }, +[] { return &Skins->QuixLabel3; }}) {
        // Show loads the form again after the previous pass unloaded it, and the button is looked
        // up through its function only after that; unary + turned each lambda into a plain
        // function pointer so both share one type.
        Skins->Show();
        QTest::mouseClick(button()->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(Skins.IsLoaded());
    }
}

// A chooser's list that takes the keyboard focus marks its first skin without choosing it: Apply
// acts as it does with nothing chosen.
TEST_F(SkinChooser, TheKeyboardFocusOnTheListChoosesNoSkin) {
    WriteSkin(program.path(), {.file = "Alpha", .skinName = "Alpha", .seed = 1});
    WriteSkin(program.path(), {.file = "Beta", .skinName = "Beta", .seed = 2});
    // Two skins in the Skins folder, both with hidden pictures and seed 8, so the More Skins list
    // has two entries.
    for (const char* n : {"Ruby", "Jade"}) {
        WriteSkin(program.path(), {.file = n,
                                   .skinName = n,
                                   .folder = "Skins",
                                   .pictures = Skin::Pictures::Hidden,
                                   .seed = 8});
    }
    // Beta, seed 2, is the start-up face; each Apply is judged by whether the face moves away from
    // it.
    Settings("Beta");
    Start();
    ASSERT_TRUE(FaceIs(2));
    // Gives the list keyboard focus and checks that Qt's current row became 0 while ListIndex
    // stays -1 and Text empty. An ASSERT inside this void lambda returns only from the lambda, not
    // from the test.
    auto focus = [](vb::Form& chooser, vb::ListBox& list) {
        chooser.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser.window()));
        auto* widget = static_cast<QListWidget*>(list.widget());
        list.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }));
        ASSERT_EQ(widget->currentRow(), 0);
        EXPECT_EQ(list.ListIndex(), -1);
        EXPECT_EQ(list.Text(), "");
    };
    // More Skins: Apply finds no skin name; the window keeps its face and says so.
    focus(*Skins, Skins->List1);
    vb::Dispatch("Apply", [] { Skins->QuixLabel1_Click(); });
    EXPECT_TRUE(FaceIs(2));
    EXPECT_TRUE(frmMain1->Visible());
    ASSERT_FALSE(script.Log().empty());
    // The last message box carries the refusal while the face is still seed 2.
    EXPECT_EQ(script.Log().back().prompt,
              "No skin is chosen. Choose a skin in the list, then Apply.");
    // Choose Skins: Apply chooses the first skin, applies it and remembers it.
    focus(*frmSkin, frmSkin->ListSkin);
    // Choose Skins takes the focused first row, Alpha, as its choice: ListIndex becomes 0, the
    // face becomes seed 1 and Settings.ini now names Alpha.
    frmSkin->QuixLabel5_Click();
    EXPECT_EQ(frmSkin->ListSkin.ListIndex(), 0);
    EXPECT_TRUE(FaceIs(1));
    EXPECT_EQ(ReadFile(program / "Settings.ini"), "[Configuration]\r\nSkin=Alpha\r\n");
}

// A refused Apply says why in its message box and the click ends there, with nothing more on
// stderr than the skin's own story; nothing is remembered.
TEST_F(SkinChooser, ARefusedApplySaysWhyAndTheClickReportsNothingElse) {
    WriteSkin(program.path(), {.file = "Alpha", .skinName = "Alpha", .seed = 1});
    // NoPlace omits its PgL key, which Apply refuses with a message naming [Settings] PgL.
    WriteSkin(program.path(), {.file = "NoPlace", .skinName = "NoPlace", .omit = {"PgL"}});
    WriteSkin(program.path(), {.file = "Ruby",
                               .skinName = "Ruby",
                               .folder = "Skins",
                               .pictures = Skin::Pictures::Hidden,
                               .seed = 8});
    // Gone is written so it gets listed; its description is deleted below, once the list exists.
    WriteSkin(program.path(), {.file = "Gone", .skinName = "Gone", .folder = "Skins"});
    Settings("Alpha");
    Start();
    ASSERT_TRUE(FaceIs(1));
    const std::string settings = ReadFile(program / "Settings.ini");
    // Each case names the chooser, its list and its Apply label, the row to select (-1 for none),
    // the expected start of the prompt and a stderr text. In Skins, Gone is row 0; in Sk, NoPlace
    // is row 1.
    struct Case {
        const char* name;
        vb::Form& chooser;
        vb::ListBox& list;
        controls::QuixLabel& apply;
        long chosen;
        std::string said;
        std::string story;  // what stderr tells besides, if anything
    } cases[] = {
        {"nothing chosen", *Skins, Skins->List1, Skins->QuixLabel1, -1,
         "No skin is chosen. Choose a skin in the list, then Apply.", ""},
        {"a description gone", *Skins, Skins->List1, Skins->QuixLabel1, 0,
         "The skin \"Gone\" cannot be applied: its description Skins/Gone.ini cannot be found.",
         "Skins/Gone.ini cannot be found"},
        {"a place missing", *frmSkin, frmSkin->ListSkin, frmSkin->QuixLabel5, 1,
         "The skin \"NoPlace\" cannot be applied: [Settings] PgL is missing.",
         "Sk/NoPlace.ini: [Settings] PgL is missing"},
    };
    fs::remove(program / "Skins/Gone.ini");  // after the list was made
    for (const Case& c : cases) {
        c.chooser.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.chooser.window())) << c.name;
        c.list.SetListIndex(c.chosen);
        // The log size before the click lets the check demand exactly one new message box.
        const size_t boxes = script.Log().size();
        // Stderr is captured only around the click, so the checks see just what this Apply
        // printed.
        testing::internal::CaptureStderr();
        QTest::mouseClick(c.apply.widget(), Qt::LeftButton, {}, QPoint(5, 5));
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(script.Log().size(), boxes + 1) << c.name;
        // rfind(said, 0) == 0 checks that the prompt starts with the expected text, allowing more
        // after it.
        EXPECT_EQ(script.Log().back().prompt.rfind(c.said, 0), 0u) << script.Log().back().prompt;
        // No run-time error may be printed: the refusal ends in the message box.
        EXPECT_EQ(told.find("run-time error"), std::string::npos) << c.name << "\n" << told;
        if (c.story.empty()) {
            // With no story expected, no line tagged Kesto: may appear at all.
            EXPECT_EQ(told.find("Kesto:"), std::string::npos) << c.name << "\n" << told;
        } else {
            EXPECT_NE(told.find(c.story), std::string::npos) << c.name << "\n" << told;
        }
        EXPECT_TRUE(FaceIs(1)) << c.name;
        EXPECT_TRUE(frmMain1->Visible()) << c.name;
        EXPECT_TRUE(c.chooser.Visible()) << c.name;  // the chooser stays open
    }
    // After all three refusals Settings.ini is byte for byte what it was after Start.
    EXPECT_EQ(ReadFile(program / "Settings.ini"), settings);
}

class Passcode : public PlayerTest {
protected:
    // Starts the player before each test so frmLogin and Skins can be shown at once.
    void SetUp() override {
        PlayerTest::SetUp();
        Start();
    }
    // The passcode control's widget is a QLineEdit, so QTest can type into it and read its focus
    // and display text.
    static QLineEdit* Edit() { return static_cast<QLineEdit*>(frmLogin->txtPassword.widget()); }
};

TEST_F(Passcode, OnlyTheExactPasscodeOpensTheSkinsChooser) {
    // Only the exact lowercase word opens; a change of case, a trailing space, a missing last
    // letter and empty input each get the wrong-passcode box.
    struct Case {
        const char* typed;
        bool opens;
    } cases[] = {{"marbled", true},   {"Marbled", false}, {"MARBLED", false},
                 {"marbled ", false}, {"marble", false},  {"", false}};
    for (const Case& c : cases) {
        frmLogin->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmLogin->window()));
        // Each pass types into a freshly shown window, since the previous pass unloaded it.
        QTest::keyClicks(Edit(), c.typed);
        const size_t boxes = script.Log().size();
        frmLogin->cmdOK_Click();
        if (c.opens) {
            EXPECT_FALSE(frmLogin.IsLoaded()) << c.typed;
            EXPECT_TRUE(Skins.IsLoaded() && Skins->Visible()) << c.typed;
            // A right passcode opens the chooser without any message box.
            EXPECT_EQ(script.Log().size(), boxes) << c.typed;
            // The chooser is unloaded so the next case starts without it.
            vb::Unload(*Skins);
            continue;
        }
        ASSERT_EQ(script.Log().size(), boxes + 1) << c.typed;
        const vb::DialogRecord& box = script.Log().back();
        EXPECT_EQ(box.kind, "MsgBox");
        EXPECT_EQ(box.prompt, "Wrong Passcode");
        EXPECT_EQ(box.title, "Error..!");
        EXPECT_EQ(box.buttons, vb::vbOKOnly);
        // The window stays, with the typed text selected and focused, so typing replaces it.
        EXPECT_TRUE(frmLogin.IsLoaded()) << c.typed;
        EXPECT_FALSE(Skins.IsLoaded()) << c.typed;
        EXPECT_EQ(frmLogin->txtPassword.SelStart(), 0) << c.typed;
        // SelLength equals the typed length, so the whole attempt is selected; for the empty case
        // both are 0.
        EXPECT_EQ(frmLogin->txtPassword.SelLength(), static_cast<long>(strlen(c.typed)));
        EXPECT_TRUE(Edit()->hasFocus()) << c.typed;
        // Unloading resets the window, so the next case types into an empty box.
        vb::Unload(*frmLogin);
    }
}

TEST_F(Passcode, TypingAfterAWrongPasscodeReplacesItAndEveryAttemptMayFollow) {
    frmLogin->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmLogin->window()));
    // Two wrong attempts in a row without showing the window again; each leaves its text selected,
    // so the next keyClicks replace it instead of appending.
    for (const char* wrong : {"Marbled", "x"}) {
        QTest::keyClicks(Edit(), wrong);
        frmLogin->cmdOK_Click();
    }
    QTest::keyClicks(Edit(), "marbled");
    // Text holds only the last attempt, so the earlier ones were replaced.
    EXPECT_EQ(frmLogin->txtPassword.Text(), "marbled");
    frmLogin->cmdOK_Click();
    EXPECT_FALSE(frmLogin.IsLoaded());
    EXPECT_TRUE(Skins->Visible());
    // Two message boxes, one per wrong attempt, and none for the right one.
    EXPECT_EQ(script.Log().size(), 2u);
}

TEST_F(Passcode, EnterPressesOKAndEscapePressesCancelInTheModalWindow) {
    // Return and keypad Enter must open the chooser; Escape must not.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::Key_Return, {}, true},
                 {Qt::Key_Enter, Qt::KeypadModifier, true},
                 {Qt::Key_Escape, {}, false}};
    for (const Case& c : cases) {
        // As the menu shows it: modally; the show returns when the window is gone.
        QTimer::singleShot(0, [&c] {
            // Queued with a zero timer so it runs inside the modal Show's event loop, once the
            // window is up.
            EXPECT_TRUE(QTest::qWaitForWindowActive(frmLogin->window()));
            QTest::keyClicks(Edit(), "marbled");
            QTest::keyClick(frmLogin->window(), c.key, c.modifiers);
        });
        // A key that presses nothing fails the test instead of keeping the window open.
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Hiding the window ends the modal Show, so the test goes on and reports timedOut.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            frmLogin->Hide();
        });
        watchdog.start(10000);
        // Blocks until the window is gone, closed by the key or by the watchdog.
        frmLogin->Show(vb::vbModal);
        EXPECT_FALSE(timedOut) << c.key;
        EXPECT_FALSE(frmLogin.IsLoaded()) << c.key;
        // Cancel does nothing else.
        EXPECT_EQ(Skins.IsLoaded() && Skins->Visible(), c.opens) << c.key;
        // Whatever is still loaded is unloaded so each case starts alike.
        if (Skins.IsLoaded()) vb::Unload(*Skins);
        if (frmLogin.IsLoaded()) vb::Unload(*frmLogin);
    }
    // No key raises a message box: the passcode is right each time and Escape asks nothing.
    EXPECT_TRUE(script.Log().empty());
}

TEST_F(Passcode, TheWindowIsCentredTopmostMaskedAndStartsEmptyEachTime) {
    frmLogin->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmLogin->window()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget* w = frmLogin->window();
    // The window's centre must lie within one pixel of the primary screen's centre, allowing for
    // halving odd sizes in integers.
    EXPECT_LE(std::abs(w->x() + w->width() / 2 - screen.center().x()), 1);
    EXPECT_LE(std::abs(w->y() + w->height() / 2 - screen.center().y()), 1);
    EXPECT_TRUE(IsTopMost(frmLogin->hWnd()));
    EXPECT_EQ(frmLogin->Caption(), "Login");
    EXPECT_EQ(frmLogin->QuixLabel4.Caption(), "Enter Passcode");
    QTest::keyClicks(Edit(), "secret");
    // Each typed character is shown as #, six for six.
    EXPECT_EQ(Edit()->displayText(), "######");
    frmLogin->cmdCancel_Click();
    EXPECT_FALSE(frmLogin.IsLoaded());
    // Cancel unloaded the form, so this read sees the form loaded anew.
    EXPECT_EQ(frmLogin->txtPassword.Text(), "");  // nothing remembers the last attempt
}
