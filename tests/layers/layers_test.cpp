// The layers of the tree: every #include of the system's sources is held against the layer table
// (tests/layers/layers.txt), which says which folder may include which, and which system headers a
// folder may not include.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One row of the table: a folder, what its sources may include besides their own folder and
// platform/base, and the system headers (#include <...>) they may not include.
struct Layer {
    // A path from the root with '/' separators, matched through `Under`; every row naming the same
    // folder is merged into one `Layer`.
    std::string folder;
    // Folders or single files taken from a row's plain words; an include is allowed when its
    // target lies `Under` any of them.
    std::vector<std::string> allowed;
    std::vector<std::string> refused;  // without the angle brackets
};

// Every row may include from here without naming it, even a row that lists nothing else.
constexpr const char* kBase = "platform/base";

// Lines are parsed one at a time: empty lines and lines whose first character is '#' are skipped,
// and so is a line of only spaces, because no folder can be read from it. The first word is the
// folder, and each later word is sorted by its brackets; "quixcore platform/gdi <QCursor>" gives
// allowed {platform/gdi} and refused {QCursor}.
std::vector<Layer> ReadLayers(const std::string& text) {
    std::vector<Layer> layers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string folder;
        if (!(words >> folder)) continue;
        // A folder's second row goes on with its first.
        auto same = std::find_if(layers.begin(), layers.end(),
                                 [&](const Layer& l) { return l.folder == folder; });
        // The reference is used only while this line's words are read, before any later
        // `emplace_back` can move the vector's elements.
        Layer& layer = same != layers.end() ? *same : layers.emplace_back(Layer{folder, {}, {}});
        for (std::string word; words >> word;) {
            // At least one character must sit between the brackets for a word to count as a
            // refused header; a word like "<>" falls through to allowed.
            if (word.size() > 2 && word.front() == '<' && word.back() == '>') {
                layer.refused.push_back(word.substr(1, word.size() - 2));
            } else {
                layer.allowed.push_back(word);
            }
        }
    }
    return layers;
}

// The bare name of a system header, for matching: its file name without a ".h", in lower case
// (<QtGui/QCursor> and <qcursor.h> are QCursor).
std::string HeaderName(const std::string& include) {
    // `filename()` drops the directory, so "QtGui/QCursor" is compared as "QCursor".
    std::string name = fs::path(include).filename().string();
    // Only a trailing ".h" is removed, and not when it is the whole name; "qcursor.h" becomes
    // "qcursor", while ".hpp" and extensionless names stay as they are.
    if (name.size() > 2 && name.ends_with(".h")) name.resize(name.size() - 2);
    // The cast to unsigned char keeps bytes above 127 from reaching `tolower` as negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Both sides are reduced to bare names, so a refused "QCursor" matches "<QtGui/QCursor>" and
// "<qcursor.h>". The whole name must be equal, so "QCursorShape" is not refused.
bool Refused(const Layer& layer, const std::string& include) {
    return std::any_of(layer.refused.begin(), layer.refused.end(),
                       [&](const std::string& r) { return HeaderName(r) == HeaderName(include); });
}

// True when `path` is `name` or lies under the folder `name`.
bool Under(const std::string& path, const std::string& name) {
    // The '/' check keeps a name that merely shares a prefix from counting as inside:
    // "platformer/x.h" is not under "platform". An allowed single file such as
    // "shapectl/Protocol.h" matches only itself, so "shapectl/Protocol.h.in" fails.
    return path == name || (path.size() > name.size() && path.compare(0, name.size(), name) == 0 &&
                            path[name.size()] == '/');
}

// The row of the folder a source lies in (the longest folder that holds it), or none.
const Layer* LayerOf(const std::string& path, const std::vector<Layer>& layers) {
    // The longest holding folder wins. With rows "platform/win" and "platform", the source
    // "platform/win/sub/a.h" takes the row "platform/win".
    const Layer* found = nullptr;
    for (const auto& layer : layers) {
        if (Under(path, layer.folder) && (!found || layer.folder.size() > found->folder.size())) {
            found = &layer;
        }
    }
    return found;
}

bool IsSource(const fs::path& path) {
    // The extension is compared exactly, so headers are scanned as well as sources, while files
    // like notes.txt are never read.
    static const std::vector<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};
    return std::find(kExtensions.begin(), kExtensions.end(), path.extension().string()) !=
           kExtensions.end();
}

