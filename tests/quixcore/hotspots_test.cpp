// Hotspot sets: the bytes of files and arrays, the records in memory, switching and the hit test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "quixcore/quixcore.h"
#include "tests/support/test_support.h"

namespace {

// The bytes of one hotspot (docs/hotspots.md).
struct Spot {
    // The defaults give a valid hotspot: id 1, priority 0, a flags byte of 1 (the hit test below
    // skips a hotspot with flags 0 until it is enabled), a short name and a 10 by 10 square.
    short id = 1;
    short priority = 0;
    BYTE flags = 1;
    std::string name = "spot";
    std::vector<std::pair<int, int>> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
};

// Writes the low 16 bits little-endian, low byte first, so -2 becomes 0xFE then 0xFF.
void Put16(std::string& b, int v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
// Writes all 32 bits little-endian. The cast to unsigned keeps the shift of a negative value
// defined, so -5 gives FB FF FF FF.
void Put32(std::string& b, int v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
}

// Builds the bytes of a set: the tag, version 1, the hotspot count, then for each hotspot its id,
// priority, flags byte, name-length byte, name, point count and points. A count of -1 writes the
// real size; any other count is written as given, so a wrong count can be tested.
std::string Bytes(const std::vector<Spot>& spots, int count = -1) {
    std::string b = "QHSP";
    Put16(b, 1);
    Put16(b, count < 0 ? static_cast<int>(spots.size()) : count);
    for (const Spot& s : spots) {
        Put16(b, s.id);
        Put16(b, s.priority);
        b += static_cast<char>(s.flags);
        // The name length is a single byte, so only names shorter than 256 bytes encode correctly;
        // the tests stay well below that.
        b += static_cast<char>(s.name.size());
        b += s.name;
        Put16(b, static_cast<int>(s.points.size()));
        for (auto [x, y] : s.points) {
            Put32(b, x);
            Put32(b, y);
        }
    }
    return b;
}

// A set and its block, freed at the end.
struct Set {
    // The count and block are filled by the library through their addresses, so loads and adds can
    // replace them in place.
    short count = 0;
    HGLOBAL block = nullptr;
    // Frees whatever block the set holds last. A load that replaces the block releases the old one
    // itself, as a test below expects.
    ~Set() {
        if (block) GlobalFree(block);
    }
    // The scale factors multiply each point's coordinates as it is loaded.
    short Load(const std::string& bytes, float xScale = 1, float yScale = 1) {
        return LoadHotspotResource(reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<ULONG>(bytes.size()), &count, &block, xScale,
                                   yScale);
    }
    std::string Written() const {
        // The first call, with a null buffer, gives the size the bytes need. The second call
        // writes them into a string of exactly that size.
        std::string out(WriteHotspotBytes(count, block, nullptr, 0), '\0');
        WriteHotspotBytes(count, block, reinterpret_cast<BYTE*>(out.data()),
                          static_cast<ULONG>(out.size()));
        return out;
    }
    // The record's field at the offset, as the control reads it.
    int Field16(int record, int offset) const {
        // Records are HotspotRecordSize bytes each, one after another in the block, so record n
        // starts at n times that size.
        auto* r = static_cast<const BYTE*>(GlobalLock(block)) + record * HotspotRecordSize;
        // Reads a little-endian 16-bit value and sign-extends it through short, so an id of -2
        // comes back as -2 rather than 65534.
        int v = static_cast<short>(r[offset] | (r[offset + 1] << 8));
        GlobalUnlock(block);
        return v;
    }
    int Point(int record, int k, int axis) const {
        auto* r = static_cast<const BYTE*>(GlobalLock(block)) + record * HotspotRecordSize;
        int v;
        // Points start at offset 48, eight bytes each, x first and then y. memcpy avoids an
        // unaligned int read.
        std::memcpy(&v, r + 48 + 8 * k + 4 * axis, 4);
        GlobalUnlock(block);
        return v;
    }
    // The hit test: "id name priority", or "none".
    std::string At(int x, int y, int nameSize = 32) const {
        // Sentinel values that show whether a failing hit test wrote anything. On failure the name
        // and id must stay as they were.
        char name[64] = "untouched";
        short id = -5, priority = -5;
        // nameSize bounds the copy of the name including its terminator, as the cut names below
        // show.
        if (HotspotAt(count, block, x, y, name, nameSize, &id, &priority) != QUIX_OK) {
            EXPECT_STREQ(name, "untouched");
            EXPECT_EQ(id, -5);
            return "none";
        }
        return std::to_string(id) + " " + name + " " + std::to_string(priority);
    }
};

}  // namespace

TEST(Hotspots, BytesLoadIntoRecordsAndWriteBackTheSame) {
    // Negative coordinates, a triangle, an id of -2, an empty name, flags 0 and a single point all
    // load. The format therefore allows one point and no name.
    Spot head{7, 2, 1, "Head", {{-5, 3}, {40, 3}, {40, 30}}};
    Spot off{-2, 0, 0, "", {{1, 1}}};
    std::string bytes = Bytes({head, off});
    Set set;
    ASSERT_EQ(set.Load(bytes), QUIX_OK);
    ASSERT_EQ(set.count, 2);
    // The block holds exactly one record per hotspot and no header.
    EXPECT_EQ(GlobalSize(set.block), 2 * HotspotRecordSize);
    // What the control reads: the point count at 0, the id at 40, the points from 48.
    EXPECT_EQ(set.Field16(0, 0), 3);
    EXPECT_EQ(set.Field16(0, 40), 7);
    EXPECT_EQ(set.Point(0, 0, 0), -5);
    EXPECT_EQ(set.Point(0, 2, 1), 30);
    // The second record's point count is 1, and its negative id survives the sign extension.
    EXPECT_EQ(set.Field16(1, 0), 1);
    EXPECT_EQ(set.Field16(1, 40), -2);
    // Writing the records back gives the very bytes that were loaded, so the records keep
    // everything in the input.
    EXPECT_EQ(set.Written(), bytes);

    // Through a file, and scaled.
    testing_support::TempDir dir;
    std::string path = dir.path() + "/spots.hsp";
    ASSERT_EQ(SaveHotspotFile(path.c_str(), set.count, set.block), QUIX_OK);
    EXPECT_EQ(testing_support::ReadFile(path), bytes);
    Set fromFile;
    // Scaling x by 2 and y by 0.5 turns the first x, -5, into -10 and the third y, 30, into 15.
    ASSERT_EQ(LoadHotspotFile(path.c_str(), &fromFile.count, &fromFile.block, 2.0f, 0.5f), QUIX_OK);
    EXPECT_EQ(fromFile.Point(0, 0, 0), -10);
    EXPECT_EQ(fromFile.Point(0, 2, 1), 15);

    // An empty set has no block.
    Set empty;
    // Zero hotspots load with a null block, and writing them gives back only the header.
    ASSERT_EQ(empty.Load(Bytes({})), QUIX_OK);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.block, nullptr);
    EXPECT_EQ(empty.Written(), Bytes({}));
}

