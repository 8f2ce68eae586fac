/*
 * Covers the automation value layer: BSTR length and UTF-8/UTF-16 round trips, `VariantChangeType`
 * across number, boolean, text, date, empty, null and by-reference values, default-value lookup
 * through `IDispatch` with reference counting, and `VisitMember`'s round trip between typed
 * members and variants. Every expectation compares `Describe()` text of the form "<type> <value>",
 * such as "I2 -12" or "BSTR \"x\"".
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "platform/com/bstr.h"
#include "platform/com/members.h"

using platform::com::Bstr;
using platform::com::Describe;
using platform::com::Utf16;
using platform::com::Utf8;
using platform::com::Variant;
using platform::com::VisitMember;

TEST(Bstr, KeepsLengthEmbeddedZerosAndUnicode) {
    // An empty `Bstr` is a real zero-length string, not null, and a null BSTR also reports length
    // 0.
    Bstr empty("");
    EXPECT_NE(empty.get(), nullptr);
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    const OLECHAR withZero[] = {u'a', 0, u'b'};
    // The three units are copied with their embedded zero; each unit is two bytes, which gives a
    // byte length of 6.
    BSTR b = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);  // always terminated
    SysFreeString(b);

    // Characters outside the basic plane take two code units and come back unchanged.
    std::string text = "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
    Bstr unicode(text);
    EXPECT_EQ(SysStringLen(unicode.get()), 7u);
    EXPECT_EQ(unicode.str(), text);
    // A broken sequence becomes the replacement character.
    EXPECT_EQ(Utf8(Utf16("a\xC3")), "a\xEF\xBF\xBD");
}

namespace {

struct Conversion {
    Variant from;
    VARTYPE to;
    HRESULT hr;
    // Only read when the conversion succeeds; the failing cases leave it empty.
    const char* expected;  // Describe() of the result
};

}  // namespace

TEST(VariantChangeType, ConvertsBetweenTheAutomationTypes) {
    // A currency value holds the amount times 10000, so Cy(25000) is 2.5 and Cy(105000) is 10.5.
    // Halves round to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and the same holds for
    // currency. A date of 2.5 is day 2 plus half a day, which gives noon.
    const Conversion cases[] = {
        // numbers to numbers: range checks and half-to-even rounding
        {Variant::I4(32767), VT_I2, S_OK, "I2 32767"},
        {Variant::I4(32768), VT_I2, DISP_E_OVERFLOW, ""},
        {Variant::I4(-1), VT_UI1, DISP_E_OVERFLOW, ""},
        {Variant::R8(2.5), VT_I2, S_OK, "I2 2"},
        {Variant::R8(3.5), VT_I4, S_OK, "I4 4"},
        {Variant::R8(-2.5), VT_I4, S_OK, "I4 -2"},
        {Variant::Cy(25000), VT_I2, S_OK, "I2 2"},
        {Variant::Cy(35000), VT_I2, S_OK, "I2 4"},
        {Variant::R4(10.5f), VT_CY, S_OK, "CY 10.5"},
        {Variant::Cy(105000), VT_R4, S_OK, "R4 10.5"},
        {Variant::R8(1e300), VT_R4, DISP_E_OVERFLOW, ""},
        // booleans
        {Variant::Bool(true), VT_I2, S_OK, "I2 -1"},
        {Variant::I2(7), VT_BOOL, S_OK, "BOOL True"},
        {Variant::I2(0), VT_BOOL, S_OK, "BOOL False"},
        {Variant::String(" TRUE "), VT_BOOL, S_OK, "BOOL True"},
        {Variant::String("0"), VT_BOOL, S_OK, "BOOL False"},
        {Variant::String("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        // text to numbers
        {Variant::String("  -12 "), VT_I2, S_OK, "I2 -12"},
        {Variant::String("1.5e2"), VT_I4, S_OK, "I4 150"},
        {Variant::String("&HFF"), VT_I2, S_OK, "I2 255"},
        {Variant::String("&HFFFF"), VT_I2, S_OK, "I2 -1"},
        {Variant::String("&HFFFF&"), VT_I4, S_OK, "I4 65535"},
        {Variant::String("&H80000018"), VT_UI4, DISP_E_OVERFLOW, ""},
        {Variant::String("&H7FFFFFFF"), VT_I4, S_OK, "I4 2147483647"},
        {Variant::String("&O17"), VT_I2, S_OK, "I2 15"},
        {Variant::String("12abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::String(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::String("10.5"), VT_R4, S_OK, "R4 10.5"},
        // numbers to text
        {Variant::I2(-5), VT_BSTR, S_OK, "BSTR \"-5\""},
        {Variant::R4(0.1f), VT_BSTR, S_OK, "BSTR \"0.1\""},
        {Variant::R8(1.0 / 3), VT_BSTR, S_OK, "BSTR \"0.333333333333333\""},
        {Variant::Cy(-123456), VT_BSTR, S_OK, "BSTR \"-12.3456\""},
        {Variant::Cy(80000), VT_BSTR, S_OK, "BSTR \"8\""},
        {Variant::Bool(false), VT_BSTR, S_OK, "BSTR \"False\""},
        // dates
        {Variant::Date(2.5), VT_BSTR, S_OK, "BSTR \"1900-01-01 12:00:00\""},
        {Variant::String("2024-02-29"), VT_DATE, S_OK, "DATE 2024-02-29"},
        {Variant::String("2023-02-29"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {Variant::String("06:30:00"), VT_DATE, S_OK, "DATE 06:30:00"},
        // empty, null, errors
        {Variant(), VT_I4, S_OK, "I4 0"},
        {Variant(), VT_BSTR, S_OK, "BSTR \"\""},
        {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::Missing(), VT_I2, DISP_E_TYPEMISMATCH, ""},
        {Variant::I4(5), VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
        {Variant::I4(5), static_cast<VARTYPE>(VT_I4 | VT_BYREF), DISP_E_BADVARTYPE, ""},
    };
    // Hex text takes the width of its digits: "&HFFFF" is the 16-bit pattern, so it is -1 as I2. A
    // trailing '&' makes it a long, so it is 65535 as I4. "&H80000018" is negative as a long, so
    // it overflows VT_UI4.
    for (const auto& c : cases) {
        // Pre-filled with a marked value, so a failed conversion can be seen to have left the
        // target untouched.
        Variant result = Variant::I2(99);
        HRESULT hr = VariantChangeType(result.ptr(), &c.from.get(), 0, c.to);
        EXPECT_EQ(hr, c.hr) << Describe(c.from.get()) << " -> " << c.to;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(Describe(result.get()), c.expected) << Describe(c.from.get());
        } else {
            EXPECT_EQ(Describe(result.get()), "I2 99") << "a failed conversion leaves the target";
        }
    }
}

TEST(VariantChangeType, ReadsThroughReferencesAndConvertsInPlace) {
    SHORT value = 12;
    VARIANT ref;
    VariantInit(&ref);
    // A by-reference variant points at the local `value`; converting it reads through the pointer.
    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &value;
    Variant out;
    ASSERT_EQ(VariantChangeType(out.ptr(), &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Describe(out.get()), "BSTR \"12\"");

    // The same variant is passed as source and destination, so the text "12" is converted in place
    // to a double.
    ASSERT_EQ(VariantChangeType(out.ptr(), out.ptr(), 0, VT_R8), S_OK);
    EXPECT_EQ(Describe(out.get()), "R8 12");

    Variant copy;
    // `VariantCopyInd` copies the referenced value itself, so a later change to `value` does not
    // reach the copy.
    ASSERT_EQ(VariantCopyInd(copy.ptr(), &ref), S_OK);
    value = 13;
    EXPECT_EQ(Describe(copy.get()), "I2 12");
}

namespace {

// An object whose default value (DISPID_VALUE) is 42.
class Answer final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Lives on the stack, so `Release` only counts down; `refs` lets the test check every
    // reference taken and given back.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // Only a property get of DISPID_VALUE answers; the I4 42 is then narrowed to the requested
        // I2.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_I4;
        result->lVal = 42;
        return S_OK;
    }
    ULONG refs = 1;
};

}  // namespace

TEST(VariantChangeType, TakesAnObjectsDefaultValueAndCountsReferences) {
    Answer answer;
    {
        // Wrapping adds a reference (1 to 2) and copying adds another (3). Taking the default
        // value keeps none, while converting to VT_UNKNOWN keeps one (4), and leaving the scope
        // releases all three.
        Variant v = Variant::Dispatch(&answer);
        EXPECT_EQ(answer.refs, 2u);
        Variant copy = v;
        EXPECT_EQ(answer.refs, 3u);
        Variant n;
        ASSERT_EQ(VariantChangeType(n.ptr(), &v.get(), 0, VT_I2), S_OK);
        EXPECT_EQ(Describe(n.get()), "I2 42");
        // VARIANT_NOVALUEPROP forbids asking the object for its default value, so an object cannot
        // become a number.
        EXPECT_EQ(VariantChangeType(n.ptr(), &v.get(), VARIANT_NOVALUEPROP, VT_I2),
                  DISP_E_TYPEMISMATCH);
        Variant unk;
        ASSERT_EQ(VariantChangeType(unk.ptr(), &v.get(), 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(answer.refs, 4u);
    }
    EXPECT_EQ(answer.refs, 1u);
}

TEST(VisitMember, MovesEachMembersValueIntoItsVariantAndBack) {
    SHORT i2 = -2;
    LONG i4 = -70000;
    DWORD ui4 = 0x8000000F;  // a system colour: all 32 bits, unsigned
    BOOL flag = 5;           // any value but 0 is TRUE
    float r4 = 1.5f;
    // Currency is scaled by 10000, so 12345 is described as 1.2345.
    CY cy{12345};
    std::string text = "tab\there";
    const std::tuple<VARTYPE, void*, const char*> cases[] = {
        {VT_I2, &i2, "I2 -2"},
        {VT_I4, &i4, "I4 -70000"},
        {VT_UI4, &ui4, "UI4 2147483663"},
        {VT_BOOL, &flag, "BOOL True"},
        {VT_R4, &r4, "R4 1.5"},
        {VT_CY, &cy, "CY 1.2345"},
        {VT_BSTR, &text, "BSTR \"tab\there\""}};
    for (const auto& [vt, member, described] : cases) {
        SCOPED_TRACE(described);
        Variant made, back;
        // `VisitMember` calls the generic lambda with a type M that fits `vt` and gives its
        // `Type`, `Make` and `Get`. `made` is built from the member's storage and `back` from
        // reading `made` again, so both must describe the same value.
        ASSERT_TRUE(VisitMember(vt, [&]<class M>(M) {
            made = M::Make(*static_cast<typename M::Type*>(member));
            back = M::Make(M::Get(made.get()));
        }));
        EXPECT_EQ(made.vt(), vt);
        EXPECT_EQ(Describe(made.get()), described);
        EXPECT_EQ(Describe(back.get()), described);
    }
    // For a type with no member kind, the visitor is never called and false is returned.
    EXPECT_FALSE(VisitMember(VT_R8, [](auto) { FAIL() << "no member holds a VT_R8"; }));
}
