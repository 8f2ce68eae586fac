/*
 * Exercises the GDI-style object layer built over Qt. Handles are created, typed with
 * GetObjectType and deleted, and each test checks what survives a deletion and what the layer
 * refuses. Brushes, palettes, icons, metafiles and recording contexts are made through the same
 * creation calls a caller would use. Drawn results are turned back into QImage with the
 * platform::gdi helpers and compared pixel by pixel. Global memory blocks are checked for the
 * order of lock, resize and free, and a last test makes and deletes contexts and bitmaps from four
 * threads at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/qt.h"

TEST(GdiObjects, HandlesAreNeverReusedAndStockObjectsStay) {
    HBRUSH a = CreateSolidBrush(0);
    EXPECT_EQ(GetObjectType(a), OBJ_BRUSH);
    // After DeleteObject the handle types as 0, and the next brush gets a different handle, so a
    // stale handle can never name a newer object.
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(GetObjectType(a), 0u);
    HBRUSH b = CreateSolidBrush(0);
    EXPECT_NE(a, b);
    DeleteObject(b);

    HGDIOBJ null = GetStockObject(NULL_BRUSH);
    EXPECT_EQ(GetObjectType(null), OBJ_BRUSH);
    // Deleting a stock object reports success, yet it keeps its type and GetStockObject keeps
    // handing out the same handle.
    EXPECT_TRUE(DeleteObject(null));
    EXPECT_EQ(GetObjectType(null), OBJ_BRUSH);
    EXPECT_EQ(GetStockObject(NULL_BRUSH), null);
    EXPECT_EQ(GetStockObject(9), nullptr);
}

TEST(GdiObjects, PalettesKeepTheirEntries) {
    // LOGPALETTE already holds one PALETTEENTRY, so room for two more gives the three entries set
    // below.
    alignas(LOGPALETTE) unsigned char buffer[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
    auto* log = reinterpret_cast<LOGPALETTE*>(buffer);
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    for (int i = 0; i < 3; ++i) log->palPalEntry[i] = {BYTE(i), BYTE(10 * i), BYTE(20 * i), 0};
    HPALETTE pal = CreatePalette(log);
    ASSERT_NE(pal, nullptr);
    WORD count = 0;
    // Given a buffer the size of a WORD, GetObject on a palette writes the entry count and returns
    // the 2 bytes it wrote.
    EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);
    PALETTEENTRY entries[4];
    // Four entries are asked for from index 1, but only indexes 1 and 2 exist, so 2 come back;
    // entries[1] is palette index 2, whose green is 10 × 2 = 20.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 4, entries), 2u);
    EXPECT_EQ(entries[1].peGreen, 20);
    // With a null buffer the call returns the palette's whole entry count instead of copying.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
    EXPECT_EQ(GetObjectType(pal), OBJ_PAL);
    DeleteObject(pal);
    // The same entries with version 0x200 instead of 0x300 are refused.
    log->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(log), nullptr);
}

TEST(GdiObjects, IconsCopyTheirBitmapsAndMetafilesKeepTheirRecords) {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    const unsigned char maskBits[] = {0x40, 0x00};  // the second pixel is transparent
    // The icon has fIcon TRUE and a zero hotspot; both source bitmaps are deleted right after
    // CreateIconIndirect, so the pixels checked below prove the icon holds its own copies.
    ICONINFO info{TRUE, 0, 0, CreateBitmap(2, 1, 1, 1, maskBits),
                  platform::gdi::BitmapFromImage(picture)};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    ASSERT_NE(icon, nullptr);
    // IconImage applies the mask: the masked second pixel comes out with alpha 0, while the
    // unmasked one keeps its colour at full alpha.
    QImage shown = platform::gdi::IconImage(icon);
    EXPECT_EQ(shown.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 0);
    ICONINFO back{};
    // GetIconInfo hands back new bitmaps that the caller deletes; the colour bitmap still holds
    // green at the masked pixel, because masking happens only when the icon is shown.
    ASSERT_TRUE(GetIconInfo(icon, &back));
    EXPECT_EQ(platform::gdi::ImageOf(back.hbmColor).pixel(1, 0), qRgb(0, 255, 0));
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(icon))) << "icons go with DestroyIcon";
    EXPECT_TRUE(DestroyIcon(icon));

    const BYTE records[] = {1, 2, 3, 4, 5};
    // The five bytes are not a real metafile; they are stored as given and only read back.
    HMETAFILE mf = SetMetaFileBitsEx(sizeof records, records);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(mf)), OBJ_METAFILE);
    BYTE out[5];
    // A null buffer asks for the size; a buffer one byte short yields 0 and no partial copy; the
    // exact size yields all 5 bytes.
    EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), 5u);
    EXPECT_EQ(GetMetaFileBitsEx(mf, 4, out), 0u);
    EXPECT_EQ(GetMetaFileBitsEx(mf, 5, out), 5u);
    EXPECT_EQ(std::memcmp(out, records, 5), 0);
    EXPECT_TRUE(DeleteMetaFile(mf));
    HENHMETAFILE emf = SetEnhMetaFileBits(sizeof records, records);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(emf)), OBJ_ENHMETAFILE);
    // The handle's type is checked, so DeleteMetaFile refuses an enhanced metafile and
    // DeleteEnhMetaFile is needed.
    EXPECT_FALSE(DeleteMetaFile(reinterpret_cast<HMETAFILE>(emf)));
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
}

TEST(GdiObjects, AMetafileContextRecordsWhatIsDrawnAndItsMetafilePlaysStretched) {
    // A frame of 40 x 20 pixels in 0.01 mm.
    const RECT frame{0, 0, 40 * 2540 / 96, 20 * 2540 / 96};
    // The frame is 40 × 2540 / 96 = 1058 by 20 × 2540 / 96 = 529 hundredths of a millimetre, the
    // integer division dropping the fractions. Recording needs such a frame and no file name: a
    // name or a missing frame each yields null.
    EXPECT_EQ(CreateEnhMetaFileA(nullptr, "out.emf", &frame, nullptr), nullptr) << "no files";
    EXPECT_EQ(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr), nullptr) << "no frame";
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(meta)), OBJ_ENHMETADC);
    // A recording context reports DT_METAFILE, a memory context DT_RASDISPLAY.
    EXPECT_EQ(GetDeviceCaps(meta, TECHNOLOGY), DT_METAFILE);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, TECHNOLOGY), DT_RASDISPLAY);
    HBITMAP other = CreateCompatibleBitmap(memory, 4, 4);
    EXPECT_EQ(SelectObject(meta, other), nullptr) << "no bitmap goes into it";
    // The left half red, the right half left as it was.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT left{0, 0, 20, 20};
    FillRect(meta, &left, red);
    DeleteObject(red);
    // Closing turns the context into a metafile handle and ends the context itself.
    HENHMETAFILE recorded = CloseEnhMetaFile(meta);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(meta)), 0u) << "the context ended";
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(recorded)), OBJ_ENHMETAFILE);

    // Played twice its size into a bitmap: each half 40 x 40.
    HBITMAP target = platform::gdi::BitmapFromImage([] {
        QImage blue(100, 50, QImage::Format_RGB32);
        blue.fill(qRgb(0, 0, 255));
        return blue;
    }());
    HGDIOBJ old = SelectObject(memory, target);
    // The 80 × 40 place is twice the 40 × 20 recording, so the red left half covers x 10..49 and y
    // 5..44; (50, 5) is the first pixel past it.
    const RECT place{10, 5, 90, 45};
    EXPECT_TRUE(PlayEnhMetaFile(memory, recorded, &place));
    SelectObject(memory, old);
    const QImage shown = platform::gdi::ImageOf(target);
    EXPECT_EQ(shown.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(49, 44), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(50, 5), qRgb(0, 0, 255)) << "kept where nothing was drawn";
    EXPECT_EQ(shown.pixel(89, 44), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(9, 5), qRgb(0, 0, 255)) << "nothing outside the rectangle";
    EXPECT_EQ(shown.pixel(90, 45), qRgb(0, 0, 255));
    // Metafiles read from their records are not played.
    const BYTE records[] = {1, 2, 3};
    HENHMETAFILE read = SetEnhMetaFileBits(sizeof records, records);
    // Only metafiles recorded through a context play; bytes set with SetEnhMetaFileBits are
    // refused.
    EXPECT_FALSE(PlayEnhMetaFile(memory, read, &place));
    EXPECT_TRUE(DeleteEnhMetaFile(read));
    EXPECT_TRUE(DeleteEnhMetaFile(recorded));
    DeleteObject(target);
    DeleteObject(other);
    DeleteDC(memory);
    // A context dropped without its metafile.
    HDC dropped = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    // Deleting a recording context discards its drawing, so a later CloseEnhMetaFile finds nothing
    // and returns null.
    EXPECT_TRUE(DeleteDC(dropped));
    EXPECT_EQ(CloseEnhMetaFile(dropped), nullptr);
}

// A metafile played changes only what its drawing covered: a white line is drawn white, and
// the pixels no drawing reached keep what the target showed.
TEST(GdiObjects, APlayedMetafileChangesOnlyThePixelsItsDrawingCovered) {
    const struct Case {
        const char* what;
        bool line;
        COLORREF colour;
    } cases[] = {{"nothing drawn", false, 0},
                 {"a white line", true, RGB(255, 255, 255)},
                 {"a red line", true, RGB(255, 0, 0)}};
    const QRgb blue = qRgb(0, 0, 255);
    for (const Case& c : cases) {
        // 20 x 10 pixels, played twice as large: the line across row 5 becomes rows 10 and 11.
        const RECT frame{0, 0, 20 * 2540 / 96, 10 * 2540 / 96};
        // The frame is 20 × 2540 / 96 = 529 by 10 × 2540 / 96 = 264 hundredths of a millimetre.
        HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        ASSERT_NE(meta, nullptr);
        if (c.line) {
            HPEN pen = CreatePen(PS_SOLID, 1, c.colour);
            HGDIOBJ old = SelectObject(meta, pen);
            MoveToEx(meta, 0, 5, nullptr);
            LineTo(meta, 20, 5);
            SelectObject(meta, old);
            DeleteObject(pen);
        }
        HENHMETAFILE recorded = CloseEnhMetaFile(meta);
        ASSERT_NE(recorded, nullptr);
        // The expected image starts as the target's own blue content, so the nothing-drawn case
        // passes only if playing changes no pixel at all.
        QImage expected(40, 20, QImage::Format_RGB32);
        expected.fill(blue);
        HBITMAP target = platform::gdi::BitmapFromImage(expected);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, target);
        const RECT place{0, 0, 40, 20};
        EXPECT_TRUE(PlayEnhMetaFile(memory, recorded, &place));
        SelectObject(memory, old);
        // A one-pixel line on row 5, doubled, covers rows 10 and 11 across the full 40 pixels.
        if (c.line) {
            const QRgb drawn = qRgb(GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour));
            for (int x = 0; x < 40; ++x) {
                expected.setPixel(x, 10, drawn);
                expected.setPixel(x, 11, drawn);
            }
        }
        // The whole image is compared, so a stray background fill from the metafile would fail
        // every case.
        EXPECT_EQ(platform::gdi::ImageOf(target), expected) << c.what;
        DeleteDC(memory);
        DeleteObject(target);
        DeleteEnhMetaFile(recorded);
    }
}

TEST(GlobalMemory, BlocksLiveUntilFreedAndKeepTheirContent) {
    // GHND asks for a movable, zero-filled block, which the zero at p[15] confirms.
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    p[0] = 42;
    EXPECT_EQ(GlobalReAlloc(block, 32, GMEM_ZEROINIT), nullptr) << "locked blocks do not move";
    // GlobalUnlock returns FALSE once the lock count drops to zero, and only then may the block be
    // resized.
    EXPECT_FALSE(GlobalUnlock(block));
    // The resize keeps the handle and the old bytes, and GMEM_ZEROINIT zeroes the new tail up to
    // byte 31.
    ASSERT_EQ(GlobalReAlloc(block, 32, GMEM_ZEROINIT), block);
    p = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(p[0], 42);
    EXPECT_EQ(p[31], 0);
    GlobalUnlock(block);
    // A successful free returns null; freeing the same handle again fails and returns the handle,
    // and locking it then yields null.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);
}

TEST(GdiObjects, AreMadeAndDeletedFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no two threads write the same element.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
                HGDIOBJ old = SelectObject(dc, b);
                // t stays below 4 and i % 256 below 256, so each colour component fits in a byte;
                // SetPixel must return the colour it set.
                if (SetPixel(dc, 1, 1, RGB(t, i % 256, 0)) != RGB(t, i % 256, 0)) ++failures[t];
                SelectObject(dc, old);
                if (!DeleteObject(b) || !DeleteDC(dc)) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
