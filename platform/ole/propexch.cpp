/*
 * Moves control properties between member variables and a property bag, in the manner of the PX_
 * functions. CPropbagPropExchange loads a property by asking the bag for the member's variant type
 * and falls back to the caller's default. It saves by building a variant from the member, skipping
 * values equal to their default unless all properties are saved. CResetPropExchange only copies
 * defaults. The PX_ helpers give each C++ type its VARTYPE, and the picture and font helpers pass
 * objects through ExchangePersistentProp. VisitMember links a VARTYPE to a C++ type, so the type
 * passed with each pointer must match what the pointer points at.
 */
#include "platform/ole/propexch.h"

#include <cstring>

#include "platform/com/bstr.h"
#include "platform/com/members.h"

using platform::com::ComPtr;
using platform::com::Query;
using platform::com::Utf16;
using platform::com::Variant;
using platform::com::VisitMember;

namespace {

// Reads the member as a variant of its type.
Variant ToVariant(VARTYPE vt, const void* p) {
    Variant out;
    // VisitMember picks the member kind M for vt, and M::Make builds the variant from the member
    // read as M::Type.
    VisitMember(vt, [&]<class M>(M) { out = M::Make(*static_cast<const typename M::Type*>(p)); });
    return out;
}

// Stores a variant of the member's type into the member.
void FromVariant(VARTYPE vt, const VARIANT& v, void* p) {
    // The variant must already hold vt's type; ExchangeProp checks v.vt() before calling this.
    VisitMember(vt, [&]<class M>(M) { *static_cast<typename M::Type*>(p) = M::Get(v); });
}

// Copies with the member type's own assignment, so a std::string default is copied as text.
void CopyDefault(VARTYPE vt, const void* from, void* to) {
    VisitMember(vt, [&]<class M>(M) {
        *static_cast<typename M::Type*>(to) = *static_cast<const typename M::Type*>(from);
    });
}

// Text equals its default text; any other member equals its default when the two make the same
// variant value (so any BOOL but 0 is TRUE).
bool EqualsDefault(VARTYPE vt, const void* value, const void* def) {
    // Without a default nothing is equal to it, so such a property is always written.
    if (!def) return false;
    // Text is compared directly, because a text variant holds a pointer that differs even for
    // equal texts.
    if (vt == VT_BSTR) {
        return *static_cast<const std::string*>(value) == *static_cast<const std::string*>(def);
    }
    Variant a = ToVariant(vt, value), b = ToVariant(vt, def);
    // Compares the first eight bytes of the value union. A BOOL member of -1 and a default of TRUE
    // both become the same variant value, so they count as equal.
    return std::memcmp(&a.get().llVal, &b.get().llVal, sizeof(LONGLONG)) == 0;
}

}  // namespace

// When loading, reads _Version with the default as the fallback and records it in m_dwVersion; the
// result is FALSE only when the versions differ and bConvert is FALSE. Saving passes no default,
// so _Version is written even when only changed properties are saved.
BOOL CPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) {
    LONG version = static_cast<LONG>(dwVersionDefault);
    if (IsLoading()) {
        LONG saved = static_cast<LONG>(dwVersionDefault);
        ExchangeProp("_Version", VT_I4, &saved, &version);
        dwVersionLoaded = static_cast<DWORD>(saved);
        m_dwVersion = dwVersionLoaded;
        return dwVersionLoaded == dwVersionDefault || bConvert;
    }
    if (!IsResetting()) ExchangeProp("_Version", VT_I4, &version, nullptr);
    dwVersionLoaded = dwVersionDefault;
    m_dwVersion = dwVersionDefault;
    return TRUE;
}

// ---- over a bag ----

CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog,
                                           BOOL bLoading, BOOL bSaveAllProperties)
    : m_pPropBag(pPropBag), m_pErrorLog(pErrorLog), m_bSaveAllProperties(bSaveAllProperties) {
    m_bLoading = bLoading;
}

// Any successful read counts, and the value is discarded. No error log is passed, so a missing
// name is not reported.
BOOL CPropbagPropExchange::HasProp(LPCSTR pszPropName) const {
    std::u16string name = Utf16(pszPropName);
    Variant v;
    return SUCCEEDED(m_pPropBag->Read(name.c_str(), v.ptr(), nullptr));
}

