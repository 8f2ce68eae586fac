#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <functional>

#include "platform/vb/Error.h"
#include "platform/vb/Form.h"
#include "platform/vb/Intrinsics.h"
#include "tests/support/run_time_errors.h"
#include "tests/support/test_support.h"

using testing_support::ErrorOf;

namespace {

// A form holding one of each control tested here, with a counter for every event a test checks.
class ListForm : public vb::Form {
public:
    vb::ListBox List1{this, "List1"};
    vb::CheckBox Check1{this, "Check1", "Mute"};
    vb::PictureBox Pic{this, "Pic"};
    vb::Label Label1{this, "Label1", "caption"};
    vb::Image Image1{this, "Image1"};
    // Each List1 Click appends the ListIndex at that moment, so the vector shows both how many
    // Clicks fired and what the index was at each one.
    std::vector<long> clicks;
    int checkClicks = 0;
    int formDowns = 0;
    // Counts presses that reach the form itself; the mouse tests need this to stay zero while a
    // control is pressed.
    void Form_MouseDown(int, int, float, float) override { ++formDowns; }
    ListForm() : vb::Form("ListForm", "") {
        List1.Click = [this] { clicks.push_back(List1.ListIndex()); };
        Check1.Click = [this] { ++checkClicks; };
    }
};

}  // namespace

TEST(ListBox, AcceptsAnIndexFromMinusOneToTheLastAndRefusesTheRest) {
    ListForm f;
    for (const char* s : {"a", "b", "c"}) f.List1.AddItem(s);
    // Index 2 is the last of three entries, so it is the top of the accepted range -1..2.
    f.List1.SetListIndex(2);
    EXPECT_EQ(f.List1.Text(), "c");
    EXPECT_EQ(ErrorOf([&] { f.List1.SetListIndex(3); }), vb::vbErrInvalidPropertyValue);
    EXPECT_EQ(ErrorOf([&] { f.List1.SetListIndex(-2); }), vb::vbErrInvalidPropertyValue);
    EXPECT_EQ(f.List1.ListIndex(), 2);  // a refused index keeps the selection
    f.List1.SetListIndex(-1);
    EXPECT_EQ(f.List1.Text(), "");
    // 2 comes from SetListIndex(2) and -1 from SetListIndex(-1); the two refused indexes add
    // nothing between them.
    EXPECT_EQ(f.clicks, (std::vector<long>{2, -1}));  // refusals raise no Click
}

TEST(ListBox, ClickFollowsEveryChangeOfTheSelectionByUserOrCode) {
    ListForm f;
    for (const char* s : {"a", "b", "c"}) f.List1.AddItem(s);
    // The first call moves from no selection (-1) to 0, so it raises the first Click.
    f.List1.SetListIndex(0);
    f.List1.SetListIndex(0);  // no change, no Click
    auto* list = static_cast<QListWidget*>(f.List1.widget());
    // Setting the current row on the QListWidget goes around SetListIndex, the way a user's choice
    // would, and must still raise Click.
    list->setCurrentRow(1);  // as the user does
    EXPECT_EQ(f.List1.ListIndex(), 1);
    EXPECT_EQ(f.clicks, (std::vector<long>{0, 1}));
}

TEST(ListBox, AddAndRemoveKeepTheSelectionOnItsEntry) {
    ListForm f;
    for (const char* s : {"a", "b", "c"}) f.List1.AddItem(s);
    f.List1.SetListIndex(1);
    // Inserting at 0 pushes "b" from row 1 to row 2, and the index follows it there.
    f.List1.AddItem("first", 0);
    EXPECT_EQ(f.List1.ListIndex(), 2);
    EXPECT_EQ(f.List1.Text(), "b");
    f.List1.RemoveItem(0);
    EXPECT_EQ(f.List1.Text(), "b");
    // After the earlier RemoveItem(0) the list is a, b, c and "b" sits at 1; removing it leaves a,
    // c with no selection.
    f.List1.RemoveItem(1);  // the selected entry goes: no selection
    EXPECT_EQ(f.List1.ListIndex(), -1);
    EXPECT_EQ(f.List1.ListCount(), 2);
    EXPECT_EQ(f.List1.List(1), "c");
    // Reading past the end gives an empty string, while RemoveItem and AddItem out of range raise
    // errors.
    EXPECT_EQ(f.List1.List(7), "");
    EXPECT_EQ(ErrorOf([&] { f.List1.RemoveItem(5); }), vb::vbErrInvalidProcedureCall);
    // With two entries the valid insert positions are 0..2, so 9 is refused.
    EXPECT_EQ(ErrorOf([&] { f.List1.AddItem("x", 9); }), vb::vbErrInvalidProcedureCall);
    f.List1.Clear();
    EXPECT_EQ(f.List1.ListCount(), 0);
    EXPECT_EQ(f.List1.ListIndex(), -1);
}

