/*
 * Tests the playlist window, Form2, which keeps two parallel lists, List1 of titles and List2 of
 * paths, entry for entry. The fixture appends four entries a to d. Titles and Paths reduce each
 * list to one letter per entry, so an order reads as a string such as "abcd". Each test calls the
 * window's handlers, then checks that every title still sits beside its path, what stays selected,
 * and what the main window, remote and player show.
 */
#include <QListWidget>
#include <QTest>

#include "tests/player/PlayerFixture.h"

class Playlist : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Start();
        for (const char* n : {"a", "b", "c", "d"})
            Append(std::string(n) + " title", "/m/" + std::string(n) + ".mp3");
    }
    // First character of each title: "a title" gives "a".
    static std::string Titles() {
        std::string s;
        for (long i = 0; i < Form2->List1.ListCount(); ++i) s += Form2->List1.List(i).substr(0, 1);
        return s;
    }
    // Fourth character of each path: "/m/c.mp3" gives "c", so Paths spells the same letters as
    // Titles while the pairing holds.
    static std::string Paths() {
        std::string s;
        for (long i = 0; i < Form2->List2.ListCount(); ++i) s += Form2->List2.List(i).substr(3, 1);
        return s;
    }
};

TEST_F(Playlist, SelectingATitleSelectsItsPathAndFillsTheCurrentPathBox) {
    // Selecting title row 2 selects path row 2 and copies /m/c.mp3 into the main window's path
    // box.
    Form2->List1.SetListIndex(2);
    EXPECT_EQ(Form2->List2.ListIndex(), 2);
    EXPECT_EQ(frmMain1->Text1.Text(), "/m/c.mp3");
    Form2->List1.SetListIndex(-1);
    EXPECT_EQ(Form2->List2.ListIndex(), 2);  // no title selected: the paths keep theirs
}

TEST_F(Playlist, MovesKeepEveryTitleWithItsPath) {
    // Each case selects a row, moves it up (step -1, Command1) or down (+1, Command2), and gives
    // the order and selection after. Moving the first row up, the last row down, or nothing at all
    // leaves abcd.
    struct Case {
        long selected;
        int step;
        const char* order;
        long after;
    } cases[] = {
        {1, -1, "bacd", 0}, {0, -1, "abcd", 0},   {-1, -1, "abcd", -1}, {2, +1, "abdc", 3},
        {3, +1, "abcd", 3}, {-1, +1, "abcd", -1}, {0, +1, "bacd", 1},
    };
    for (const auto& c : cases) {
        // Clears both lists and appends a to d again so every case starts from abcd.
        Form2->Command6_Click();
        for (const char* n : {"a", "b", "c", "d"})
            Append(std::string(n) + " title", "/m/" + std::string(n) + ".mp3");
        Form2->List1.SetListIndex(c.selected);
        if (c.step < 0) {
            Form2->Command1_Click();
        } else {
            Form2->Command2_Click();
        }
        EXPECT_EQ(Titles(), c.order) << c.selected << c.step;
        EXPECT_EQ(Paths(), c.order) << c.selected << c.step;
        EXPECT_EQ(Form2->List1.ListIndex(), c.after);
        // While a row stays selected, the path list follows it and the path box shows its path.
        if (c.after >= 0) {
            EXPECT_EQ(Form2->List2.ListIndex(), c.after);
            EXPECT_EQ(frmMain1->Text1.Text(), Form2->List2.List(c.after));
        }
    }
}

TEST_F(Playlist, MovesAndRemovalFollowTheTitleEvenWhenThePathListLooksElsewhere) {
    // List2 is set before and after selecting title 1, so the paths point at row 3 when Command1
    // runs; the move must still use the title's row.
    Form2->List2.SetListIndex(3);  // the paths' own selection differs
    Form2->List1.SetListIndex(1);
    Form2->List2.SetListIndex(3);
    Form2->Command1_Click();
    EXPECT_EQ(Titles(), "bacd");
    EXPECT_EQ(Paths(), "bacd");
    // Removing title row 2 (c) while the paths point at row 0 takes c out of both lists.
    Form2->List1.SetListIndex(2);
    Form2->List2.SetListIndex(0);
    Form2->remove_Click();
    EXPECT_EQ(Titles(), "bad");
    EXPECT_EQ(Paths(), "bad");
}

