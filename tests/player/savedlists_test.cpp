// Saved playlists: the playlist window's Save and Load, the list files and the saved-lists panel.
#include <filesystem>

#include "platform/files/files.h"

#include "tests/player/PlayerFixture.h"

namespace fs = std::filesystem;

namespace {

// The fixture drives the playlist window through its handlers; the script answers input boxes and
// logs every dialog, and Boxes reads that log in steps.
class SavedLists : public PlayerTest {
protected:
    void SetUp() override {
        // Start runs after the base setup, so each test begins with the player already running and
        // the program folder in place.
        PlayerTest::SetUp();
        Start();
    }

    void Save(const std::string& name) {
        // The queued answer is taken by the input box that Command5_Click opens. Save("") answers
        // with an empty name; the cancel test instead clicks with no answer queued.
        script.AnswerInputBox(name);
        Form2->Command5_Click();
    }

    // A double-click on the panel's entry of that file.
    static void Load(const std::string& file) {
        // Every matching entry is selected in turn, so with duplicates the last one wins. A failed
        // ASSERT returns from Load only, which skips the double-click while the calling test goes
        // on.
        auto& panel = Form2->list3;
        for (long i = 0; i < panel.ListCount(); ++i) {
            if (panel.List(i) == file) panel.SetListIndex(i);
        }
        ASSERT_EQ(panel.FileName(), file);
        Form2->list3_DblClick();
    }

    static std::vector<std::string> Column(const vb::ListBox& list) {
        std::vector<std::string> items;
        // Copies the items in list order, so a whole list box can be compared in one EXPECT_EQ.
        for (long i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
        return items;
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // Only names directly inside the program folder are listed, so files inside a subfolder
        // such as "sub" do not show here.
        for (const auto& e : fs::directory_iterator(program.path()))
            names.push_back(e.path().filename());
        // Sorting makes before/after comparisons independent of the order in which the directory
        // is iterated.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The message boxes shown since the last call.
    std::vector<vb::DialogRecord> Boxes() {
        std::vector<vb::DialogRecord> boxes;
        // Starts at seen_, so only records logged after the previous call are returned; input
        // boxes in that range are skipped.
        for (size_t i = seen_; i < script.Log().size(); ++i) {
            if (script.Log()[i].kind == "MsgBox") boxes.push_back(script.Log()[i]);
        }
        // Moves the mark past everything logged so far, input boxes included, so each box is
        // reported once.
        seen_ = script.Log().size();
        return boxes;
    }

private:
    // Zero at first, so the first call also returns any box logged during Start.
    size_t seen_ = 0;
};

}  // namespace

// The paths mix a comma, leading spaces and dots in the name and in a folder, to show that each is
// written as it stands and read back as it stands.
TEST_F(SavedLists, AListHoldsThePathsOnlyAndLoadsBackAppendedWithTitlesFromThePaths) {
    const std::vector<std::string> paths = {"/m/a, b.mp3", "  /m/lead.mp3", "/m/my.song.mp3",
                                            "/My.Music/x.mp3"};
    for (const auto& p : paths) Append(platform::files::NameOf(p), p);
    Save("mix");
    // Only the paths are stored, each one followed by CRLF, the last one included; the titles
    // given to Append are not written.
    EXPECT_EQ(testing_support::ReadFile(program / "mix.kesto"),
              "/m/a, b.mp3\r\n  /m/lead.mp3\r\n/m/my.song.mp3\r\n/My.Music/x.mp3\r\n");
    ASSERT_FALSE(script.Log().empty());
    // The save's name prompt is the most recent dialog in the log.
    const vb::DialogRecord& prompt = script.Log().back();
    EXPECT_EQ(prompt.kind, "InputBox");
    EXPECT_EQ(prompt.prompt, "Name of the list?");
    EXPECT_EQ(prompt.title, "ListName for Kesto Player");
    EXPECT_EQ(Column(Form2->List2), paths);  // saving changes nothing

    // The expected playlist below starts with "kept" alone, so after Command6_Click none of the
    // earlier entries remain and the loads append to one item.
    Form2->Command6_Click();
    Append("kept", "/m/kept.mp3");
    Form2->Command4_Click();
    Load("mix.kesto");
    Load("mix.kesto");  // twice: appended twice
    std::vector<std::string> expected = {"/m/kept.mp3"};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), paths.begin(), paths.end());
    // Two loads append two copies after "kept", giving 1 + 2 × 4 = 9 entries.
    EXPECT_EQ(Column(Form2->List2), expected);
    // The titles are worked out again from the paths: "/m/my.song.mp3" becomes "my", while
    // "/My.Music/x.mp3" keeps its whole path as its title.
    EXPECT_EQ(Column(Form2->List1),
              (std::vector<std::string>{"kept", "a, b", "lead", "my", "/My.Music/x.mp3", "a, b",
                                        "lead", "my", "/My.Music/x.mp3"}));
    // A load that succeeds hides the panel, selects nothing, plays nothing and shows no message.
    EXPECT_FALSE(Form2->list3.Visible());
    EXPECT_EQ(Form2->List1.ListIndex(), -1);  // nothing selected, nothing played
    EXPECT_EQ(Player().FileName(), "");
    EXPECT_TRUE(Boxes().empty());
}