TEST(Hotspots, ALoadReplacesTheSetAndAFailedOneLeavesIt) {
    Set set;
    // IQuixAddHotspot starts a set from a count of 0 and a null block.
    ASSERT_EQ(IQuixAddHotspot(0, 0, 5, 5, 1, "first", &set.count, &set.block), QUIX_OK);
    HGLOBAL first = set.block;
    ASSERT_EQ(set.Load(Bytes({Spot{}, Spot{}})), QUIX_OK);
    EXPECT_EQ(set.count, 2);
    // The replacing load is expected to release the block that the add made.
    EXPECT_EQ(GlobalSize(first), 0u) << "the old block is freed";

    HGLOBAL loaded = set.block;
    // The header alone is too short to be a set. The refused load must leave the count and the
    // block as they were, so the caller keeps its last good set.
    EXPECT_EQ(set.Load("QHSP"), QUIX_E_FORMAT);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.block, loaded);
    // A missing file and an empty path both fail as file errors, and neither touches the block.
    EXPECT_EQ(LoadHotspotFile("/no/such/file.hsp", &set.count, &set.block, 1, 1), QUIX_E_FILE);
    EXPECT_EQ(LoadHotspotFile("", &set.count, &set.block, 1, 1), QUIX_E_FILE);
    EXPECT_EQ(set.block, loaded);
}