// What an include names, as a path from the root: a name found beside the including file is
// that file, any other name is taken from the root.
std::string Target(const fs::path& root, const std::string& from, const std::string& name) {
    // A name is first looked for beside the including file. From platform/win/a.cpp,
    // "../gdi/gdi.h" normalizes to platform/gdi/gdi.h.
    fs::path beside = fs::path(from).parent_path() / name;
    // The existence test is made under `root`, but the returned target stays relative to the root,
    // as folders are.
    if (fs::exists(root / beside)) return beside.lexically_normal().generic_string();
    // A name found nowhere beside the file is kept as written, only normalized. "internal.h" then
    // lies under no folder and is allowed only to a row that allows it.
    return fs::path(name).lexically_normal().generic_string();
}

// Every include of the sources in the table's folders that the table does not allow, as
// "<file>:<line> includes <target>, ...".
std::vector<std::string> Violations(const fs::path& root, const std::vector<Layer>& layers) {
    // Only the first path component of each row's folder is walked, with repeats removed, so
    // sources in trees such as tests/ or bench/ are never read unless a row names them.
    std::vector<std::string> tops;
    for (const auto& layer : layers) {
        std::string top = layer.folder.substr(0, layer.folder.find('/'));
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
    }
    std::vector<fs::path> files;
    for (const auto& top : tops) {
        // A top folder that the tree lacks is skipped instead of letting the directory iterator
        // throw.
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
        }
    }
    // Sorting fixes the report's order regardless of directory iteration order, which the tests
    // comparing whole vectors need.
    std::sort(files.begin(), files.end());

    // Whitespace is allowed before and after '#', so "  #  include" matches, while a line such as
    // "// #include" does not, since only whitespace may come before '#'.
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex kSystemInclude(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<std::string> found;
    for (const auto& file : files) {
        const std::string from = fs::relative(file, root).generic_string();
        const Layer* layer = LayerOf(from, layers);
        std::istringstream lines(ReadFile(file.string()));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch match;
            // System includes are checked first and never reach the quoted check. In a file that
            // has no row, they are not reported at all.
            if (std::regex_search(line, match, kSystemInclude)) {
                if (layer && Refused(*layer, match[1])) {
                    found.push_back(from + ":" + std::to_string(number) + " includes <" +
                                    match[1].str() + ">, which " + layer->folder +
                                    " may not include");
                }
                continue;
            }
            if (!std::regex_search(line, match, kInclude)) continue;
            const std::string target = Target(root, from, match[1]);
            const std::string where = from + ":" + std::to_string(number) + " includes " + target;
            // A quoted include from a scanned file that has no row is always reported, whatever it
            // names, even a header in platform/base.
            if (!layer) {
                found.push_back(where + ", but its folder has no row in the layer table");
                continue;
            }
            // An allowance does not pass through a further row. Controls allows win and win allows
            // gdi, but controls including gdi is still refused. "Own folder" means the row's
            // folder, so hosts/backdrop may include hosts/testcontainer.
            bool allowed = Under(target, layer->folder) || Under(target, kBase) ||
                           std::any_of(layer->allowed.begin(), layer->allowed.end(),
                                       [&](const std::string& a) { return Under(target, a); });
            if (!allowed) found.push_back(where + ", which " + layer->folder + " may not include");
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::vector<Layer> TreeLayers() {
    // Reads the real table from the source tree, the same one the tree-wide tests check.
    return ReadLayers(ReadFile(SourceDir() + "/tests/layers/layers.txt"));
}

}  // namespace

// Each row must also name a folder the tree has, so a stale row fails the test. Both checks use
// EXPECT so that every problem is reported in one run.
TEST(Layers, EveryIncludeOfTheTreeKeepsTheLayerTable) {
    const std::vector<Layer> layers = TreeLayers();
    for (const auto& layer : layers) {
        EXPECT_TRUE(fs::is_directory(fs::path(SourceDir()) / layer.folder))
            << "the table names a folder the tree does not have: " << layer.folder;
    }
    std::vector<std::string> violations = Violations(SourceDir(), layers);
    EXPECT_TRUE(violations.empty()) << Joined(violations);
}

TEST(Layers, TheTableHasARowForEveryLayerFolder) {
    const std::vector<Layer> layers = TreeLayers();
    // Each of these folders must be the exact folder of its own row. A folder with no row of its
    // own would resolve to a shorter holding row, or to none, and fail the name check.
    std::vector<std::string> folders = {"player", "shapectl", "quixcore", "hosts"};
    for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / "platform")) {
        if (entry.is_directory()) {
            folders.push_back("platform/" + entry.path().filename().string());
        }
    }
    for (const auto& folder : folders) {
        const Layer* layer = LayerOf(folder, layers);
        EXPECT_TRUE(layer && layer->folder == folder) << folder << " has no row";
    }
}