TEST(ListBox, MultiSelectKeepsOneMarkPerEntry) {
    ListForm f;
    f.List1.SetMultiSelect(true);
    for (const char* s : {"mp3", "wav", "wma"}) f.List1.AddItem(s);
    // In multi-select mode each entry keeps its own mark, so clearing entry 1 must leave 0 and 2
    // marked.
    for (long i = 0; i < f.List1.ListCount(); ++i) f.List1.SetSelected(i, true);
    f.List1.SetSelected(1, false);
    EXPECT_TRUE(f.List1.Selected(0));
    EXPECT_FALSE(f.List1.Selected(1));
    EXPECT_TRUE(f.List1.Selected(2));
}

TEST(CheckBox, ClickFollowsEveryChangeOfTheValue) {
    ListForm f;
    f.Check1.SetValue(1);
    f.Check1.SetValue(1);
    f.Check1.SetValue(0);
    // Of the three SetValue calls, only the first and third change the value, so two Clicks fire.
    EXPECT_EQ(f.checkClicks, 2);
    EXPECT_EQ(ErrorOf([&] { f.Check1.SetValue(3); }), vb::vbErrInvalidPropertyValue);
}

TEST(PictureBox, SizesToItsPictureAndReadsItsPixels) {
    ListForm f;
    // A 4x3 red picture with one blue pixel at (1, 2), so Point can be checked both on that pixel
    // and off it.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    img.setPixel(1, 2, qRgb(0, 0, 255));
    f.Pic.SetBorderStyle(0);
    f.Pic.SetAutoSize(true);
    f.Pic.SetScaleMode(vb::vbPixels);
    f.Pic.SetPicture(vb::Picture::FromImage(img));
    // AutoSize makes the box fit the picture: 4 pixels wide gives 60 twips, which is 15 twips per
    // pixel.
    EXPECT_FLOAT_EQ(f.Pic.Width(), 60);
    EXPECT_FLOAT_EQ(f.Pic.ScaleWidth(), 4);
    EXPECT_FLOAT_EQ(f.Pic.ScaleHeight(), 3);
    EXPECT_EQ(f.Pic.Point(1, 2), static_cast<long>(RGB(0, 0, 255)));
    EXPECT_EQ(f.Pic.Point(0, 0), static_cast<long>(RGB(255, 0, 0)));
    // Pixel columns run 0..3, so x = 4 is outside the picture and Point returns -1.
    EXPECT_EQ(f.Pic.Point(4, 0), -1);
    // The pressed look adds a border around the same inner picture.
    f.Pic.SetBorderStyle(1);
    // With the border the outer width goes from 60 to 120 twips, while the inner scale stays 4
    // pixels wide.
    EXPECT_FLOAT_EQ(f.Pic.Width(), 120);
    EXPECT_FLOAT_EQ(f.Pic.ScaleWidth(), 4);
}

TEST(Mouse, ControlsReportTheRunTimesButtonsAndTwips) {
    ListForm f;
    f.Pic.Move(0, 0, 1500, 1500);
    std::vector<std::string> seen;
    f.Pic.MouseDown = [&](int b, int s, float x, float y) {
        seen.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " +
                       std::to_string(int(x)) + " " + std::to_string(int(y)));
    };
    f.Pic.Click = [&] { seen.push_back("click"); };
    QWidget* w = f.Pic.widget();
    auto send = [&](QEvent::Type t, Qt::MouseButton b, Qt::KeyboardModifiers m = {}) {
        // The event's position is (3, 4) pixels in the widget; its global position is mapped from
        // the same point.
        QMouseEvent e(t, QPointF(3, 4), w->mapToGlobal(QPointF(3, 4)), b, b, m);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    // Right button reports 2 and Shift reports 1; (3, 4) pixels becomes (45, 60) twips at 15 per
    // pixel. The right-button release raises no Click; only the left one does.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 2 1 45 60", "down 1 0 45 60", "click"}));
}

namespace {

// Sends a press and then a release at one point. The release reports no buttons held, because the
// button has just been let go.
void Press(QWidget* w, QPoint at, Qt::MouseButton b) {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), w->mapToGlobal(QPointF(at)), b,
                      t == QEvent::MouseButtonPress ? b : Qt::NoButton, {});
        QCoreApplication::sendEvent(w, &e);
    }
}

}  // namespace

