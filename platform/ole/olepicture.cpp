/*
 * Implements an in-process OLE picture object over a PICTDESC, along with OleCreatePictureIndirect
 * and OleTranslateColor, and converts pictures to and from a portable PictureData form. Picture
 * copies the descriptor and works out its HIMETRIC size when it is built and again on
 * PictureChanged. It frees the GDI handles on destruction only when it was created as their owner.
 * SavePictureData reads any IPicture through its interface, storing bitmaps and icons as PNG bytes
 * and metafiles as their raw bits. LoadPictureData and LoadPictureFile rebuild GDI handles and
 * wrap them through Create, which passes ownership so the new picture frees them.
 */
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/com/object.h"
#include "platform/files/files.h"
#include "platform/gdi/picturefile.h"
#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"
#include "platform/ole/simpledisp.h"

namespace {

using platform::com::Variant;
using platform::ole::internal::SimpleProperty;

constexpr int kHimetricPerInch = 2540;

// Rounds to the nearest HIMETRIC unit by adding half of 96 before dividing: 32 pixels gives (81280
// + 48) / 96 = 847, where the exact value is 846.67.
LONG ToHimetric(int pixels) {
    return static_cast<LONG>((pixels * kHimetricPerInch + 48) / 96);
}  // 96 pixels an inch

template <class H>
OLE_HANDLE HandleValue(H h) {
    // Goes through uintptr_t because a handle type cannot be static_cast straight to an integer.
    return static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(h));
}

class Picture final
    : public platform::com::Object<IPicture, platform::ole::internal::SimpleDispatch<Picture>> {
public:
    // A null descriptor leaves desc_ zeroed and the type uninitialized, so ComputeSize reports 0
    // by 0. Otherwise the whole union is copied, and only the member matching picType is read
    // later.
    Picture(const PICTDESC* desc, BOOL own) : own_(own) {
        if (!desc) {
            type_ = PICTYPE_UNINITIALIZED;
        } else {
            type_ = static_cast<SHORT>(desc->picType);
            desc_ = *desc;
        }
        ComputeSize();
    }
    ~Picture() override {
        // Pictures created without ownership leave their handles to the caller. For an owned
        // bitmap the palette is deleted as well, including one installed later through set_hPal.
        if (!own_) return;
        switch (type_) {
            case PICTYPE_BITMAP:
                if (desc_.bmp.hbitmap) DeleteObject(desc_.bmp.hbitmap);
                if (desc_.bmp.hpal) DeleteObject(desc_.bmp.hpal);
                break;
            case PICTYPE_METAFILE:
                DeleteMetaFile(desc_.wmf.hmeta);
                break;
            case PICTYPE_ICON:
                DestroyIcon(desc_.icon.hicon);
                break;
            case PICTYPE_ENHMETAFILE:
                DeleteEnhMetaFile(desc_.emf.hemf);
                break;
            default:
                break;
        }
    }

    void* GetInterface(REFIID riid) override {
        // IUnknown and IPicture map to the IPicture base, while IDispatch and IPictureDisp map to
        // the dispatch base. Any other interface gives nullptr.
        if (riid == IID_IUnknown || riid == IID_IPicture) return static_cast<IPicture*>(this);
        if (riid == IID_IDispatch || riid == IID_IPictureDisp) return static_cast<IDispatch*>(this);
        return nullptr;
    }

    HRESULT get_Handle(OLE_HANDLE* p) override {
        if (!p) return E_POINTER;
        switch (type_) {
            case PICTYPE_BITMAP:
                *p = HandleValue(desc_.bmp.hbitmap);
                break;
            case PICTYPE_METAFILE:
                *p = HandleValue(desc_.wmf.hmeta);
                break;
            case PICTYPE_ICON:
                *p = HandleValue(desc_.icon.hicon);
                break;
            case PICTYPE_ENHMETAFILE:
                *p = HandleValue(desc_.emf.hemf);
                break;
            // PICTYPE_NONE and uninitialized pictures report a zero handle, still with S_OK.
            default:
                *p = 0;
                break;
        }
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* p) override {
        // Only bitmaps carry a palette; every other type reports 0.
        return platform::com::GiveOut(p, type_ == PICTYPE_BITMAP ? HandleValue(desc_.bmp.hpal) : 0);
    }
    HRESULT get_Type(SHORT* p) override { return platform::com::GiveOut(p, type_); }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* p) override { return platform::com::GiveOut(p, width_); }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* p) override {
        return platform::com::GiveOut(p, height_);
    }
    HRESULT set_hPal(OLE_HANDLE h) override {
        // Palettes belong only to bitmaps, so other types refuse the change.
        if (type_ != PICTYPE_BITMAP) return E_FAIL;
        desc_.bmp.hpal = reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(h));
        return S_OK;
    }
    HRESULT PictureChanged() override {
        // The size is cached in width_ and height_, so a change to the underlying handle shows
        // only after this call.
        ComputeSize();
        return S_OK;
    }
    HRESULT get_Attributes(DWORD* p) override {
        if (!p) return E_POINTER;
        // Icons and metafiles may leave parts of their area unpainted.
        *p = (type_ == PICTYPE_ICON || type_ == PICTYPE_METAFILE || type_ == PICTYPE_ENHMETAFILE)
                 ? 0x2
                 : 0;
        return S_OK;
    }

    const PICTDESC& Desc() const { return desc_; }

