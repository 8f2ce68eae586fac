// A picture object made from an image, for the tests and benchmarks that hand a control or a
// property bag a bitmap picture.
#pragma once

#include <QImage>

#include "platform/com/unknown.h"
#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"

// A new bitmap picture of the image, its one reference owned by the pointer returned. The picture
// owns its bitmap, and the palette when one is given.
inline platform::com::ComPtr<IDispatch> PictureOfImage(const QImage& image,
                                                       HPALETTE palette = nullptr) {
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = platform::gdi::BitmapFromImage(image);
    desc.bmp.hpal = palette;
    platform::com::ComPtr<IDispatch> picture;
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.outVoid());
    return picture;
}