TEST(Mouse, AControlsEventsNeverReachTheFormBeneathIt) {
    ListForm f;
    f.window()->resize(300, 300);
    int downs = 0;
    for (vb::Control* c : std::initializer_list<vb::Control*>{&f.Label1, &f.Image1, &f.Pic}) {
        // 1500 twips is 100 pixels, so each control covers (0,0)..(100,100) and the press at (5,
        // 5) lands on it.
        c->Move(0, 0, 1500, 1500);
        c->MouseDown = [&](int, int, float, float) { ++downs; };
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            Press(c->widget(), QPoint(5, 5), b);
    }
    // Three controls, each pressed with two buttons, give six MouseDowns, and none of them reaches
    // the form.
    EXPECT_EQ(downs, 6);
    EXPECT_EQ(f.formDowns, 0);
    // The controls end at 100 pixels, so (250, 250) hits only the form.
    Press(f.window(), QPoint(250, 250), Qt::LeftButton);  // where no control lies
    EXPECT_EQ(f.formDowns, 1);
}

TEST(ListBox, TheRightButtonRaisesMouseDownWithoutSelecting) {
    ListForm f;
    f.window()->resize(300, 300);
    f.List1.Move(0, 0, 3000, 3000);
    for (const char* s : {"a", "b", "c"}) f.List1.AddItem(s);
    f.List1.SetListIndex(0);
    std::vector<int> buttons;
    f.List1.MouseDown = [&](int b, int, float, float) { buttons.push_back(b); };
    auto* list = static_cast<QListWidget*>(f.List1.widget());
    // The list widget takes its mouse input on its viewport, so presses go to the viewport at the
    // centre of row 1.
    QPoint onB = list->visualItemRect(list->item(1)).center();
    Press(list->viewport(), onB, Qt::RightButton);
    // The right press raises MouseDown but leaves the selection on row 0.
    EXPECT_EQ(f.List1.ListIndex(), 0);
    Press(list->viewport(), onB, Qt::LeftButton);
    EXPECT_EQ(f.List1.ListIndex(), 1);
    EXPECT_EQ(buttons, (std::vector<int>{vb::vbRightButton, vb::vbLeftButton}));
    // 0 comes from SetListIndex(0) and 1 from the left press; the right press raises no Click.
    EXPECT_EQ(f.clicks, (std::vector<long>{0, 1}));
    EXPECT_EQ(f.formDowns, 0);
}

namespace {

// A form with a plain list box and a file list box, each recording its ListIndex on every Click,
// so one test can check both kinds of list the same way.
class FilesForm : public vb::Form {
public:
    vb::ListBox List1{this, "List1"};
    vb::FileListBox File1{this, "File1"};
    std::vector<long> clicks, fileClicks;
    FilesForm() : vb::Form("FilesForm", "") {
        List1.Click = [this] { clicks.push_back(List1.ListIndex()); };
        File1.Click = [this] { fileClicks.push_back(File1.ListIndex()); };
    }
};

}  // namespace

TEST(Lists, TheKeyboardFocusSelectsNothingAndAClickOrAKeyDoes) {
    testing_support::TempDir folder;
    FilesForm f;
    for (const char* s : {"a", "b", "c"}) {
        f.List1.AddItem(s);
        // The same three names are written as .ini files, so the file list shows three rows in the
        // same order as List1.
        testing_support::WriteFile(folder / (std::string(s) + ".ini"), "");
    }
    f.File1.SetPath(folder.path());
    f.window()->resize(400, 300);
    f.List1.Move(0, 0, 3000, 3000);
    f.File1.Move(3000, 0, 3000, 3000);
    // The window must be shown and active before SetFocus can give a list real keyboard focus.
    f.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    // Each Case refers to one list, its index getter and its Click record, so the loop below runs
    // the same checks on both kinds of list.
    struct Case {
        const char* name;
        vb::Control& list;
        std::function<long()> index;
        std::vector<long>& clicks;
    } cases[] = {
        {"list box", f.List1, [&] { return f.List1.ListIndex(); }, f.clicks},
        {"file list box", f.File1, [&] { return f.File1.ListIndex(); }, f.fileClicks},
    };
    for (const Case& c : cases) {
        auto* list = static_cast<QListWidget*>(c.list.widget());
        c.list.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); })) << c.name;
        EXPECT_EQ(list->currentRow(), 0) << c.name;  // the focus marks a row, selecting none
        EXPECT_TRUE(list->selectedItems().isEmpty()) << c.name;
        EXPECT_EQ(c.index(), -1) << c.name;
        EXPECT_TRUE(c.clicks.empty()) << c.name;
        // Down moves from the focused row 0 to row 1, and that selects it and raises Click.
        QTest::keyClick(list, Qt::Key_Down);  // a key moves the selection
        EXPECT_EQ(c.index(), 1) << c.name;
        Press(list->viewport(), list->visualItemRect(list->item(2)).center(), Qt::LeftButton);
        EXPECT_EQ(c.index(), 2) << c.name;
        // Ctrl+click on the selected entry leaves it selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(c.index(), 2) << c.name;
        EXPECT_TRUE(list->item(2)->isSelected()) << c.name;
        // Only the key and the plain click changed the index. The Ctrl+click on the already
        // selected row raised no Click.
        EXPECT_EQ(c.clicks, (std::vector<long>{1, 2})) << c.name;
    }
}