private:
    friend class platform::ole::internal::SimpleDispatch<Picture>;

    // The properties of IPictureDisp.
    std::vector<SimpleProperty> Table() {
        // Each entry gives a name, DISPID, variant type, getter and optional setter; hPal is the
        // only writable property. Handles are passed as VT_I4, so they go through a LONG cast.
        return {
            {"Handle",
             DISPID_PICT_HANDLE,
             VT_I4,
             [this](Variant* v) {
                 OLE_HANDLE h;
                 // get_Handle cannot fail here, since the out pointer is a local.
                 get_Handle(&h);
                 *v = Variant::I4(static_cast<LONG>(h));
                 return S_OK;
             },
             {}},
            {"hPal", DISPID_PICT_HPAL, VT_I4,
             [this](Variant* v) {
                 OLE_HANDLE h;
                 get_hPal(&h);
                 *v = Variant::I4(static_cast<LONG>(h));
                 return S_OK;
             },
             [this](const VARIANT& v) { return set_hPal(static_cast<OLE_HANDLE>(v.lVal)); }},
            {"Type",
             DISPID_PICT_TYPE,
             VT_I2,
             [this](Variant* v) {
                 *v = Variant::I2(type_);
                 return S_OK;
             },
             {}},
            {"Width",
             DISPID_PICT_WIDTH,
             VT_I4,
             [this](Variant* v) {
                 *v = Variant::I4(width_);
                 return S_OK;
             },
             {}},
            {"Height",
             DISPID_PICT_HEIGHT,
             VT_I4,
             [this](Variant* v) {
                 *v = Variant::I4(height_);
                 return S_OK;
             },
             {}},
        };
    }

    void ComputeSize() {
        // Enhanced metafiles and empty pictures keep a size of 0 by 0.
        width_ = height_ = 0;
        if (type_ == PICTYPE_BITMAP) {
            BITMAP bm;
            // If GetObject fails, for example on a null or stale handle, the size stays 0.
            if (GetObject(desc_.bmp.hbitmap, sizeof bm, &bm)) {
                width_ = ToHimetric(bm.bmWidth);
                height_ = ToHimetric(bm.bmHeight);
            }
        } else if (type_ == PICTYPE_ICON) {
            // An icon's pixel size is found by rendering it to an image.
            QImage image = platform::gdi::IconImage(desc_.icon.hicon);
            width_ = ToHimetric(image.width());
            height_ = ToHimetric(image.height());
        } else if (type_ == PICTYPE_METAFILE) {
            // Metafile extents are taken as given in the descriptor, already in HIMETRIC, with no
            // conversion.
            width_ = desc_.wmf.xExt;
            height_ = desc_.wmf.yExt;
        }
    }

    // Nonzero means the destructor deletes the handles in desc_.
    BOOL own_;
    SHORT type_ = PICTYPE_NONE;
    PICTDESC desc_{};
    LONG width_ = 0, height_ = 0;
};

std::string PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not checked; if encoding fails, bytes stays empty and an empty string
    // is returned.
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QImage ImageOfPng(const std::string& bytes) {
    return platform::gdi::DecodePicture(bytes, "PNG");
}

// A monochrome bitmap of a black-and-white image: the image is copied through memory contexts,
// white becoming the background.
HBITMAP MonochromeOf(const QImage& whiteBlack) {
    HBITMAP out = CreateBitmap(whiteBlack.width(), whiteBlack.height(), 1, 1, nullptr);
    HBITMAP source = platform::gdi::BitmapFromImage(whiteBlack);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, out);
    SetBkColor(from, RGB(255, 255, 255));
    // When GDI copies a colour bitmap into a 1-bit one, pixels matching the source's background
    // colour (white here) become 1 and all others become 0.
    BitBlt(to, 0, 0, whiteBlack.width(), whiteBlack.height(), from, 0, 0, SRCCOPY);
    // The original objects are selected back before the DCs are deleted, so neither bitmap is
    // still selected when it is freed or returned.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(source);
    return out;
}