TEST_F(Playlist, RemoveTakesTheSelectedEntryAndLeavesNoSelection) {
    Form2->remove_Click();  // nothing selected: nothing happens
    EXPECT_EQ(Titles(), "abcd");
    Form2->List1.SetListIndex(1);
    Form2->remove_Click();
    EXPECT_EQ(Titles(), "acd");
    EXPECT_EQ(Paths(), "acd");
    // After a removal neither list keeps a selection.
    EXPECT_EQ(Form2->List1.ListIndex(), -1);
    EXPECT_EQ(Form2->List2.ListIndex(), -1);
}

// The titles' list that takes the keyboard focus marks its first row without selecting it; no
// command takes that mark for the user's choice.
TEST_F(Playlist, TheKeyboardFocusOnTheTitlesChoosesNoEntry) {
    Form2->Command6_Click();  // Clear
    // The open dialog answers with three media files, which the open road adds to the playlist.
    script.AnswerShowOpen({Media("a.mp3"), Media("b.mp3"), Media("c.mp3")});
    frmMain1->QuixLabel6_Click();  // the open road, which shows the playlist
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2->window()));
    auto* list = static_cast<QListWidget*>(Form2->List1.widget());
    // Clearing focus first makes each call a fresh focus gain, which marks row 0 in Qt while
    // ListIndex stays -1.
    auto focusTheTitles = [&] {
        list->clearFocus();
        Form2->List1.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
        ASSERT_EQ(list->currentRow(), 0);
        EXPECT_EQ(Form2->List1.ListIndex(), -1);
    };
    focusTheTitles();
    // Remove, from the list's right-button menu, changes nothing.
    script.AnswerPopupMenu("remove");
    // Right-clicks row 1's item with the popup menu answered "remove".
    QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                      list->visualItemRect(list->item(1)).center());
    // The menu did open, yet Remove found no selection, so all three entries stay.
    ASSERT_EQ(script.Log().back().kind, "PopupMenu");
    EXPECT_EQ(Titles(), "abc");
    EXPECT_EQ(Form2->List2.ListCount(), 3);
    // Next, on the remote or the main window, selects and plays the first entry.
    struct Case {
        const char* name;
        void (*next)();
    } cases[] = {
        {"remote", [] { Remote->Label13_Click(); }},
        {"main window", [] { frmMain1->Command6_Click(); }},
    };
    for (const Case& c : cases) {
        // Clears the selection so each Next starts from none.
        Form2->List1.SetListIndex(-1);
        focusTheTitles();
        c.next();
        EXPECT_EQ(Form2->List1.ListIndex(), 0) << c.name;
        // With no selection, Next starts row 0, a.mp3.
        EXPECT_EQ(Player().FileName(), program / "a.mp3") << c.name;
    }
}

TEST_F(Playlist, ClearEmptiesBothAndLetsPlaybackGoOn) {
    std::string song = Media("song.mp3");
    Player().SetFileName(song);
    // Clear empties both lists but leaves the fake engine playing song.mp3.
    Form2->Command6_Click();
    EXPECT_EQ(Form2->List1.ListCount(), 0);
    EXPECT_EQ(Form2->List2.ListCount(), 0);
    EXPECT_EQ(Fake().state(), controls::MediaEngine::State::Playing);
    EXPECT_EQ(Player().FileName(), song);
}