namespace {

// The selection model of a list widget that counts the rows it is asked to select or deselect.
class CountingSelection : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;
    // Counts every call to this overload before passing it on, so a test can bound how much
    // selection work one change causes.
    void select(const QItemSelection& rows, QItemSelectionModel::SelectionFlags how) override {
        ++asked;
        QItemSelectionModel::select(rows, how);
    }
    // Reset by the test before each change.
    int asked = 0;
};

}  // namespace

// A change of the index, of one entry or of one entry's mark touches the rows it changes: the
// other rows stay the same rows in the same order, and none is asked for its selection again.
TEST(Lists, AChangeOfTheIndexOrOfOneEntryLeavesTheOtherRowsAlone) {
    // Enough rows that rebuilding the list or reselecting each row would break the bound on select
    // calls.
    constexpr long kRows = 1000;
    testing_support::TempDir folder;
    FilesForm f;
    vb::ListBox marks{&f, "Marks"};
    marks.SetMultiSelect(true);
    for (vb::Control* c : std::initializer_list<vb::Control*>{&f.List1, &f.File1, &marks}) {
        auto* widget = static_cast<QListWidget*>(c->widget());
        // The widget is set as parent, so Qt owns and deletes each counting model with its list.
        widget->setSelectionModel(new CountingSelection(widget->model(), widget));
    }
    for (long i = 0; i < kRows; ++i) {
        // 10000 + i keeps every number five digits long, so name order matches add order and the
        // file list lines up row by row with List1 and marks.
        const std::string name = "t" + std::to_string(10000 + i) + ".mp3";
        f.List1.AddItem(name);
        marks.AddItem(name);
        testing_support::WriteFile(folder / name, "");
    }
    f.File1.SetPath(folder.path());
    f.List1.SetListIndex(10);
    marks.SetSelected(20, true);
    const auto files = [&](long i) { return f.File1.List(i); };
    const auto titles = [&](long i) { return f.List1.List(i); };
    const auto marked = [&](long i) { return marks.List(i); };
    // The cases run in order on shared lists, so each starts from the state the previous one left.
    // For example, "the next" moves from 700 to 701, and the marks cases add to the mark on row
    // 20.
    struct Case {
        const char* name;
        vb::Control& control;
        std::function<std::string(long)> entry;
        std::function<void()> change;
        int current;                // the current row afterwards
        std::vector<int> selected;  // the selected rows afterwards
    } cases[] = {
        {"file list box, an index", f.File1, files, [&] { f.File1.SetListIndex(700); }, 700, {700}},
        {"file list box, the next", f.File1, files, [&] { f.File1.SetListIndex(701); }, 701, {701}},
        {"file list box, no index", f.File1, files, [&] { f.File1.SetListIndex(-1); }, -1, {}},
        {"list box, an index", f.List1, titles, [&] { f.List1.SetListIndex(700); }, 700, {700}},
        {"list box, no index", f.List1, titles, [&] { f.List1.SetListIndex(-1); }, -1, {}},
        {"list box, a text", f.List1, titles, [&] { f.List1.SetList(5, "new.mp3"); }, -1, {}},
        {"list box, its selected entry removed",
         f.List1,
         titles,
         [&] {
             // Selecting row 300 first makes sure the row removed is the selected one, so the
             // selection must end at -1.
             f.List1.SetListIndex(300);
             f.List1.RemoveItem(300);
         },
         -1,
         {}},
        {"marks, one more", marks, marked, [&] { marks.SetSelected(600, true); }, 600, {20, 600}},
        {"marks, an index", marks, marked, [&] { marks.SetListIndex(900); }, 900, {20, 600, 900}},
        {"marks, one less", marks, marked, [&] { marks.SetSelected(20, false); }, 20, {600, 900}},
    };
    for (const Case& c : cases) {
        auto* widget = static_cast<QListWidget*>(c.control.widget());
        auto* counting = static_cast<CountingSelection*>(widget->selectionModel());
        counting->asked = 0;
        std::vector<QListWidgetItem*> before;
        // Records the item pointers, not their texts, so that a row rebuilt with the same text
        // still counts as new.
        for (int i = 0; i < widget->count(); ++i) before.push_back(widget->item(i));
        c.change();
        // The rows left are rows of before, in their order, each showing its entry.
        auto from = before.begin();
        for (int i = 0; i < widget->count(); ++i) {
            // Searching on from the last match checks that the rows left are a subsequence of the
            // earlier ones. An item not found there is a new row or one that moved.
            from = std::find(from, before.end(), widget->item(i));
            ASSERT_NE(from, before.end()) << c.name << ": row " << i << " is new or moved";
            EXPECT_EQ(widget->item(i)->text().toStdString(), c.entry(i)) << c.name;
        }
        // kRows - 1 allows for the one row that a removal case takes away.
        EXPECT_GE(widget->count(), kRows - 1) << c.name;
        EXPECT_LE(counting->asked, 4) << c.name;
        EXPECT_EQ(widget->currentRow(), c.current) << c.name;
        std::vector<int> selected;
        for (QListWidgetItem* row : widget->selectedItems()) selected.push_back(widget->row(row));
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected) << c.name;
    }
    // The file list's last case set no index, so no file name is chosen.
    EXPECT_EQ(f.File1.FileName(), "");
    EXPECT_EQ(f.List1.List(5), "new.mp3");
    // Row 300 was removed, so the former row 301, named t10301.mp3, now sits at 300.
    EXPECT_EQ(f.List1.List(300), "t10301.mp3");
    // In multi-select mode, SetSelected(20, false) makes row 20 current even though it clears its
    // mark.
    EXPECT_EQ(marks.ListIndex(), 20);
    EXPECT_FALSE(marks.Selected(20));
    EXPECT_TRUE(marks.Selected(600) && marks.Selected(900));
}