// CRLF, LF and CR each end a line, and a final ending adds no empty path. In "/a\r\r\n/b\n\r",
// "\r" ends "/a", "\r\n" ends an empty line, "\n" ends "/b" and the last "\r" ends another empty
// one. The NUL case is built with an explicit length so that the byte stays in the string.
TEST_F(SavedLists, EveryLineIsOnePathWithOrWithoutItsEnding) {
    struct Case {
        std::string bytes;
        std::vector<std::string> paths;
    } cases[] = {
        {"", {}},
        {"/a.mp3", {"/a.mp3"}},
        {"/a.mp3\r\n/b.mp3", {"/a.mp3", "/b.mp3"}},
        {"/a.mp3\r\n\r\n/b.mp3\r\n", {"/a.mp3", "", "/b.mp3"}},
        {"/a\n/b\r/c\r\n", {"/a", "/b", "/c"}},
        {"/a\r\r\n/b\n\r", {"/a", "", "/b", ""}},
        {std::string("/a\0b\r\n", 6), {std::string("/a\0b", 4)}},
    };
    // Streaming c.bytes names the failing input in the test output.
    for (const auto& c : cases) EXPECT_EQ(forms::PlaylistPaths(c.bytes), c.paths) << c.bytes;
    // The second argument caps the number of paths: four lines with a cap of 2 give only "1" and
    // "2".
    EXPECT_EQ(forms::PlaylistPaths("1\n2\n3\n4", 2), (std::vector<std::string>{"1", "2"}));

    // A list written elsewhere, whose last line has no ending, loads every line.
    testing_support::WriteFile(program / "hand.kesto", "/x/one.mp3\r\n/x/two.wav");
    // The file is written behind the panel's back, so Refresh makes the panel list it before Load
    // looks for it.
    Form2->list3.Refresh();
    Form2->Command6_Click();
    Load("hand.kesto");
    EXPECT_EQ(Column(Form2->List2), (std::vector<std::string>{"/x/one.mp3", "/x/two.wav"}));
}

