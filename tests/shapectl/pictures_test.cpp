// Pictures, the mask, the stock font's properties and the caption.
#include <QImage>

#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"
#include "tests/shapectl/control_fixture.h"
#include "tests/support/picture.h"

using namespace shapectl_test;
using platform::com::ComPtr;

namespace {

// Builds a picture of the asked type around one 3 by 2 image, white with red at (1,0) and (2,1). A
// bitmap goes through PictureOfImage; the other types go through a PICTDESC whose handle the
// picture owns, because of the TRUE passed to OleCreatePictureIndirect. PICTYPE_NONE fills in no
// handle and so gives an empty picture.
ComPtr<IDispatch> Picture(SHORT type) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 1, qRgb(255, 0, 0));
    if (type == PICTYPE_BITMAP) return PictureOfImage(image);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = static_cast<UINT>(type);
    const BYTE records[] = {1, 2, 3};
    if (type == PICTYPE_METAFILE) desc.wmf.hmeta = SetMetaFileBitsEx(3, records);
    if (type == PICTYPE_ENHMETAFILE) desc.emf.hemf = SetEnhMetaFileBits(3, records);
    if (type == PICTYPE_ICON) {
        // The icon's mask is a blank monochrome 3 by 2 bitmap and its colour part is the same
        // image. CreateIconIndirect copies both bitmaps, so they are deleted right after.
        ICONINFO info{TRUE, 0, 0, CreateBitmap(3, 2, 1, 1, nullptr),
                      platform::gdi::BitmapFromImage(image)};
        desc.icon.hicon = CreateIconIndirect(&info);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    ComPtr<IDispatch> p;
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, p.outVoid());
    return p;
}

}  // namespace

class Pictures : public ControlTest {};

TEST_F(Pictures, RefuseMetafilesAndIconsAndKeepTheirOldPicture) {
    const DISPID kChecked[] = {53, 139, 141, 144, 127};
    for (DISPID id : kChecked) {
        SCOPED_TRACE(id);
        // A bitmap goes in first, so each refused Set below has an old picture to keep.
        ASSERT_TRUE(Set(id, Variant::Dispatch(Picture(PICTYPE_BITMAP).get())).ok());
        for (SHORT refused : {PICTYPE_ICON, PICTYPE_METAFILE}) {
            // Clear comes before each refused Set, so the checks that follow are about that Set
            // alone.
            Clear();
            auto r = Set(id, Variant::Dispatch(Picture(refused).get()));
            EXPECT_EQ(r.ErrorNumber(), 20140u);
            // The scode carries the error number: its low word 0x4EAC is 20140.
            EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A4EAC));
            EXPECT_EQ(r.description, "This image format is not supported.");
            EXPECT_TRUE(host.Site().changes.empty());
            auto now = Get(id).value;
            // "I2 1" is PICTYPE_BITMAP, so the bitmap set above is still in place after the
            // refusal.
            EXPECT_EQ(Text(platform::com::GetProperty(now.get().pdispVal, DISPID_PICT_TYPE).value),
                      "I2 1");
        }
        // An enhanced metafile is accepted where a plain metafile is refused.
        EXPECT_TRUE(Set(id, Variant::Dispatch(Picture(PICTYPE_ENHMETAFILE).get())).ok());
    }
    // An empty picture clears Picture; MouseIcon takes any picture.
    EXPECT_TRUE(Set(53, Variant::Dispatch(Picture(PICTYPE_NONE).get())).ok());
    EXPECT_EQ(control->m_Picture.GetType(), PICTYPE_NONE);
    EXPECT_TRUE(Set(106, Variant::Dispatch(Picture(PICTYPE_ICON).get())).ok());
    EXPECT_EQ(control->m_MouseIcon.GetType(), PICTYPE_ICON);
    RunTime(true);
    // At run time property 125 is handed the picture through IUnknown rather than IDispatch, and
    // it still checks the type.
    auto r = Set(125, Variant::Unknown(Picture(PICTYPE_ICON).get()));
    EXPECT_EQ(r.ErrorNumber(), 20140u) << "QuixPicture checks too";
}

TEST_F(Pictures, NoticesPaletteFlagsAndRedrawsOfThePictureProperties) {
    // Cleared first, so the check after the Set shows that setting 53 raised the flag.
    control->m_bNewPalette = FALSE;
    ASSERT_TRUE(Set(53, Variant::Dispatch(Picture(PICTYPE_BITMAP).get())).ok());
    EXPECT_TRUE(control->m_bNewPalette);
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{53});
    EXPECT_EQ(Redraws(), 0) << "Picture invalidates without RedrawControl";
    EXPECT_EQ(control->m_redrawTrace.invalidations, 1);
    Clear();
    ASSERT_TRUE(Set(140, Variant::Dispatch(Picture(PICTYPE_BITMAP).get())).ok());
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{140});
    EXPECT_EQ(Redraws(), 1);
    Clear();
    RunTime(true);
    control->m_bNewPalette = FALSE;
    // Cleared again, so that staying FALSE shows that 125 left the flag alone.
    ASSERT_TRUE(Set(125, Variant::Unknown(Picture(PICTYPE_BITMAP).get())).ok());
    EXPECT_FALSE(control->m_bNewPalette) << "QuixPicture sets no palette flag";
    EXPECT_EQ(Redraws(), 1);
}