BOOL CPropbagPropExchange::ExchangeProp(LPCSTR pszPropName, VARTYPE vtProp, void* pvProp,
                                        const void* pvDefault) {
    std::u16string name = Utf16(pszPropName);
    // The member's type is set in vt before Read, so the bag converts to that type. A value that
    // cannot be converted, or a read that gives another type, falls back to the default.
    if (m_bLoading) {
        Variant v;
        v.ptr()->vt = vtProp;
        if (SUCCEEDED(m_pPropBag->Read(name.c_str(), v.ptr(), m_pErrorLog)) && v.vt() == vtProp) {
            FromVariant(vtProp, v.get(), pvProp);
            return TRUE;
        }
        if (pvDefault) CopyDefault(vtProp, pvDefault, pvProp);
        // Returns FALSE only when the property cannot be read and there is no default; the member
        // is then left as it was.
        return pvDefault != nullptr;
    }
    // A value equal to its default is left out of the bag unless all properties are saved, and
    // that still counts as success.
    if (!m_bSaveAllProperties && EqualsDefault(vtProp, pvProp, pvDefault)) return TRUE;
    Variant v = ToVariant(vtProp, pvProp);
    return SUCCEEDED(m_pPropBag->Write(name.c_str(), v.ptr()));
}

BOOL CPropbagPropExchange::ExchangePersistentProp(LPCSTR pszPropName, ComPtr<IUnknown>& unk,
                                                  REFIID iid, LPUNKNOWN pUnkDefault) {
    std::u16string name = Utf16(pszPropName);
    if (m_bLoading) {
        Variant v;
        v.ptr()->vt = VT_UNKNOWN;
        ComPtr<IUnknown> loaded;
        if (SUCCEEDED(m_pPropBag->Read(name.c_str(), v.ptr(), m_pErrorLog)) &&
            v.vt() == VT_UNKNOWN) {
            // The stored object is kept only if it answers iid; otherwise the default is used,
            // queried for the same iid.
            loaded = Query<IUnknown>(v.get().punkVal, iid);
        }
        if (!loaded) loaded = Query<IUnknown>(pUnkDefault, iid);
        unk = std::move(loaded);
        return unk != nullptr;
    }
    // A null object writes nothing and succeeds, so the property is simply absent from the bag.
    if (!unk) return TRUE;
    Variant v = Variant::Unknown(unk.get());
    return SUCCEEDED(m_pPropBag->Write(name.c_str(), v.ptr()));
}

// ---- reset ----

CResetPropExchange::CResetPropExchange() {
    m_bLoading = TRUE;
}

// The name is ignored. A property without a default keeps its current value, and TRUE is returned
// either way.
BOOL CResetPropExchange::ExchangeProp(LPCSTR, VARTYPE vtProp, void* pvProp, const void* pvDefault) {
    if (pvDefault) CopyDefault(vtProp, pvDefault, pvProp);
    return TRUE;
}

BOOL CResetPropExchange::ExchangePersistentProp(LPCSTR, ComPtr<IUnknown>& unk, REFIID iid,
                                                LPUNKNOWN pUnkDefault) {
    unk = Query<IUnknown>(pUnkDefault, iid);
    return TRUE;
}

// ---- the PX_ functions ----

BOOL PX_Bool(CPropExchange* pPX, LPCSTR name, BOOL& value) {
    // Each PX_ function pairs a C++ type with its VARTYPE. The forms without a default pass
    // nullptr, so on load a missing property fails and leaves the member unchanged, and on save
    // the value is always written.
    return pPX->ExchangeProp(name, VT_BOOL, &value, nullptr);
}
BOOL PX_Bool(CPropExchange* pPX, LPCSTR name, BOOL& value, BOOL def) {
    return pPX->ExchangeProp(name, VT_BOOL, &value, &def);
}
BOOL PX_Short(CPropExchange* pPX, LPCSTR name, SHORT& value) {
    return pPX->ExchangeProp(name, VT_I2, &value, nullptr);
}
BOOL PX_Short(CPropExchange* pPX, LPCSTR name, SHORT& value, SHORT def) {
    return pPX->ExchangeProp(name, VT_I2, &value, &def);
}
BOOL PX_Long(CPropExchange* pPX, LPCSTR name, LONG& value) {
    return pPX->ExchangeProp(name, VT_I4, &value, nullptr);
}
BOOL PX_Long(CPropExchange* pPX, LPCSTR name, LONG& value, LONG def) {
    return pPX->ExchangeProp(name, VT_I4, &value, &def);
}
// Colours travel as VT_UI4, which the text bag writes in its &H hex form.
BOOL PX_Color(CPropExchange* pPX, LPCSTR name, OLE_COLOR& value) {
    return pPX->ExchangeProp(name, VT_UI4, &value, nullptr);
}
BOOL PX_Color(CPropExchange* pPX, LPCSTR name, OLE_COLOR& value, OLE_COLOR def) {
    return pPX->ExchangeProp(name, VT_UI4, &value, &def);
}
BOOL PX_Float(CPropExchange* pPX, LPCSTR name, float& value, float def) {
    return pPX->ExchangeProp(name, VT_R4, &value, &def);
}
BOOL PX_String(CPropExchange* pPX, LPCSTR name, std::string& value) {
    return pPX->ExchangeProp(name, VT_BSTR, &value, nullptr);
}
BOOL PX_String(CPropExchange* pPX, LPCSTR name, std::string& value, const std::string& def) {
    return pPX->ExchangeProp(name, VT_BSTR, &value, &def);
}

