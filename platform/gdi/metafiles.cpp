// Metafile contexts and the metafiles they end as (gdi.h, "metafiles").
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/qt.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

// Nothing drawn yet: white without alpha. Every primitive of this layer writes opaque words, so
// the alpha of the picture tells which pixels a metafile recorded.
constexpr QRgb kUndrawn = 0x00FFFFFFu;

}  // namespace

// Only an in-memory metafile is made: a non-empty file name, a reference handle that names no
// context, or a missing rectangle is refused. The description argument is ignored.
HDC CreateEnhMetaFileA(HDC hdcRef, LPCSTR lpFilename, const RECT* lpRect, LPCSTR) {
    if ((hdcRef && !DcOf(hdcRef)) || (lpFilename && *lpFilename) || !lpRect) return nullptr;
    const int width = platform::gdi::PixelsFromHimetric(lpRect->right - lpRect->left);
    const int height = platform::gdi::PixelsFromHimetric(lpRect->bottom - lpRect->top);
    // A reversed rectangle gives a negative side and is refused here, as is any side beyond
    // kMaxSide once converted to pixels.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto picture = std::make_shared<BitmapObject>();
    picture->image = QImage(width, height, QImage::Format_ARGB32);
    if (picture->image.isNull()) return nullptr;
    picture->image.fill(kUndrawn);
    const std::uintptr_t pictureId = Add(picture);
    auto dc = std::make_shared<DCObject>();
    dc->dcKind = DcKind::Memory;
    dc->defaultBitmap = pictureId;
    // The picture is both the context's starting bitmap and its selected one, so every primitive
    // drawn through the context lands in it.
    dc->bitmap = pictureId;
    dc->state = DefaultState();
    dc->metafile = true;
    const std::uintptr_t id = Add(dc);
    {
        std::lock_guard lock(LinkMutex());
        // selectedInto is guarded by LinkMutex, so it is set under that lock.
        picture->selectedInto = id;
    }
    return As<HDC>(id);
}

// Copies the picture into a new EnhMetaFile blob and deletes the context. It returns null for a
// handle that is not a metafile context, or when no selected bitmap gave a picture.
HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc || !dc->metafile) return nullptr;
    auto blob = std::make_shared<BlobObject>(Kind::EnhMetaFile);
    if (auto picture = SelectedBitmap(*dc)) {
        std::lock_guard lock(picture->pixels);
        // The copy is taken under the pixel lock, so no primitive writes halfway through it.
        blob->picture = picture->image.copy();
    }
    // The context is deleted after the copy, because the picture was reached through it. It is
    // deleted even when the result is null.
    DeleteDC(hdc);
    if (blob->picture.isNull()) return nullptr;
    return As<HENHMETAFILE>(Add(blob));
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) {
    auto blob = Find<BlobObject>(Id(hmf), Kind::EnhMetaFile);
    auto dc = DcOf(hdc);
    if (!blob || blob->picture.isNull() || !lprect || !dc) return FALSE;
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return FALSE;
    // The picture stretched onto the rectangle (nearest pixels, as StretchBlt with COLORONCOLOR
    // does; mirrored when the rectangle is turned), and of it only what was recorded.
    const QImage& picture = blob->picture;
    // Both corners are mapped to device coordinates. A negative extent means a mirrored rectangle:
    // the corner moves to the smaller edge. For example, left 10 and right 4 give cx = -6, corner
    // x 4, cx 6 and flipX.
    QPoint corner = ToDevice(*dc, lprect->left, lprect->top);
    const QPoint end = ToDevice(*dc, lprect->right, lprect->bottom);
    int cx = end.x() - corner.x(), cy = end.y() - corner.y();
    const bool flipX = cx < 0, flipY = cy < 0;
    if (flipX) {
        corner.rx() += cx;
        cx = -cx;
    }
    if (flipY) {
        corner.ry() += cy;
        cy = -cy;
    }
    // An empty rectangle draws nothing but still reports success.
    if (cx == 0 || cy == 0) return TRUE;
    const QRegion region = canvas->area.intersected(QRect(corner, QSize(cx, cy)));
    // A read-only window, or a rectangle wholly outside the canvas, also succeeds without drawing.
    if (canvas->readOnlyWindow || region.isEmpty()) return TRUE;
    // The maps are indexed by the offset from the corner, 0 to cx - 1 and 0 to cy - 1, and give a
    // source column or row.
    const std::vector<int> mapX = StretchMap(cx, picture.width(), flipX, 0, 0, picture.width() - 1);
    const std::vector<int> mapY =
        StretchMap(cy, picture.height(), flipY, 0, 0, picture.height() - 1);
    {
        PixelLock lock(canvas->bitmap.get());
        QImage& target = canvas->bitmap->image;
        // Region coordinates are the canvas's; origin shifts them into the backing bitmap.
        const QPoint origin = canvas->origin;
        for (const QRect& r : region) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto* in =
                    reinterpret_cast<const QRgb*>(picture.constScanLine(mapY[y - corner.y()]));
                auto* out = reinterpret_cast<QRgb*>(target.scanLine(y + origin.y())) + origin.x();
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb recorded = in[mapX[x - corner.x()]];
                    // Unrecorded pixels are skipped, so the target shows through them.
                    if (qAlpha(recorded) == 0) continue;
                    // Recorded alpha is dropped and the word is written opaque. A mono canvas gets
                    // the nearer of black and white; for example, 0x808080 sums to 384, which is
                    // over 382, so it becomes white.
                    const DWORD word = recorded & 0xFFFFFFu;
                    out[x] = 0xFF000000u | (canvas->mono ? MonoWord(word) : word);
                }
            }
        }
    }
    // Only a form's surface has a listener to tell.
    if (canvas->bitmap->surface) NotifyDrawn(*canvas->bitmap);
    return TRUE;
}