// Zero bytes on disk read back as zero paths, which adds nothing to either list and shows no box.
TEST_F(SavedLists, AnEmptyPlaylistSavesAnEmptyFileThatLoadsAsNothing) {
    Save("empty");
    EXPECT_EQ(testing_support::ReadFile(program / "empty.kesto"), "");
    Load("empty.kesto");
    EXPECT_EQ(Form2->List1.ListCount(), 0);
    EXPECT_EQ(Form2->List2.ListCount(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SavedLists, CancelOrAnEmptyNameSavesDotKestoAndASaveOverwritesWithoutAsking) {
    Append("a", "/m/a.mp3");
    // No answer is queued, so the prompt counts as cancelled and the name is empty, which leaves
    // ".kesto" as the file name.
    Form2->Command5_Click();  // the prompt is cancelled
    EXPECT_EQ(testing_support::ReadFile(program / ".kesto"), "/m/a.mp3\r\n");
    EXPECT_EQ(Form2->list3.List(0), ".kesto");  // listed at once
    Append("b", "/m/b.mp3");
    // The same name again replaces the file with the whole playlist, a and b, and asks nothing.
    Save("");
    EXPECT_EQ(testing_support::ReadFile(program / ".kesto"), "/m/a.mp3\r\n/m/b.mp3\r\n");
    EXPECT_TRUE(Boxes().empty());
    // After the overwrite, no file in the folder may have ".tmp" in its name.
    for (const auto& f : Files()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

// Path separators of either kind, "." and "..", an embedded NUL and a 250-character name are each
// refused with one box. The folder listing, the empty "sub" and the parent folder show that
// nothing was written anywhere.
TEST_F(SavedLists, ANameThatCannotNameAFileOfTheProgramFolderIsRefusedAndNothingIsWritten) {
    Append("a", "/m/a.mp3");
    fs::create_directories(fs::path(program / "sub"));
    const std::string names[] = {
        "sub/inner",          "../outside", ".", "..", "x\\y", std::string("nul\0name", 8),
        std::string(250, 'n')};
    const std::vector<std::string> before = Files();
    for (const auto& name : names) {
        Save(name);
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].title, "ListName for Kesto Player");
        EXPECT_NE(boxes[0].prompt.find("cannot name a list"), std::string::npos);
        // Masking with 7 keeps the low bits that pick the buttons, so an icon flag in the box does
        // not change the check.
        EXPECT_EQ(boxes[0].buttons & 7, vb::vbOKOnly);
    }
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(fs::is_empty(fs::path(program / "sub")));
    EXPECT_FALSE(fs::exists(fs::path(program.path()).parent_path() / "outside.kesto"));
    // The longest name that fits is taken.
    Save(std::string(249, 'n'));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(fs::exists(program / (std::string(249, 'n') + ".kesto")));
}

// Dots inside a name, even a name made only of dots, keep it one file name rather than being read
// as folder steps.
TEST_F(SavedLists, ANameWithDotsInsideIsOneFileNameAndIsSavedAndLoaded) {
    Append("a", "/m/a.mp3");
    for (const std::string name : {"Best..Of", "...", "..Live"}) {
        Save(name);
        EXPECT_TRUE(Boxes().empty()) << name;
        EXPECT_EQ(testing_support::ReadFile(program / (name + ".kesto")), "/m/a.mp3\r\n");
    }
    // The panel is sorted, and '.' sorts before letters, which gives "....kesto", then
    // "..Live.kesto", then "Best..Of.kesto".
    ASSERT_EQ(Form2->list3.ListCount(), 3);
    EXPECT_EQ(Form2->list3.List(0), "....kesto");
    EXPECT_EQ(Form2->list3.List(1), "..Live.kesto");
    EXPECT_EQ(Form2->list3.List(2), "Best..Of.kesto");
    Form2->Command4_Click();
    Load("Best..Of.kesto");
    EXPECT_TRUE(Boxes().empty());
    // The load appends to the entry already in the playlist, which gives two copies of the same
    // path.
    EXPECT_EQ(Column(Form2->List2), (std::vector<std::string>{"/m/a.mp3", "/m/a.mp3"}));
}

TEST_F(SavedLists, ASaveThatCannotBeWrittenSaysSoAndLeavesWhatWasThere) {
    // A non-empty folder takes the list file's place, so the save cannot write there.
    fs::create_directories(fs::path(program / "busy.kesto") / "inside");
    Append("a", "/m/a.mp3");
    const std::vector<std::string> before = Files();
    Save("busy");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(fs::is_directory(fs::path(program / "busy.kesto") / "inside"));
    // The refused save leaves the folder and its contents as they were and adds no file.
    EXPECT_EQ(Files(), before);
}

TEST_F(SavedLists, LoadShowsThePanelOnlyWhenAListIsSaved) {
    // With no list saved, Load shows the help box and keeps the panel hidden.
    Form2->Command4_Click();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Sorry, There is no playlist saved by you. Save it first");
    EXPECT_EQ(boxes[0].title, "Help...!");
    EXPECT_EQ(boxes[0].buttons, vb::vbOKOnly);
    EXPECT_FALSE(Form2->list3.Visible());

    Save("b list");
    Save("A list");
    Form2->Command4_Click();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Form2->list3.Visible());
    EXPECT_FLOAT_EQ(Form2->list3.Top(), 495);
    EXPECT_FLOAT_EQ(Form2->list3.Left(), 135);
    // "A list" comes first although it was saved second, so the order is by name without regard to
    // case.
    EXPECT_EQ(Form2->list3.List(0), "A list.kesto");  // by name, without regard to case
    EXPECT_EQ(Form2->list3.List(1), "b list.kesto");
    Form2->Image1_Click();  // a click on the background closes it
    EXPECT_FALSE(Form2->list3.Visible());
}

// Each file is listed first and only then replaced by something that cannot be read. Each load
// must then show "File Not Found", keep the panel open and leave the playlist holding only
// "/m/a.mp3".
TEST_F(SavedLists, AListThatCannotBeReadSaysFileNotFoundAndKeepsThePanel) {
    for (const char* name : {"gone", "piped", "folder", "device"}) Save(name);
    // Larger than any list can be; sparse, so it costs no disk.
    testing_support::WriteFile(program / "huge.kesto", "");
    // The file grows to one byte past kLargestList.
    fs::resize_file(program / "huge.kesto", forms::kLargestList + 1);
    Form2->list3.Refresh();
    // The panel is filled here, while all five names are still ordinary files.
    Form2->Command4_Click();
    fs::remove(program / "gone.kesto");
    // A pipe, a folder or a device put in a listed file's place is refused at once, not waited on.
    fs::remove(program / "piped.kesto");
    // The pipe records whether a reader ever opened it; kPipePatience sets how long it stays
    // there.
    testing_support::WatchedPipe pipe(program / "piped.kesto", testing_support::kPipePatience);
    fs::remove(program / "folder.kesto");
    fs::create_directory(program / "folder.kesto");
    fs::remove(program / "device.kesto");
    // A link to /dev/zero puts a device in the listed file's place.
    fs::create_symlink("/dev/zero", program / "device.kesto");
    Append("a", "/m/a.mp3");
    for (const char* file :
         {"gone.kesto", "piped.kesto", "folder.kesto", "device.kesto", "huge.kesto"}) {
        Load(file);
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << file;
        EXPECT_EQ(boxes[0].prompt, "File Not Found");
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_EQ(boxes[0].buttons, vb::vbOKOnly);
        EXPECT_TRUE(Form2->list3.Visible());
        EXPECT_EQ(Column(Form2->List2), std::vector<std::string>{"/m/a.mp3"});
    }
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

// One absolute link points outside the program folder and one relative link points inside it. Each
// load appends its target's paths in turn.
TEST_F(SavedLists, AListReachedThroughALinkLoadsAsItsTargetInsideOrOutsideTheFolder) {
    testing_support::TempDir elsewhere;
    testing_support::WriteFile(elsewhere / "valid.kesto", "/m/out.mp3\r\n");
    Append("a", "/m/in.mp3");
    Save("inner");
    // Clears the playlist, so only the paths loaded through the links remain.
    Form2->Command6_Click();
    fs::create_symlink(elsewhere / "valid.kesto", program / "x.kesto");
    // A relative link target resolves against the link's own folder, which is the program folder
    // here.
    fs::create_symlink("inner.kesto", program / "y.kesto");
    Form2->list3.Refresh();
    Form2->Command4_Click();
    Load("x.kesto");
    EXPECT_TRUE(Boxes().empty());
    Load("y.kesto");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Column(Form2->List2), (std::vector<std::string>{"/m/out.mp3", "/m/in.mp3"}));
    EXPECT_FALSE(Form2->list3.Visible());
}

// 32768 lines are one more than the 32767 entries the test expects the playlist to take. The last
// entry loaded is index 32766, "/m/32766.mp3" with the title "32766", and one box reports the rest
// while the panel stays open.
TEST_F(SavedLists, AListLongerThanThePlaylistFillsItAndSaysItCouldNotLoadTheRest) {
    std::string bytes;
    for (int i = 0; i < 32768; ++i) bytes += "/m/" + std::to_string(i) + ".mp3\r\n";
    testing_support::WriteFile(program / "long.kesto", bytes);
    Form2->list3.Refresh();
    Form2->Command4_Click();
    Load("long.kesto");
    EXPECT_EQ(Form2->List2.ListCount(), 32767);
    EXPECT_EQ(Form2->List1.ListCount(), 32767);
    EXPECT_EQ(Form2->List2.List(32766), "/m/32766.mp3");
    EXPECT_EQ(Form2->List1.List(32766), "32766");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Form2->list3.Visible());
}