HICON IconFromImage(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QImage color(image.size(), QImage::Format_RGB32);
    QImage maskImage(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            // Alpha is thresholded at 128. A pixel with alpha 127 gets black colour and a white
            // mask bit, so the screen shows through. A pixel with alpha 200 keeps its colour with
            // alpha forced to 255 and gets a black mask bit.
            bool transparent = qAlpha(p) < 128;
            color.setPixel(x, y, transparent ? qRgb(0, 0, 0) : (p | 0xFF000000u));
            maskImage.setPixel(x, y, transparent ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    HBITMAP colorBitmap = platform::gdi::BitmapFromImage(color);
    HBITMAP maskBitmap = MonochromeOf(maskImage);
    // TRUE marks an icon rather than a cursor, and the hotspot is 0,0.
    ICONINFO info{TRUE, 0, 0, maskBitmap, colorBitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so both are deleted whether or not it succeeded.
    DeleteObject(maskBitmap);
    DeleteObject(colorBitmap);
    return icon;
}

HBITMAP BitmapFromPng(const QImage& image) {
    if (image.isNull()) return nullptr;
    // A 1-bit PNG, such as the monochrome bitmaps SavePictureData writes, is rebuilt as a 1-bit
    // GDI bitmap rather than a colour one.
    bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (!mono) return platform::gdi::BitmapFromImage(image);
    return MonochromeOf(image.convertToFormat(QImage::Format_RGB32));
}

platform::com::ComPtr<IPicture> Create(PICTDESC& desc) {
    platform::com::ComPtr<IPicture> picture;
    // Ownership is always requested, so the new picture frees the handles in desc.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.outVoid()))) {
        return nullptr;
    }
    return picture;
}

}  // namespace

HRESULT OleCreatePictureIndirect(PICTDESC* lpPictDesc, REFIID riid, BOOL fOwn, void** lplpvObj) {
    // The out pointer is cleared before validation, so every failure after this point leaves it
    // null.
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    // A null descriptor is accepted and yields an uninitialized picture; only a picType above
    // PICTYPE_ENHMETAFILE is refused.
    if (lpPictDesc && lpPictDesc->picType > static_cast<UINT>(PICTYPE_ENHMETAFILE)) {
        return E_INVALIDARG;
    }
    return platform::com::MakeObject<Picture>(lpPictDesc, fOwn)->QueryInterface(riid, lplpvObj);
}

HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* lpcolorref) {
    COLORREF result;
    // The top byte selects how the low 24 bits are read.
    BYTE kind = static_cast<BYTE>(clr >> 24);
    if (kind == 0x80) {
        DWORD index = clr & 0xFFFFFF;
        // 0x80000005, for instance, looks up system colour 5; indexes above COLOR_INFOBK are
        // refused.
        if (index > COLOR_INFOBK) return E_INVALIDARG;
        result = GetSysColor(static_cast<int>(index));
    } else if (kind == 0x00 || kind == 0x02) {
        // Plain and palette-relative colours: the RGB part.
        result = clr & 0xFFFFFF;
    } else if (kind == 0x01) {
        // A palette index: the entry of the given palette.
        if (!hpal || (clr & 0xFF0000)) return E_INVALIDARG;
        PALETTEENTRY entry;
        if (GetPaletteEntries(hpal, clr & 0xFFFF, 1, &entry) != 1) return E_INVALIDARG;
        result = RGB(entry.peRed, entry.peGreen, entry.peBlue);
    } else {
        return E_INVALIDARG;
    }
    // A null lpcolorref only validates the colour.
    if (lpcolorref) *lpcolorref = result;
    return S_OK;
}

