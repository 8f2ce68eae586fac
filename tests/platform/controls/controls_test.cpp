/*
 * Drives the controls on a `vb::Form` through their properties and through synthetic Qt events:
 * label colour parsing, caption display and back styles, progress bar values set by code and by
 * the mouse, fader opacity with a manual and a real timer clock, and the common open dialog. The
 * dialog is tested both with scripted answers and through a real file dialog operated by a
 * simulated user. Run-time errors are caught with `ErrorOf` and compared by their number.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/controls/CommonDialog.h"
#include "platform/controls/Fader.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/QuixLabel.h"
#include "platform/vb/Dialogs.h"
#include "platform/vb/Error.h"
#include "platform/vb/Form.h"
#include "platform/vb/Timer.h"
#include "tests/support/run_time_errors.h"
#include "tests/support/test_support.h"

using controls::ColorFromText;

using testing_support::ErrorOf;

namespace {

// The base form is built before these members, so each control gets a form that already exists as
// its owner, along with its name.
class ControlsForm : public vb::Form {
public:
    controls::QuixLabel Label1{this, "Label1", "&Apply"};
    controls::ProgressG1 vol{this, "vol"};
    controls::Fader Fader1{this, "Fader1"};
    controls::CommonDialog CommonDialog1{this, "CommonDialog1"};
    ControlsForm() : vb::Form("ControlsForm", "") {}
};

// Sends a mouse event synchronously at (x, 2) in widget pixels. A move reports no button of its
// own and only `buttons` held, while a press or release reports the left button.
void Press(QWidget* w, QEvent::Type type, double x, Qt::MouseButtons buttons) {
    Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, 2), w->mapToGlobal(QPointF(x, 2)), b, buttons, {});
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(QuixLabelColours, TakesTheRunTimesAndTheWebsForms) {
    struct Case {
        const char* text;
        COLORREF colour;
    } cases[] = {
        {"&H00FFFFFF&", RGB(255, 255, 255)},     {"&H000000FF&", RGB(255, 0, 0)},
        {"&H00FF0000&", RGB(0, 0, 255)},         {"&HFF00", RGB(0, 255, 0)},
        {"&h80ff&", RGB(255, 128, 0)},           {"255", RGB(255, 0, 0)},
        {"16777215", RGB(255, 255, 255)},        {"0", RGB(0, 0, 0)},
        {"  &H00C0C0C0&  ", RGB(192, 192, 192)}, {"#FF8000", RGB(255, 128, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorFromText(c.text), c.colour) << c.text;
}

TEST(QuixLabelColours, RefusesEverythingElse) {
    for (const char* bad :
         {"", "red", "&H", "&H1000000&", "16777216", "-1", "#FFF", "12.5", "&HGG&"}) {
        EXPECT_EQ(ErrorOf([&] { ColorFromText(bad); }), vb::vbErrInvalidPropertyValue) << bad;
    }
    ControlsForm f;
    f.Label1.SetForeColor(RGB(1, 2, 3));
    EXPECT_EQ(ErrorOf([&] { f.Label1.SetForeColor(std::string("blue")); }),
              vb::vbErrInvalidPropertyValue);
    EXPECT_EQ(f.Label1.ForeColor(), RGB(1, 2, 3));  // a refused colour keeps the old one
}

TEST(QuixLabel, ShowsItsCaptionWithoutAccessKeyMarksAndSymbolGlyphs) {
    ControlsForm f;
    // The widget shows the caption without its access-key mark while `Caption` keeps it. With the
    // symbol font, the shown glyphs replace the byte, but `Caption` returns the byte unchanged.
    auto* label = static_cast<QLabel*>(f.Label1.widget());
    EXPECT_EQ(label->text(), "Apply");
    EXPECT_EQ(f.Label1.Caption(), "&Apply");
    vb::Font webdings;
    webdings.name = "Webdings";
    f.Label1.SetFont(webdings);
    f.Label1.SetCaption("\x3B");
    EXPECT_EQ(label->text(), QString::fromUtf8("\u25AE\u25AE"));  // pause
    EXPECT_EQ(f.Label1.Caption(), "\x3B");
}

TEST(QuixLabel, AnOpaqueLabelShowsItsBackColourAndATransparentOneItsForm) {
    ControlsForm f;
    f.SetBackColor(RGB(10, 20, 30));
    f.window()->resize(200, 100);
    // At 15 twips to a pixel, 1500 by 600 twips is 100 by 40 pixels, so pixel (50, 20) lies inside
    // the label. The empty caption and the hidden bar keep anything else from painting there.
    f.Label1.Move(0, 0, 1500, 600);  // 100 x 40 pixels
    f.Label1.SetCaption("");
    f.vol.SetVisible(false);
    f.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window()));
    auto at = [&] { return f.window()->grab().toImage().pixelColor(50, 20); };
    EXPECT_EQ(at(), QColor(10, 20, 30));
    f.Label1.SetBackColor(RGB(52, 62, 82));
    // Back style 1 paints the label's own colour, and 0 lets the form's colour through.
    f.Label1.SetBackStyle(1);
    EXPECT_EQ(at(), QColor(52, 62, 82));
    f.Label1.SetBackStyle(0);
    EXPECT_EQ(at(), QColor(10, 20, 30));
}

TEST(ProgressBar, TakesWholeNumbersAndRaisesChangeOnEveryChange) {
    ControlsForm f;
    int changes = 0;
    f.vol.Change = [&] { ++changes; };
    f.vol.SetMax(2500);
    f.vol.SetValue(2400);
    // Setting the same value again raises no Change, so the count stays at 1.
    f.vol.SetValue(2400);
    EXPECT_EQ(changes, 1);
    f.vol.SetValue(40000);  // beyond Max: kept, shown full
    EXPECT_EQ(f.vol.Value(), 40000);
}

TEST(ProgressBar, PressingOrDraggingSetsTheValueAndReportsTwips) {
    ControlsForm f;
    // 1140 twips over 15 is 76 pixels. Pressing at pixel 38, half the width, sets 1250 of 2500,
    // and MouseDown reports x in twips, 38 times 15 = 570, with button 1. Dragging to the end sets
    // Max, each change is followed by a Scroll, and the release and the buttonless move add
    // nothing.
    f.vol.Move(0, 0, 1140, 105);  // 76 pixels wide
    f.vol.SetMax(2500);
    std::vector<std::string> seen;
    f.vol.Change = [&] { seen.push_back("change " + std::to_string(f.vol.Value())); };
    f.vol.Scroll = [&] { seen.push_back("scroll"); };
    f.vol.MouseDown = [&](int b, int, float x, float) {
        seen.push_back("down " + std::to_string(b) + " " + std::to_string(int(x)));
    };
    QWidget* w = f.vol.widget();
    Press(w, QEvent::MouseButtonPress, 38, Qt::LeftButton);
    Press(w, QEvent::MouseMove, 76, Qt::LeftButton);
    Press(w, QEvent::MouseButtonRelease, 76, Qt::NoButton);
    Press(w, QEvent::MouseMove, 10, Qt::NoButton);  // no button held: no change
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 570", "change 1250", "scroll", "change 2500",
                                              "scroll"}));
}

TEST(Fader, SetsTheWindowsOpacityAtOnceAndFades) {
    // With the manual clock, a fade finishes before the call returns, so no waiting is needed.
    // Fading out changes only the opacity, not Level, and fading in returns to Level.
    vb::TimerClock::UseManual(true);
    ControlsForm f;
    f.Fader1.SetLevel(60);
    EXPECT_NEAR(f.Fader1.Opacity(), 60, 0.5);
    f.Fader1.FadeOut();
    EXPECT_NEAR(f.Fader1.Opacity(), 0, 0.5);
    EXPECT_EQ(f.Fader1.Level(), 60);
    f.Fader1.FadeIn();
    EXPECT_NEAR(f.Fader1.Opacity(), 60, 0.5);
    EXPECT_EQ(ErrorOf([&] { f.Fader1.SetLevel(101); }), vb::vbErrInvalidPropertyValue);
    vb::TimerClock::UseManual(false);
}

TEST(Fader, RealFadesReachTheirEnds) {
    ControlsForm f;
    f.Show();
    // With the real clock, `FadeOut` blocks until the window is transparent, while `FadeIn`
    // returns early and is waited on for up to 10 s.
    f.Fader1.SetFadeOutSpeed(10);
    f.Fader1.SetFadeInSpeed(10);
    f.Fader1.SetLevel(80);
    f.Fader1.FadeOut();  // returns when transparent
    EXPECT_NEAR(f.Fader1.Opacity(), 0, 0.5);
    f.Fader1.FadeIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Fader1.Opacity() > 79; }, 10000));
    EXPECT_NEAR(f.Fader1.Opacity(), 80, 0.5);
}

TEST(CommonDialog, GivesOneFileOrTheFolderAndEachNameSeparatedByNul) {
    ControlsForm f;
    auto& d = f.CommonDialog1;
    d.SetFlags(controls::cdlOFNExplorer | controls::cdlOFNAllowMultiselect |
               controls::cdlOFNHideReadOnly);
    d.SetCancelError(true);
    vb::DialogScript script;
    // Answers are used by the calls to `ShowOpen` in order. One file gives its full path and
    // title; several give the folder and then each name, separated by NULs, which is why the
    // expected strings are given explicit lengths (24 and 16) to keep the NULs. Under the root
    // folder "/", the folder part is "/" alone.
    script.AnswerShowOpen({"/music/one.mp3"});
    script.AnswerShowOpen({"/music/a.mp3", "/music/b.wav", "/music/c.dat"});
    script.AnswerShowOpen({"/root.mp3", "/x.wav"});
    script.AnswerShowOpen({});  // Cancel

    d.ShowOpen();
    EXPECT_EQ(d.FileName(), "/music/one.mp3");
    EXPECT_EQ(d.FileTitle(), "one.mp3");
    d.ShowOpen();
    EXPECT_EQ(d.FileName(), std::string("/music\0a.mp3\0b.wav\0c.dat", 24));
    d.ShowOpen();
    EXPECT_EQ(d.FileName(), std::string("/\0root.mp3\0x.wav", 16));
    d.SetFileName("");
    // An empty answer is a cancel: with CancelError it raises vbErrCancel and leaves the cleared
    // FileName, and without CancelError it returns quietly.
    EXPECT_EQ(ErrorOf([&] { d.ShowOpen(); }), vb::vbErrCancel);
    EXPECT_EQ(d.FileName(), "");
    d.SetCancelError(false);
    EXPECT_EQ(ErrorOf([&] { d.ShowOpen(); }), 0);
}

TEST(CommonDialog, FiltersMatchWithoutRegardToCase) {
    // The filter is split on '|' into description and pattern pairs. `CaseInsensitivePatterns`
    // splits on ';', trims each pattern, drops empty ones, turns each letter into a bracket pair
    // of both cases and joins them with spaces.
    auto filters =
        controls::CommonDialog::ParseFilter("MP3 sounds (*.mp3)|*.mp3|Movie files|*.dat; *.avi");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].first, "Movie files");
    EXPECT_EQ(filters[1].second, "*.dat; *.avi");
    EXPECT_EQ(controls::CommonDialog::CaseInsensitivePatterns("*.dat; *.avi;"),
              "*.[dD][aA][tT] *.[aA][vV][iI]");
}

namespace {

// A person at the next open dialog: notes the folder it opened in, goes to `folder`, waits for its
// files to be listed, types `text` into the name box and presses the Open button. A message box
// that the press brings up is noted and closed; a dialog that the press did not close is then
// cancelled.
struct DialogUser {
    QString openedIn, message;
    void Types(const QString& folder, const QString& text) {
        message.clear();
        // The zero-time shot runs once `ShowOpen`'s modal loop is running, so `Types` must be
        // called before `ShowOpen`. The inner shot runs inside the loop of any message box that
        // the click opens.
        QTimer::singleShot(0, [this, folder, text] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            openedIn = dialog->directory().absolutePath();
            dialog->setDirectory(folder);
            // A person types once the folder's files are listed.
            auto* list = dialog->findChild<QListView*>("listView");
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [list] { return list->model()->rowCount(list->rootIndex()) > 0; }, 5000));
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_TRUE(edit && buttons);
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            QTest::keyClicks(edit, text);
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            EXPECT_TRUE(open->isEnabled());
            QTimer::singleShot(0, [this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    message = box->text();
                    box->reject();
                }
            });
            open->click();
            // Rejecting a dialog still shown lets `ShowOpen` return even when the typed names were
            // refused.
            if (dialog->isVisible()) dialog->reject();  // the click did not close it
        });
    }
};

}  // namespace

TEST(CommonDialog, TakesTypedNamesOfFilesThatDoNotExistAndOpensWhereTheLastChoiceWas) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "there.mp3", "x");
    ControlsForm f;
    auto& d = f.CommonDialog1;
    d.SetFlags(controls::cdlOFNExplorer | controls::cdlOFNAllowMultiselect |
               controls::cdlOFNHideReadOnly);
    d.SetFilter("MP3 sounds (*.mp3)|*.mp3");
    DialogUser user;
    const QString folder = QString::fromStdString(dir.path());
    // Without FileMustExist, a name of no existing file is returned beside one that exists.
    user.Types(folder, "\"there.mp3\" \"new one.mp3\"");
    d.ShowOpen();
    EXPECT_EQ(d.FileName(), dir.path() + std::string("\0there.mp3\0new one.mp3", 22));
    // The second dialog is expected to open in the folder of the previous choice, which `openedIn`
    // records before the user moves.
    user.Types(folder, "new one.mp3");
    d.ShowOpen();
    EXPECT_EQ(user.openedIn.toStdString(), dir.path());
    EXPECT_EQ(d.FileName(), dir / "new one.mp3");
    EXPECT_EQ(d.FileTitle(), "new one.mp3");
}

TEST(CommonDialog, ReturnsEveryTypedNameThatExistsInTheOrderTypedWhetherListedOrNot) {
    testing_support::TempDir dir;
    for (const char* name : {"cbr30.mp3", "vbr.mp3", "clip.mp4", "tone15.ogg", "sub/deep.mp3"}) {
        testing_support::WriteFile(dir / name, "x");
    }
    ControlsForm f;
    auto& d = f.CommonDialog1;
    // The filter lists the MP3 files only.
    d.SetFilter("Sounds (*.mp3;*.wav;)|*.mp3;*.wav;|Movies (*.dat; *.avi)|*.dat; *.avi");
    const long flags =
        controls::cdlOFNExplorer | controls::cdlOFNAllowMultiselect | controls::cdlOFNHideReadOnly;
    struct Case {
        long flags;
        const char* typed;
        std::vector<std::string> returned;  // the names after the folder; none: nothing returned
        const char* message;                // the dialog's message, "" for none
    } cases[] = {
        {flags, R"("cbr30.mp3" "clip.mp4")", {"cbr30.mp3", "clip.mp4"}, ""},
        {flags,
         R"("cbr30.mp3" "vbr.mp3" "clip.mp4" "tone15.ogg")",
         {"cbr30.mp3", "vbr.mp3", "clip.mp4", "tone15.ogg"},
         ""},
        {flags, R"("vbr.mp3" "cbr30.mp3")", {"vbr.mp3", "cbr30.mp3"}, ""},
        {flags, R"("tone15.ogg" "clip.mp4")", {"tone15.ogg", "clip.mp4"}, ""},
        {flags, R"("sub/deep.mp3" "clip.mp4")", {"sub/deep.mp3", "clip.mp4"}, ""},
        // Where the names must exist, they are returned when they do; one that names no file
        // gets the dialog's message and nothing is returned.
        {flags | controls::cdlOFNFileMustExist,
         R"("clip.mp4" "vbr.mp3")",
         {"clip.mp4", "vbr.mp3"},
         ""},
        {flags | controls::cdlOFNFileMustExist,
         R"("vbr.mp3" "gone.mp4")",
         {},
         "gone.mp4\nFile not found.\nPlease verify the correct file name was given."},
    };
    DialogUser user;
    for (const auto& c : cases) {
        d.SetFlags(c.flags);
        // Clearing FileName first means a case that returns nothing must leave it empty. Names
        // come back in the order typed, including ones the filter hides and one in a subfolder.
        d.SetFileName("");
        user.Types(QString::fromStdString(dir.path()), c.typed);
        d.ShowOpen();
        std::string expected;
        if (!c.returned.empty()) expected = dir.path();
        for (const auto& name : c.returned) expected += '\0' + name;
        EXPECT_EQ(d.FileName(), expected) << c.typed;
        EXPECT_EQ(user.message.toStdString(), c.message) << c.typed;
    }
    // One typed name that the filter does not list.
    d.SetFlags(flags);
    // A single typed name the filter does not list is still returned as a full path with its
    // title.
    user.Types(QString::fromStdString(dir.path()), "clip.mp4");
    d.ShowOpen();
    EXPECT_EQ(d.FileName(), dir / "clip.mp4");
    EXPECT_EQ(d.FileTitle(), "clip.mp4");
}
