// Metafile contexts and the metafiles they end as (gdi.h, "metafiles").
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/qt.h"

using namespace platform::gdi::internal;

HDC CreateEnhMetaFileA(HDC hdcRef, LPCSTR lpFilename, const RECT* lpRect, LPCSTR) {
    if ((hdcRef && !DcOf(hdcRef)) || (lpFilename && *lpFilename) || !lpRect) return nullptr;
    const int width = platform::gdi::PixelsFromHimetric(lpRect->right - lpRect->left);
    const int height = platform::gdi::PixelsFromHimetric(lpRect->bottom - lpRect->top);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto picture = NewBitmap(width, height, false, 32, 0xFFFFFF);
    const std::uintptr_t pictureId = Add(picture);
    auto dc = std::make_shared<DCObject>();
    dc->dcKind = DcKind::Memory;
    dc->defaultBitmap = pictureId;
    dc->bitmap = pictureId;
    dc->state = DefaultState();
    dc->metafile = true;
    const std::uintptr_t id = Add(dc);
    {
        std::lock_guard lock(LinkMutex());
        picture->selectedInto = id;
    }
    return As<HDC>(id);
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc || !dc->metafile) return nullptr;
    auto blob = std::make_shared<BlobObject>(Kind::EnhMetaFile);
    if (auto picture = SelectedBitmap(*dc)) {
        std::lock_guard lock(picture->pixels);
        blob->picture = picture->image.copy();
    }
    DeleteDC(hdc);
    if (blob->picture.isNull()) return nullptr;
    return As<HENHMETAFILE>(Add(blob));
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) {
    auto blob = Find<BlobObject>(Id(hmf), Kind::EnhMetaFile);
    if (!blob || blob->picture.isNull() || !lprect || !DcOf(hdc)) return FALSE;
    HBITMAP bitmap = platform::gdi::BitmapFromImage(blob->picture);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, bitmap);
    const int mode = SetStretchBltMode(hdc, COLORONCOLOR);
    const BOOL done = StretchBlt(hdc, lprect->left, lprect->top, lprect->right - lprect->left,
                                 lprect->bottom - lprect->top, from, 0, 0, blob->picture.width(),
                                 blob->picture.height(), SRCCOPY);
    SetStretchBltMode(hdc, mode);
    SelectObject(from, old);
    DeleteDC(from);
    DeleteObject(bitmap);
    return done;
}