namespace platform::ole {

// Returns nullopt for a null picture, a failed read, an unknown type or an empty conversion. Width
// and height hold pixels for bitmaps and icons, HIMETRIC extents for metafiles, and are not set
// for enhanced metafiles.
std::optional<PictureData> SavePictureData(IPicture* picture) {
    if (!picture) return std::nullopt;
    SHORT type;
    if (FAILED(picture->get_Type(&type))) return std::nullopt;
    OLE_HANDLE handle = 0;
    // The result is not checked; if the call fails, handle stays 0 and the type-specific read
    // below then fails.
    picture->get_Handle(&handle);
    // The argument is used only for its type, naming the handle type to cast to.
    auto as = [&](auto t) {
        return reinterpret_cast<decltype(t)>(static_cast<std::uintptr_t>(handle));
    };
    PictureData data;
    switch (type) {
        case PICTYPE_NONE:
        case PICTYPE_UNINITIALIZED:
            data.type = "none";
            return data;
        case PICTYPE_BITMAP: {
            HBITMAP bitmap = as(HBITMAP{});
            QImage image = platform::gdi::ImageOf(bitmap);
            if (image.isNull()) return std::nullopt;
            // Monochrome bitmaps are saved as 1-bit PNGs so that BitmapFromPng rebuilds them as
            // monochrome.
            if (platform::gdi::IsMonochrome(bitmap)) {
                image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            }
            data.type = "bitmap";
            data.width = image.width();
            data.height = image.height();
            data.bytes = PngOf(image);
            return data;
        }
        case PICTYPE_ICON: {
            QImage image = platform::gdi::IconImage(as(HICON{}));
            if (image.isNull()) return std::nullopt;
            data.type = "icon";
            data.width = image.width();
            data.height = image.height();
            data.bytes = PngOf(image);
            return data;
        }
        case PICTYPE_METAFILE: {
            HMETAFILE mf = as(HMETAFILE{});
            // The first call, with no buffer, only measures the bits; zero means the handle could
            // not be read.
            UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
            if (size == 0) return std::nullopt;
            data.bytes.resize(size);
            GetMetaFileBitsEx(mf, size, data.bytes.data());
            data.type = "metafile";
            picture->get_Width(&data.width);
            picture->get_Height(&data.height);
            return data;
        }
        case PICTYPE_ENHMETAFILE: {
            HENHMETAFILE emf = as(HENHMETAFILE{});
            UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
            if (size == 0) return std::nullopt;
            data.bytes.resize(size);
            GetEnhMetaFileBits(emf, size, reinterpret_cast<BYTE*>(data.bytes.data()));
            data.type = "emf";
            return data;
        }
        default:
            return std::nullopt;
    }
}

// Reverses SavePictureData. Bitmap and icon sizes come from the decoded PNG rather than from width
// and height, a bitmap palette is not restored, and an unknown type gives nullptr.
platform::com::ComPtr<IPicture> LoadPictureData(const PictureData& data) {
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    if (data.type == "none") {
        desc.picType = PICTYPE_NONE;
        return Create(desc);
    }
    if (data.type == "bitmap") {
        HBITMAP bitmap = BitmapFromPng(ImageOfPng(data.bytes));
        if (!bitmap) return nullptr;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        return Create(desc);
    }
    if (data.type == "icon") {
        QImage image = ImageOfPng(data.bytes);
        if (image.isNull()) return nullptr;
        desc.picType = PICTYPE_ICON;
        desc.icon.hicon = IconFromImage(image);
        if (!desc.icon.hicon) return nullptr;
        return Create(desc);
    }
    if (data.type == "metafile") {
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(data.bytes.size()),
                                         reinterpret_cast<const BYTE*>(data.bytes.data()));
        if (!mf) return nullptr;
        desc.picType = PICTYPE_METAFILE;
        desc.wmf.hmeta = mf;
        // Stored HIMETRIC extents become the picture's size, since ComputeSize reads them back
        // unchanged.
        desc.wmf.xExt = data.width;
        desc.wmf.yExt = data.height;
        return Create(desc);
    }
    if (data.type == "emf") {
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(data.bytes.size()),
                                              reinterpret_cast<const BYTE*>(data.bytes.data()));
        if (!emf) return nullptr;
        desc.picType = PICTYPE_ENHMETAFILE;
        desc.emf.hemf = emf;
        return Create(desc);
    }
    return nullptr;
}

// kind chooses the result type. An unknown kind is refused only after the file has been decoded.
// why is filled by ReadFile failures here or by DecodePicture, and is left untouched on other
// failures.
platform::com::ComPtr<IPicture> LoadPictureFile(const std::string& path, const std::string& kind,
                                                std::string* why) {
    // A pipe or a device in the file's place is no picture (and is not waited on); a file larger
    // than any picture is not read.
    struct stat st {};
    std::optional<std::string> bytes =
        platform::files::ReadFile(path, &st, platform::gdi::kMaxPictureFileBytes);
    if (!bytes) {
        if (why) {
            *why =
                platform::gdi::WhyPictureFileUnread(errno, static_cast<std::uint64_t>(st.st_size));
        }
        return nullptr;
    }
    if (kind == "metafile" || kind == "emf") {
        PictureData data;
        data.type = kind;
        data.bytes = std::move(*bytes);
        // Raw metafile files carry no extents here, so they default to one inch each way (2540
        // HIMETRIC). An empty file gives nullptr.
        data.width = data.height = 2540;
        return data.bytes.empty() ? nullptr : LoadPictureData(data);
    }
    // No format is named, so the decoder works it out from the bytes.
    QImage image = platform::gdi::DecodePicture(*bytes, nullptr, why);
    if (image.isNull()) return nullptr;
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    if (kind == "icon") {
        desc.picType = PICTYPE_ICON;
        desc.icon.hicon = IconFromImage(image);
        if (!desc.icon.hicon) return nullptr;
    } else if (kind == "bitmap") {
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = BitmapFromPng(image);
        if (!desc.bmp.hbitmap) return nullptr;
    } else {
        return nullptr;
    }
    return Create(desc);
}

}  // namespace platform::ole