TEST(Layers, AnIncludeIsHeldAgainstTheRowOfItsFolder) {
    // A row with no words, such as platform/base, lets its folder include only itself.
    const std::vector<Layer> table = ReadLayers(
        "# a comment\n"
        "player        platform\n"
        "hosts         platform shapectl/Protocol.h\n"
        "shapectl      platform\n"
        "platform/base\n"
        "platform/gdi\n"
        "platform/win  platform/gdi\n"
        "platform/controls platform/win\n");
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    } cases[] = {
        {"platform/win/a.cpp", "platform/gdi/gdi.h", true},
        {"platform/win/a.cpp", "platform/base/report.h", true},
        {"platform/win/a.cpp", "platform/win/internal.h", true},
        {"platform/win/a.cpp", "platform/controls/GstModule.h", false},
        {"platform/gdi/a.cpp", "platform/win/window.h", false},
        {"platform/base/a.cpp", "platform/gdi/gdi.h", false},
        {"platform/controls/a.cpp", "platform/gdi/gdi.h", false},  // no reach through win
        {"player/a.cpp", "platform/controls/MediaPlayer.h", true},
        {"player/a.cpp", "shapectl/Protocol.h", false},
        {"hosts/backdrop/a.cpp", "shapectl/Protocol.h", true},
        {"hosts/backdrop/a.cpp", "shapectl/Control.h", false},
        {"hosts/backdrop/a.cpp", "shapectl/Protocol.h.in", false},
        {"hosts/backdrop/a.cpp", "hosts/testcontainer/form.h", true},
        {"shapectl/a.cpp", "tests/support/test_support.h", false},
        {"shapectl/a.cpp", "platformer/x.h", false},
        {"platform/new/a.cpp", "platform/base/report.h", false},  // a folder without a row
        {"platform/win/sub/a.h", "platform/win/window.h", true},
    };
    for (const auto& c : cases) {
        TempDir root;
        WriteFile(root / c.file, std::string("// a source\n#include <vector>\n  #  include \"") +
                                     c.include + "\"\n");
        std::vector<std::string> violations = Violations(root.path(), table);
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << " including " << c.include << ":\n"
                                                 << Joined(violations);
        if (!c.allowed && violations.size() == 1) {
            // `rfind(..., 0) == 0` tests for a prefix. The reported target equals the include as
            // written, because no file exists beside the source in these roots.
            EXPECT_EQ(violations[0].rfind(std::string(c.file) + ":3 includes " + c.include, 0), 0u)
                << violations[0];
        }
    }
}