namespace {

// A loaded picture (a reference on its IPicture) into the holder; an empty picture for none.
void TakePicture(CPictureHolder& pict, ComPtr<IUnknown> object) {
    // The object came from a query for IID_IPicture, so its pointer is already an IPicture, and
    // its reference moves into the holder.
    if (object) {
        pict.m_pPict = ComPtr<IPicture>::Attach(static_cast<IPicture*>(object.detach()));
    } else {
        pict.CreateEmpty();
    }
}

}  // namespace

BOOL PX_Picture(CPropExchange* pPX, LPCSTR name, CPictureHolder& pict) {
    ComPtr<IUnknown> object;
    if (!pPX->IsLoading()) {
        // An empty picture (PICTYPE_NONE) is passed as null, which writes nothing.
        if (pict.GetType() != PICTYPE_NONE) object = pict.m_pPict;
        return pPX->ExchangePersistentProp(name, object, IID_IPicture, nullptr);
    }
    // The result is ignored: a missing or unreadable picture becomes an empty one, and loading
    // always succeeds.
    pPX->ExchangePersistentProp(name, object, IID_IPicture, nullptr);
    TakePicture(pict, std::move(object));
    return TRUE;
}

BOOL PX_Picture(CPropExchange* pPX, LPCSTR name, CPictureHolder& pict, CPictureHolder& def) {
    if (!pPX->IsLoading()) return PX_Picture(pPX, name, pict);
    ComPtr<IUnknown> object;
    // The default picture is the fallback when the bag has none.
    pPX->ExchangePersistentProp(name, object, IID_IPicture, def.m_pPict.get());
    TakePicture(pict, std::move(object));
    return TRUE;
}

BOOL PX_Font(CPropExchange* pPX, LPCSTR name, CFontHolder& font, const FONTDESC* pFontDesc,
             LPFONTDISP pFontDispAmbient) {
    ComPtr<IUnknown> object;
    if (!pPX->IsLoading()) {
        object = font.m_pFont;
        return pPX->ExchangePersistentProp(name, object, IID_IFont, nullptr);
    }
    // While resetting, the bag is not consulted, so the font is built from pFontDesc and the
    // ambient font.
    if (!pPX->IsResetting()) pPX->ExchangePersistentProp(name, object, IID_IFont, nullptr);
    if (object) {
        // object was queried for IID_IFont, so it is an IFont pointer, and its reference passes to
        // SetFont.
        font.SetFont(static_cast<IFont*>(object.detach()));
    } else {
        font.InitializeFont(pFontDesc, pFontDispAmbient);
    }
    return TRUE;
}

// Reads the separate FontName, FontSize and style values into the existing font, applying each one
// only if it is present. Returns FALSE when saving, when resetting, or when there is no font.
BOOL PX_VBXFontConvert(CPropExchange* pPX, CFontHolder& font) {
    if (!pPX->IsLoading() || pPX->IsResetting() || !font.m_pFont) return FALSE;
    IFont* f = font.m_pFont.get();
    std::string name;
    if (pPX->ExchangeProp("FontName", VT_BSTR, &name, nullptr)) {
        BSTR b = platform::com::AllocBstr(name);
        f->put_Name(b);
        SysFreeString(b);
    }
    // A missing or non-positive size leaves the font's size unchanged. CY counts in
    // ten-thousandths, so 8.25 points arrives as 82500.
    CY size{};
    if (pPX->ExchangeProp("FontSize", VT_CY, &size, nullptr) && size.int64 > 0) f->put_Size(size);
    // flag is reused. Each ExchangeProp writes it only on success, and a failed read skips its
    // put.
    BOOL flag = FALSE;
    if (pPX->ExchangeProp("FontBold", VT_BOOL, &flag, nullptr)) f->put_Bold(flag);
    if (pPX->ExchangeProp("FontItalic", VT_BOOL, &flag, nullptr)) f->put_Italic(flag);
    if (pPX->ExchangeProp("FontStrikethru", VT_BOOL, &flag, nullptr)) f->put_Strikethrough(flag);
    if (pPX->ExchangeProp("FontUnderline", VT_BOOL, &flag, nullptr)) f->put_Underline(flag);
    return TRUE;
}