TEST(SymbolFonts, EverySymbolACaptionShowsIsOneTheStandInFontDraws) {
    ASSERT_EQ(QFontInfo(QFont(vb::kSymbolStandInFont)).family(), vb::kSymbolStandInFont);
    QFontMetrics metrics{QFont(vb::kSymbolStandInFont)};
    int mapped = 0;
    for (const char* font : {"Webdings", "Wingdings", "Symbol"}) {
        EXPECT_TRUE(vb::IsSymbolFont(font));
        for (int code = 1; code < 256; ++code) {
            std::string caption(1, static_cast<char>(code));
            std::string shown = vb::SymbolFontText(font, caption);
            if (shown == caption) continue;
            ++mapped;
            for (char32_t c : QString::fromStdString(shown).toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(c))
                    << font << " " << code << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    // A floor on mapped bytes, so that a mapping which changed nothing could not pass this test.
    EXPECT_GE(mapped, 20);
}

TEST(SymbolFonts, ALabelInASymbolFontShowsItsSymbolsAndKeepsItsCaption) {
    ListForm f;
    auto* label = static_cast<QLabel*>(f.Label1.widget());
    vb::Font webdings;
    webdings.name = "webdings";  // the name matches without regard to case
    webdings.bold = true;
    f.Label1.SetFont(webdings);
    f.Label1.SetCaption("\x34\x3B");
    // The widget shows the mapped symbols, while Caption below still returns the bytes that were
    // set.
    EXPECT_EQ(label->text(), QString::fromUtf8("\u25B6\u25AE\u25AE"));  // forward, pause
    EXPECT_EQ(f.Label1.Caption(), "\x34\x3B");
    EXPECT_EQ(label->font().family(), vb::kSymbolStandInFont);
    EXPECT_TRUE(label->font().bold());
    // A text font shows the caption as it is.
    f.Label1.SetFont(vb::Font{});
    // With the default font nothing is mapped, so the bytes show as the plain characters "4;".
    EXPECT_EQ(label->text(), "4;");
    EXPECT_FALSE(vb::IsSymbolFont("MS Sans Serif"));
}