// A name from a control's property or a stored form: what is no regular file is refused without
// waiting at its open (a pipe no one writes to would hold it for good), and a file larger than any
// set is refused before it is read.
TEST(Hotspots, AFileThatIsNoSetIsRefusedWithoutBeingWaitedOnOrRead) {
    testing_support::TempDir dir;
    // The pipe is watched with a time limit, so the test can tell afterwards whether it was
    // opened. Opening a pipe with no writer would block.
    testing_support::WatchedPipe pipe(dir / "pipe.hsp", testing_support::kPipePatience);
    const std::string huge = dir / "huge.hsp";
    testing_support::WriteFile(huge, Bytes({Spot{}}));
    // Extends the one-hotspot file to 1 GiB as a sparse file. The expected QUIX_E_FORMAT shows
    // that the size alone is refused.
    ASSERT_EQ(::truncate(huge.c_str(), 1LL << 30), 0);  // sparse: no disk used
    struct Case {
        std::string file;
        short result;
    } cases[] = {
        {pipe.path(), QUIX_E_FILE},
        {"/dev/zero", QUIX_E_FILE},
        {dir.path(), QUIX_E_FILE},
        {huge, QUIX_E_FORMAT},
    };
    Set set;
    ASSERT_EQ(set.Load(Bytes({Spot{}})), QUIX_OK);
    const HGLOBAL loaded = set.block;
    // Each refusal must leave the block that was loaded before in place.
    for (const Case& c : cases) {
        EXPECT_EQ(LoadHotspotFile(c.file.c_str(), &set.count, &set.block, 1, 1), c.result)
            << c.file;
        EXPECT_EQ(set.block, loaded) << c.file;
    }
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

TEST(Hotspots, MalformedBytesAreRefusedWhole) {
    // Builds a two-hotspot set whose second hotspot has one change, so each case differs from a
    // good set in that one respect only.
    auto with = [](auto change) {
        Spot s;
        change(s);
        return Bytes({Spot{}, s});
    };
    // A valid set; the tag, version, truncation and leftover cases are cut or patched from its
    // bytes.
    std::string good = Bytes({Spot{}, Spot{}});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"another tag", "QHSX" + good.substr(4)},
        {"another version", good.substr(0, 4) + std::string("\x02\x00", 2) + good.substr(6)},
        {"more hotspots counted than given", Bytes({Spot{}, Spot{}}, 3)},
        {"fewer counted than given", Bytes({Spot{}, Spot{}}, 1)},
        {"the last byte missing", good.substr(0, good.size() - 1)},
        {"a byte left over", good + '\0'},
        {"no points", with([](Spot& s) { s.points.clear(); })},
        {"101 points", with([](Spot& s) {
             s.points.assign(101, {1, 1});
         })},
        {"a point out of range", with([](Spot& s) {
             // 32768 is one past the 16-bit signed range. It is refused even though points are
             // read back as 32-bit values.
             s.points[1] = {32768, 0};
         })},
        {"a name of 32 bytes", with([](Spot& s) { s.name.assign(32, 'n'); })},
        {"a zero in the name", with([](Spot& s) { s.name = std::string("a\0b", 3); })},
        {"an unknown flag", with([](Spot& s) { s.flags = 3; })},
    };
    // Every refused load must leave a fresh set with count 0 and no block, so no partial set is
    // kept.
    for (const Case& c : cases) {
        Set set;
        EXPECT_EQ(set.Load(c.bytes), QUIX_E_FORMAT) << c.what;
        EXPECT_EQ(set.count, 0) << c.what;
        EXPECT_EQ(set.block, nullptr) << c.what;
    }
    // A scale that takes a point out of range.
    Set set;
    // 20000 doubled in x is 40000, beyond 32767, so the scale makes the bytes invalid. The good
    // set's coordinates, 0 to 10, stay in range when doubled in y.
    EXPECT_EQ(set.Load(with([](Spot& s) { s.points[1] = {20000, 0}; }), 2.0f, 1.0f), QUIX_E_FORMAT);
    EXPECT_EQ(set.Load(good, 1.0f, 2.0f), QUIX_OK);
}