TEST(Layers, ASystemHeaderARowRefusesIsRefusedInThatFolderAlone) {
    // The two quixcore rows merge into one: both refused headers apply, and the first row's
    // allowance survives.
    const std::vector<Layer> table = ReadLayers(
        "platform/base\n"
        "platform/gdi\n"
        "platform/win  platform/gdi\n"
        "quixcore      platform/gdi <QCursor>\n"
        "quixcore      <QSaveFile>\n");
    struct Case {
        const char* file;
        const char* include;  // with its brackets or quotes
        bool allowed;
    } cases[] = {
        {"quixcore/a.cpp", "<QCursor>", false},
        {"quixcore/a.cpp", "<QtGui/QCursor>", false},
        {"quixcore/a.cpp", "<qcursor.h>", false},
        {"quixcore/sub/a.h", "<QCursor>", false},
        {"quixcore/a.cpp", "<QSaveFile>", false},            // from the folder's second row
        {"quixcore/a.cpp", "\"platform/gdi/gdi.h\"", true},  // the first row still holds
        {"quixcore/a.cpp", "<QCursorShape>", true},
        {"quixcore/a.cpp", "<QImage>", true},
        {"platform/win/a.cpp", "<QCursor>", true},
    };
    for (const auto& c : cases) {
        TempDir root;
        WriteFile(root / c.file, std::string("// a source\n#  include ") + c.include + "\n");
        std::vector<std::string> violations = Violations(root.path(), table);
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << " including " << c.include << ":\n"
                                                 << Joined(violations);
        if (!c.allowed) {
            // Each refused case gives exactly one report, naming the header as spelled in the
            // source, brackets included, not its bare name.
            EXPECT_EQ(violations,
                      std::vector<std::string>{std::string(c.file) + ":2 includes " + c.include +
                                               ", which quixcore may not "
                                               "include"});
        }
    }
}

TEST(Layers, ANameBesideTheIncludingFileIsThatFile) {
    const std::vector<Layer> table = ReadLayers(
        "platform/base\n"
        "platform/gdi\n"
        "platform/win platform/gdi\n");
    TempDir root;
    WriteFile(root / "platform/win/internal.h", "");
    // "internal.h" is found beside a.cpp and resolves into a.cpp's own folder, and "../gdi/gdi.h"
    // resolves to the allowed platform/gdi, so a.cpp reports nothing.
    WriteFile(root / "platform/win/a.cpp", "#include \"internal.h\"\n#include \"../gdi/gdi.h\"\n");
    WriteFile(root / "platform/gdi/gdi.h", "");
    // "../win/internal.h" resolves into platform/win, which gdi may not include, while "gdi.h"
    // resolves beside the file into gdi's own folder.
    WriteFile(root / "platform/gdi/b.cpp", "#include \"../win/internal.h\"\n#include \"gdi.h\"\n");
    // A name found nowhere beside the file is read from the root.
    WriteFile(root / "platform/gdi/c.cpp", "#include \"internal.h\"\n");
    std::vector<std::string> violations = Violations(root.path(), table);
    EXPECT_EQ(violations, (std::vector<std::string>{
                              "platform/gdi/b.cpp:1 includes platform/win/internal.h, which "
                              "platform/gdi may not include",
                              "platform/gdi/c.cpp:1 includes internal.h, which platform/gdi may "
                              "not include",
                          }));
}

TEST(Layers, SourcesOutsideTheTablesFoldersAreNotHeld) {
    const std::vector<Layer> table = ReadLayers("platform/base\nplatform/gdi\n");
    TempDir root;
    // tests/ and bench/ are the top folder of no row, so they are never walked. notes.txt is not a
    // source, and the include in a.cpp follows "//", which the pattern rejects.
    WriteFile(root / "tests/gdi/a_test.cpp", "#include \"player/Form5.h\"\n");
    WriteFile(root / "bench/a.cpp", "#include \"shapectl/ShapectlCtl.h\"\n");
    WriteFile(root / "platform/gdi/notes.txt", "#include \"player/Form5.h\"\n");
    WriteFile(root / "platform/gdi/a.cpp", "// #include \"player/Form5.h\"\n");
    EXPECT_EQ(Violations(root.path(), table), std::vector<std::string>{});
}
