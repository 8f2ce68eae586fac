// The library's cursors: one for each pointer value 1 to 43, each its own picture, shared, with
// its hotspot on what it points with; none for other values. The contact sheet in docs/ shows them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>
#include <string>

#include "platform/gdi/qt.h"
#include "quixcore/quixcore.h"
#include "tests/support/reference_image.h"

namespace {

struct Cursor {
    QImage image;  // with the mask as alpha
    QPoint hotspot;
};

Cursor CursorOf(short pointer) {
    HCURSOR cursor = GetQuixCursor(pointer);
    if (!cursor) return {};
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(cursor), &info)) return {};
    EXPECT_FALSE(info.fIcon) << pointer;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {platform::gdi::IconImage(reinterpret_cast<HICON>(cursor)),
            QPoint(static_cast<int>(info.xHotspot), static_cast<int>(info.yHotspot))};
}

bool Drawn(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) != 0;
}

}  // namespace

TEST(Cursors, EveryPointerValueHasItsOwnCursorAndOthersNone) {
    std::set<std::string> pictures;
    for (short pointer = 1; pointer <= 43; ++pointer) {
        HCURSOR cursor = GetQuixCursor(pointer);
        ASSERT_NE(cursor, nullptr) << pointer;
        EXPECT_EQ(GetQuixCursor(pointer), cursor) << "made once and shared";
        const Cursor c = CursorOf(pointer);
        EXPECT_EQ(c.image.size(), QSize(32, 32));
        pictures.emplace(reinterpret_cast<const char*>(c.image.constBits()), c.image.sizeInBytes());
    }
    EXPECT_EQ(pictures.size(), 43u) << "no two pointers look the same";
    for (short pointer : {0, -1, 44, 50, 98, 99, 1000}) EXPECT_EQ(GetQuixCursor(pointer), nullptr);
    EXPECT_EQ(CursorOf(1).hotspot, QPoint(0, 0)) << "the arrow points with its tip";
}

// Each of the pictures 12 to 42 is one of its own, not a variation of another cursor: it shares
// with no other cursor most of what either draws (the pixels drawn in the same colour at the same
// place).
TEST(Cursors, NoPictureSharesMostOfWhatItDrawsWithAnother) {
    for (short a = 12; a <= 42; ++a) {
        const QImage first = CursorOf(a).image;
        for (short b = 1; b <= 43; ++b) {
            if (b == a) continue;
            const QImage second = CursorOf(b).image;
            int both = 0, either = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const bool inFirst = Drawn(first, x, y), inSecond = Drawn(second, x, y);
                    either += inFirst || inSecond;
                    both += inFirst && inSecond && first.pixel(x, y) == second.pixel(x, y);
                }
            }
            EXPECT_LT(both * 10, either * 7)
                << a << " and " << b << " share " << both << " of " << either << " pixels";
        }
    }
}

// The hotspot is where the cursor points: on a pixel it draws, or beside one.
TEST(Cursors, EachHotspotLiesOnThePicture) {
    for (short pointer = 1; pointer <= 43; ++pointer) {
        const Cursor c = CursorOf(pointer);
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                near = near || Drawn(c.image, c.hotspot.x() + dx, c.hotspot.y() + dy);
            }
        }
        EXPECT_TRUE(near) << pointer << " at " << c.hotspot.x() << ", " << c.hotspot.y();
    }
}

// The contact sheet of the documentation: each cursor on a grey tile with its hotspot marked in
// red and its value under it.
TEST(Cursors, TheContactSheetInTheDocumentationShowsThemAsTheyAre) {
    constexpr int kColumns = 11, kCellW = 44, kCellH = 52;
    QImage sheet(kColumns * kCellW, 4 * kCellH, QImage::Format_RGB32);
    sheet.fill(qRgb(255, 255, 255));
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    for (short pointer = 1; pointer <= 43; ++pointer) {
        const Cursor c = CursorOf(pointer);
        const QPoint cell(((pointer - 1) % kColumns) * kCellW, ((pointer - 1) / kColumns) * kCellH);
        const QPoint at = cell + QPoint(6, 4);
        p.fillRect(QRect(at, QSize(32, 32)), QColor(160, 168, 176));
        p.drawImage(at, c.image);
        p.fillRect(QRect(at + c.hotspot, QSize(1, 1)), Qt::red);
        p.setPen(Qt::black);
        p.drawText(QRect(cell.x(), cell.y() + 38, kCellW, 12), Qt::AlignCenter,
                   QString::number(pointer));
    }
    p.end();
    EXPECT_TRUE(testing_support::MatchesPicture(sheet, "docs/cursors.png",
                                                {.channel = 0, .fraction = 0.02}));
}