TEST_F(Pictures, TheFramePictureGivesTheBitmapHandles) {
    auto bitmap = Picture(PICTYPE_BITMAP);
    ASSERT_TRUE(Set(140, Variant::Dispatch(bitmap.get())).ok());
    // With 138 at 2, the handle read through 107 is that of the picture set through 140; at 3 it
    // reads 0.
    ASSERT_TRUE(Set(138, Variant::I2(2)).ok());
    EXPECT_EQ(Get(107).ErrorNumber(), 394u) << "hBmp is read at run time only";
    RunTime(true);
    // The picture's own handle, read through its dispatch interface, is what 107 must return.
    auto handle = platform::com::GetProperty(bitmap.get(), DISPID_PICT_HANDLE).value;
    EXPECT_EQ(Value(107), Text(handle));
    EXPECT_NE(Value(107), "I4 0");
    // PictureOfImage was given no palette here, so 108 reads 0.
    EXPECT_EQ(Value(108), "I4 0") << "no palette";
    ASSERT_TRUE(Set(138, Variant::I2(3)).ok());
    EXPECT_EQ(Value(107), "I4 0") << "Frame3 is empty";
}

TEST_F(Pictures, AMaskIsWhereTheBitmapIsWhite) {
    ASSERT_TRUE(Set(127, Variant::Dispatch(Picture(PICTYPE_BITMAP).get())).ok());
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{127});
    EXPECT_EQ(Redraws(), 0);
    ASSERT_EQ(control->m_Mask.GetType(), PICTYPE_BITMAP);
    OLE_HANDLE h;
    control->m_Mask.m_pPict->get_Handle(&h);
    // OLE_HANDLE is a 32-bit value; it goes through uintptr_t to become a bitmap handle again.
    auto mask = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(h));
    EXPECT_TRUE(platform::gdi::IsMonochrome(mask));
    QImage image = platform::gdi::ImageOf(mask);
    // Masked to RGB so alpha is ignored. Pixel (0,0) was white in the picture and stays white in
    // the mask.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0u) << "red became black";
    EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFF, 0u);
    RunTime(true);
    // 3 and 2 match the width and height of the image that Picture() draws.
    EXPECT_EQ(Value(129), "I2 3");
    EXPECT_EQ(Value(128), "I2 2");
    // An empty picture keeps the old mask and still notifies.
    RunTime(false);
    // Back at design time, where setting 127 notifies the site.
    Clear();
    ASSERT_TRUE(Set(127, Variant::Dispatch(Picture(PICTYPE_NONE).get())).ok());
    EXPECT_EQ(control->m_Mask.GetType(), PICTYPE_BITMAP);
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{127});
}

TEST_F(Pictures, TheFontPropertiesReachTheStockFont) {
    EXPECT_EQ(Get(65).ErrorNumber(), 394u) << "FontBold is read at run time only";
    Clear();
    // Writing FontBold at design time succeeds, although reading it there fails.
    ASSERT_TRUE(Set(65, Variant::Bool(true)).ok());
    EXPECT_TRUE(host.Site().changes.empty()) << "no notice of its own";
    EXPECT_EQ(Redraws(), 1) << "the font's change notice redraws";
    ASSERT_TRUE(Set(63, Variant::String("Arial")).ok());
    // 10.5 is given as a double and read back as a float; it is exact in both.
    ASSERT_TRUE(Set(64, Variant::R8(10.5)).ok());
    RunTime(true);
    EXPECT_EQ(Value(65), "BOOL True");
    EXPECT_EQ(Value(63), "BSTR \"Arial\"");
    EXPECT_EQ(Value(64), "R4 10.5");
    // The stock font property sees the same font.
    auto font = Get(DISPID_FONT).value;
    EXPECT_EQ(Text(platform::com::GetProperty(font.get().pdispVal, DISPID_FONT_NAME).value),
              "BSTR \"Arial\"");
}

TEST_F(Pictures, ACaptionChangeTellsTheContainer) {
    ASSERT_TRUE(Set(DISPID_CAPTION, Variant::String("Design")).ok());
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{DISPID_CAPTION});
    // The design-time change also tells the site once that the control's info changed.
    EXPECT_EQ(host.Site().controlInfoChanges, 1);
    EXPECT_EQ(Redraws(), 1);
    EXPECT_TRUE(host.Events().events.empty());
    RunTime(true);
    Clear();
    ASSERT_TRUE(Set(DISPID_CAPTION, Variant::String("Run")).ok());
    // At run time the same change fires Change instead of notifying the container.
    ASSERT_EQ(host.Events().events.size(), 1u);
    EXPECT_EQ(host.Events().events[0].name, "Change");
    // The lock count is back at 0 after one lock call: the control was held and let go again
    // around the event.
    EXPECT_EQ(host.Site().locks, 0);
    EXPECT_EQ(host.Site().lockCalls, 1) << "fired while kept in-place active";
    EXPECT_TRUE(host.Site().changes.empty());
}