TEST_F(Playlist, ADoubleClickPlaysTheSelectedEntry) {
    Form2->Command6_Click();
    // Label1 later shows 2:05, which is 125 read as minutes and seconds.
    std::string dat = Media("Movie.DaT", 125);
    Append("012345678901234567890123456789", dat);  // 30 characters
    Form2->List1.SetListIndex(0);
    // Calls are cleared so Count("Play") counts only this double-click's plays.
    Fake().ClearCalls();
    Form2->List1_DblClick();
    EXPECT_TRUE(frmMain1->Timer1.Enabled());
    EXPECT_TRUE(Remote->Timer1.Enabled());
    EXPECT_TRUE(FrmVideo->Timer1.Enabled());
    // The 30-character title is cut to its first 29 in the caption.
    EXPECT_EQ(frmMain1->Label24.Caption(), "01234567890123456789012345678");
    EXPECT_EQ(frmMain1->Text1.Text(), dat);
    EXPECT_EQ(Player().FileName(), dat);
    EXPECT_EQ(Count("Play"), 1);
    EXPECT_TRUE(FrmVideo->Visible());
    EXPECT_TRUE(Remote->Visible());
    EXPECT_EQ(frmMain1->Label1.Caption(), "2:05");

    // Removing with nothing selected does nothing, then removing row 0 empties the list, so the
    // double-click below has no entry to play.
    Form2->List1.SetListIndex(-1);
    Form2->remove_Click();
    Form2->List1.SetListIndex(0);
    Form2->remove_Click();
    Fake().ClearCalls();
    Form2->List1_DblClick();  // nothing selected anywhere
    EXPECT_EQ(frmMain1->Label24.Caption(), "");
    EXPECT_EQ(frmMain1->Text1.Text(), "");
    EXPECT_EQ(Player().FileName(), "");
    EXPECT_EQ(Count("Play"), 0);
}

TEST_F(Playlist, ATitleOfTwentyNineIsShownWhole) {
    Form2->Command6_Click();
    Append("01234567890123456789012345678", Media("x.mp3"));
    Form2->List1.SetListIndex(0);
    Form2->List1_DblClick();
    EXPECT_EQ(frmMain1->Label24.Caption(), "01234567890123456789012345678");
    EXPECT_FALSE(FrmVideo->Visible());
}

TEST_F(Playlist, OnlyTheRightButtonAloneOpensTheRemoveMenu) {
    script.AnswerPopupMenu("remove");
    // A middle press, left and right together, and a left press on the window open no menu; a
    // right press alone on the list removes the selected first entry.
    Form2->List1.SetListIndex(0);
    Form2->List1_MouseDown(vb::vbMiddleButton, 0, 0, 0);
    Form2->List1_MouseDown(vb::vbLeftButton | vb::vbRightButton, 0, 0, 0);
    Form2->Form_MouseDown(vb::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(Titles(), "abcd");
    Form2->List1_MouseDown(vb::vbRightButton, 0, 0, 0);
    EXPECT_EQ(Titles(), "bcd");
    // A right press on the window opens the menu too but picks nothing, making two popups in all.
    Form2->Form_MouseDown(vb::vbRightButton, 0, 0,
                          0);  // the window itself: the menu, nothing picked
    int popups = 0;
    for (const auto& r : script.Log()) popups += r.kind == "PopupMenu";
    EXPECT_EQ(popups, 2);
}

TEST_F(Playlist, HideKeepsTheEntries) {
    Form2->Show();
    // Command3 hides the window and the entries stay.
    Form2->Command3_Click();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Titles(), "abcd");
}

TEST_F(Playlist, SavedEntriesGetTheNameBetweenTheLastSlashAndTheFirstDot) {
    // A dot before the last slash is no extension, so the path is kept whole, as it is with no dot
    // at all; a name that starts with a dot gives an empty title.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"/Music/song.mp3", "song"},
        {"/Music/my.song.mp3", "my"},
        {"/My.Music/song.mp3", "/My.Music/song.mp3"},  // the first dot before the last slash
        {"/Music/noext", "/Music/noext"},
        {"/Music/.hidden.mp3", ""},
    };
    for (const auto& c : cases) {
        // The title starts as the full path; AddTitleToList rewrites it in place and appends it to
        // List1.
        std::string path = c.path, title = c.path;
        Form2->AddTitleToList(path, title);
        EXPECT_EQ(title, c.title) << c.path;
        EXPECT_EQ(Form2->List1.List(Form2->List1.ListCount() - 1), c.title);
    }
}