TEST(Hotspots, TheHitTestTakesPixelCentresTheHighestPriorityAndTheLastOfEqualOnes) {
    Set set;
    // Square and Later overlap from 5 to 10. Low lies inside Square with a lower priority.
    // Disabled covers everything at priority 9 but has flags 0. Triangle has a slanted edge.
    ASSERT_EQ(set.Load(Bytes({
                  Spot{1, 0, 1, "Square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
                  Spot{2, 0, 1, "Later", {{5, 5}, {10, 5}, {10, 10}, {5, 10}}},
                  Spot{3, -1, 1, "Low", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}},
                  Spot{4, 9, 0, "Disabled", {{0, 0}, {30, 0}, {30, 30}, {0, 30}}},
                  Spot{5, 0, 1, "Triangle", {{20, 0}, {30, 10}, {20, 10}}},
              })),
              QUIX_OK);
    // A pixel is tested at its centre: (0, 0) is tested at (0.5, 0.5), inside Square, while (10,
    // 3) is tested at 10.5, right of the edge x = 10.
    EXPECT_EQ(set.At(0, 0), "1 Square 0");
    // (9, 9) lies in both Square and Later, at the same priority; the later one in the set wins.
    EXPECT_EQ(set.At(9, 9), "2 Later 0") << "of equal priorities the later";
    EXPECT_EQ(set.At(4, 4), "1 Square 0");
    // (1, 1) lies in Square and Low: priority 0 beats -1 even though Low comes later.
    EXPECT_EQ(set.At(1, 1), "1 Square 0") << "a higher priority wins over a later hotspot";
    EXPECT_EQ(set.At(10, 3), "none") << "the right edge is outside";
    EXPECT_EQ(set.At(-1, 3), "none");
    // The triangle's slope runs from (20, 0) to (30, 10), the line y = x - 20. The centre (21.5,
    // 8.5) lies below it, where the line is at 1.5, so it is inside; the centre (28.5, 3.5) lies
    // above it, where the line is at 8.5, so it is outside.
    EXPECT_EQ(set.At(21, 8), "5 Triangle 0");
    EXPECT_EQ(set.At(28, 3), "none") << "above the triangle's slope";
    // A four-byte buffer holds three characters and the terminator, so "Square" comes back as
    // "Squ".
    EXPECT_EQ(set.At(2, 2, 4), "1 Squ 0") << "the name cut to the buffer";

    // Switching the disabled one on (from 1, in the set's order) puts it over everything.
    EXPECT_EQ(EnableHotspot(set.count, set.block, 4, 1), QUIX_OK);
    EXPECT_EQ(set.At(25, 25), "4 Disabled 9");
    EXPECT_EQ(EnableHotspot(set.count, set.block, 4, 0), QUIX_OK);
    // With Disabled off again and Square switched off, (0, 0) falls to Low, the only enabled
    // hotspot left there.
    EXPECT_EQ(EnableHotspot(set.count, set.block, 1, 0), QUIX_OK);
    EXPECT_EQ(set.At(0, 0), "3 Low -1");
    // Index 0, 6 (one past the count of 5) and negative indices are refused.
    for (short index : {0, 6, -1}) {
        EXPECT_EQ(EnableHotspot(set.count, set.block, index, 1), QUIX_E_ARGUMENT) << index;
    }
    EXPECT_EQ(EnableHotspot(0, nullptr, 1, 1), QUIX_E_ARGUMENT);
    // A count larger than the number of records in the block is refused as a handle error.
    EXPECT_EQ(EnableHotspot(6, set.block, 6, 1), QUIX_E_HANDLE) << "a block too small";
    // A null block is a handle error for the hit test, even with a count of 0.
    EXPECT_EQ(HotspotAt(0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr), QUIX_E_HANDLE);
}

TEST(Hotspots, AddedRectanglesJoinTheSet) {
    Set set;
    // The rectangle from (2, 3) to (8, 6) becomes a four-point record whose second point is (8,
    // 3), its top-right corner.
    ASSERT_EQ(IQuixAddHotspot(2, 3, 8, 6, 11, "Door", &set.count, &set.block), QUIX_OK);
    ASSERT_EQ(IQuixAddHotspot(0, 0, 4, 4, 12, std::string(40, 'w').c_str(), &set.count, &set.block),
              QUIX_OK);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.Field16(0, 0), 4);
    EXPECT_EQ(set.Field16(0, 40), 11);
    EXPECT_EQ(set.Point(0, 1, 0), 8);
    EXPECT_EQ(set.Point(0, 1, 1), 3);
    EXPECT_EQ(set.At(5, 3), "11 Door 0");
    EXPECT_EQ(set.At(7, 5), "11 Door 0");
    // x = 8 is the right edge, so pixel 8 (centre 8.5) is outside while pixel 7 is inside.
    EXPECT_EQ(set.At(8, 5), "none");
    // Only 31 characters come back even with a 64-byte buffer, so the stored name is cut at the
    // add and not only at the hit test.
    EXPECT_EQ(set.At(0, 0, 64), "12 " + std::string(31, 'w') + " 0") << "the name cut to 31";
    // Twenty more adds grow the set one record at a time; the last, with id 119, lands in record
    // 21.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(IQuixAddHotspot(0, 0, 1, 1, 100 + i, "", &set.count, &set.block), QUIX_OK);
    }
    EXPECT_EQ(set.count, 22);
    EXPECT_EQ(set.Field16(21, 40), 119);
    // The written bytes hold exactly the set.
    Set again;
    // Reloading the written bytes and writing them again gives the same bytes, so an added set
    // round-trips.
    ASSERT_EQ(again.Load(set.Written()), QUIX_OK);
    EXPECT_EQ(again.count, 22);
    EXPECT_EQ(again.Written(), set.Written());

    short full = kMaxHotspots;
    HGLOBAL none = nullptr;
    // Adding to a set that already holds kMaxHotspots is refused.
    EXPECT_EQ(IQuixAddHotspot(0, 0, 1, 1, 1, "", &full, &none), QUIX_E_ARGUMENT);
    // Saving into a folder that does not exist fails as a file error.
    EXPECT_EQ(SaveHotspotFile("/no/such/folder/x.hsp", set.count, set.block), QUIX_E_FILE);
}
