/*
 * Tests the file-facing run-time calls: a file list box's pattern, path and refresh, wildcard
 * matching, renaming with Name, and LoadPicture's handling of picture files, cursors, wrong
 * content and things that are not plain files. Each test works in its own TempDir, filled with
 * WriteFile and checked with ReadFile, and failures are compared as run-time error numbers via
 * ErrorOf or RuntimeError::Number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/vb/Error.h"
#include "platform/vb/FileSystem.h"
#include "platform/vb/Form.h"
#include "platform/vb/Intrinsics.h"
#include "platform/vb/Picture.h"
#include "tests/support/media_files.h"
#include "tests/support/run_time_errors.h"
#include "tests/support/test_support.h"

using testing_support::ErrorOf;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A form holding only a file list box.
class FileForm : public vb::Form {
public:
    vb::FileListBox File1{this, "File1"};
    FileForm() : vb::Form("FileForm", "") {}
};

// Collects the entries in list order, rows 0 to ListCount() - 1.
std::vector<std::string> Listed(const vb::FileListBox& l) {
    std::vector<std::string> v;
    for (long i = 0; i < l.ListCount(); ++i) v.push_back(l.List(i));
    return v;
}

}  // namespace

TEST(FileListBox, ListsMatchingFilesWithoutRegardToCaseInNameOrder) {
    TempDir dir;
    for (const char* n : {"b.MP3", "a.mp3", "c.Wav", "d.txt", "e.mpeg", ".kesto"}) {
        WriteFile(dir / n, "x");
    }
    // The folder's name matches "*.mp3", so only its being a folder keeps it off the list.
    std::filesystem::create_directory(dir / "sub.mp3");  // folders are not files
    FileForm f;
    f.File1.SetPattern("*.MP3;*.Wav;*.Mpeg");
    f.File1.SetPath(dir.path());
    // Patterns are separated by ';' and match regardless of case, so d.txt alone is left out.
    // Order is by name: a, b, c, e.
    EXPECT_EQ(Listed(f.File1), (std::vector<std::string>{"a.mp3", "b.MP3", "c.Wav", "e.mpeg"}));
    f.File1.SetPattern("*.kesto");
    // A name that is only a dot and an extension still matches "*.kesto".
    EXPECT_EQ(Listed(f.File1), std::vector<std::string>{".kesto"});
    EXPECT_EQ(f.File1.FileName(), "");
    f.File1.SetListIndex(0);
    EXPECT_EQ(f.File1.FileName(), ".kesto");
    // A new file shows after Refresh.
    WriteFile(dir / "new.kesto", "");
    // The listing is taken when the path or pattern is set, so the new file is not counted until
    // Refresh.
    EXPECT_EQ(f.File1.ListCount(), 1);
    f.File1.Refresh();
    EXPECT_EQ(f.File1.ListCount(), 2);
}

TEST(FileListBox, AMissingFolderIsPathNotFound) {
    TempDir dir;
    FileForm f;
    EXPECT_EQ(ErrorOf([&] { f.File1.SetPath(dir / "missing"); }), vb::vbErrPathNotFound);
    WriteFile(dir / "Skins/a.Jpg", "");
    // "skins/" with a trailing slash and different case still finds "Skins".
    f.File1.SetPath(dir / "skins/");  // found without regard to case
    EXPECT_EQ(f.File1.ListCount(), 1);
}

TEST(MatchesPattern, FollowsTheWildcards) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.ini", "*.ini", true},        {"a.INI", "*.ini", true}, {"a.ini.bak", "*.ini", false},
        {"a.b.ini", "*.ini", true},      {"noext", "*.*", true},   {"x.dat", "*.dat; *.avi", true},
        {"x.avi", "*.dat; *.avi", true}, {"ab", "a?", true},       {"abc", "a?", false}};
    for (const auto& c : cases) EXPECT_EQ(vb::MatchesPattern(c.name, c.pattern), c.match) << c.name;
}

TEST(Name, RenamesWithoutEverReplacing) {
    TempDir dir;
    WriteFile(dir / "Blue.Jpg", "blue");
    // The source is found regardless of case, "blue.jpg" finding "Blue.Jpg", and the new name
    // keeps the case it is given.
    vb::Name(dir / "blue.jpg", dir / "Blue.JKwo");
    EXPECT_EQ(ReadFile(dir / "Blue.JKwo"), "blue");
    EXPECT_FALSE(std::filesystem::exists(dir / "Blue.Jpg"));

    WriteFile(dir / "Red.Jpg", "red");
    WriteFile(dir / "red.jkwo", "old");
    // "red.jkwo" already exists and counts as the target despite the different case, so the rename
    // is refused and both files keep their content.
    EXPECT_EQ(ErrorOf([&] { vb::Name(dir / "Red.Jpg", dir / "Red.JKwo"); }),
              vb::vbErrFileAlreadyExists);
    EXPECT_EQ(ReadFile(dir / "red.jkwo"), "old");
    EXPECT_EQ(ReadFile(dir / "Red.Jpg"), "red");
    EXPECT_EQ(ErrorOf([&] { vb::Name(dir / "None.Jpg", dir / "None.JKwo"); }),
              vb::vbErrFileNotFound);
}

TEST(LoadPicture, ReadsPicturesAndCursorsAndRefusesTheRest) {
    TempDir dir;
    WriteFile(dir / "curmain.cur", testing_support::CursorFile());
    vb::Picture cur = vb::LoadPicture(dir / "CurMain.cur");
    ASSERT_EQ(cur.kind(), vb::Picture::Kind::Cursor);
    EXPECT_EQ(cur.Hotspot(), QPoint(1, 0));
    EXPECT_EQ(cur.Image().pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(cur.Image().pixel(1, 0)), 0);
    EXPECT_EQ(cur.Image().pixel(1, 1), qRgba(0, 255, 0, 255));

    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    for (const char* ext : {"bmp", "jpg", "png"}) {
        std::string path = dir / (std::string("skin.") + ext);
        ASSERT_TRUE(img.save(QString::fromStdString(path)));
        vb::Picture p = vb::LoadPicture(path);
        EXPECT_EQ(p.Width(), 3) << ext;
        EXPECT_EQ(p.Height(), 2) << ext;
    }
    // One yellow pixel, as a GIF.
    static const char kGif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    // sizeof counts the NUL that ends the literal, so one is subtracted to write only the GIF
    // bytes.
    WriteFile(dir / "Author.gif", std::string(kGif, sizeof kGif - 1));
    vb::Picture gif = vb::LoadPicture(dir / "author.GIF");
    ASSERT_EQ(gif.Width(), 1);
    EXPECT_EQ(gif.Image().pixel(0, 0), qRgb(255, 255, 0));
    // A hidden picture keeps its content under another extension.
    std::filesystem::copy(dir / "skin.bmp", dir / "skin.BKwo");
    // The content decides the format, so a bitmap renamed to .BKwo still loads.
    EXPECT_EQ(vb::LoadPicture(dir / "skin.BKwo").Width(), 3);

    WriteFile(dir / "notes.jpg", "not a picture");
    EXPECT_EQ(ErrorOf([&] { vb::LoadPicture(dir / "notes.jpg"); }), vb::vbErrInvalidPicture);
    // A header that claims more than the file holds is refused before anything is allocated.
    WriteFile(dir / "huge.bmp", testing_support::OversizedBitmapFile());
    try {
        vb::LoadPicture(dir / "huge.bmp");
        ADD_FAILURE() << "an oversized picture was loaded";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number(), vb::vbErrInvalidPicture);
        EXPECT_NE(std::string(e.what()).find("3277321 x 10"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ErrorOf([&] { vb::LoadPicture(dir / "missing.bmp"); }), vb::vbErrFileNotFound);
    // An empty path gives an empty picture rather than an error.
    EXPECT_TRUE(vb::LoadPicture("").IsNone());
}

// A pipe, a device or a folder in a picture's place is no file that can be read: refused at once
// (a pipe no one writes to would hold the load at its open for good).
TEST(LoadPicture, APipeADeviceOrAFolderIsAnAccessErrorWithoutWaitingAtIt) {
    TempDir dir;
    testing_support::WatchedPipe pipe(dir / "skin.bmp", testing_support::kPipePatience);
    // A pipe, a device and a folder each must be refused with the same access error.
    for (const std::string& path : {pipe.path(), std::string("/dev/zero"), dir.path()}) {
        EXPECT_EQ(ErrorOf([&] { vb::LoadPicture(path); }), vb::vbErrPathFileAccess) << path;
    }
    // The pipe is watched for an open, so this fails if the load opened it and would have waited
    // there.
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

// A file larger than any picture (a sparse one of 1 GiB here) is an invalid picture, refused
// before it is read.
TEST(LoadPicture, AFileLargerThanAnyPictureIsInvalidUnread) {
    TempDir dir;
    const std::string huge = dir / "skin.jpg";
    WriteFile(huge, "\xff\xd8\xff");
    // Extends the file to 1 << 30 = 1073741824 bytes without writing them, so the file is large
    // but only its first three bytes were written.
    ASSERT_EQ(::truncate(huge.c_str(), 1LL << 30), 0);
    try {
        vb::LoadPicture(huge);
        ADD_FAILURE() << "a file of 1 GiB was taken as a picture";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number(), vb::vbErrInvalidPicture);
        EXPECT_NE(std::string(e.what()).find(
                      ": the file holds 1073741824 bytes, more than a picture file may"),
                  std::string::npos)
            << e.what();
    }
}
