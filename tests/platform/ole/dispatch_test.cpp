/*
 * Drives an OLE test control through HostedControl and its IDispatch, covering name lookup,
 * property conversion, method arguments, automation errors, stock and ambient properties,
 * container notices and events. The Hosted fixture creates a TestControl, attaches it to a host
 * under the name "Test1", initialises it with InitNew and keeps the dispatch pointer each test
 * calls through. Calls go through the platform::com helpers, whose results carry an HRESULT and,
 * on failure, the exception's details; Describe renders a VARIANT as its type and value for
 * comparison. The OleTranslateColor test at the end runs without the fixture.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/ole/oleauto.h"
#include "platform/ole/site.h"
#include "tests/platform/ole/test_control.h"

using ole_test::TestControl;
using platform::com::CallMethod;
using platform::com::DispIdOf;
using platform::com::GetProperty;
using platform::com::PutProperty;
using platform::com::Variant;

namespace {

// A test control in a site of its own.
class Hosted : public ::testing::Test {
protected:
    // The control is attached before InitNew, and the creation reference is dropped once the host
    // holds its own, so the host decides when the control goes.
    void SetUp() override {
        control = new TestControl();
        ASSERT_EQ(host.Attach(control->GetControllingUnknown(), "Test1", true), S_OK);
        control->InternalRelease();  // the host holds it now
        ASSERT_EQ(host.InitNew(), S_OK);
        disp = host.Dispatch();
    }
    TestControl* control = nullptr;
    platform::ole::HostedControl host;
    IDispatch* disp = nullptr;
};

}  // namespace

TEST_F(Hosted, NamesComeFromTheTypeLibraryWithoutRegardToCase) {
    // Lookup ignores case: "level" and "CAPTION" both resolve, and an unknown name gets
    // DISPID_UNKNOWN.
    EXPECT_EQ(DispIdOf(disp, "level"), 2);
    EXPECT_EQ(DispIdOf(disp, "CAPTION"), DISPID_CAPTION);
    EXPECT_EQ(DispIdOf(disp, "Nothing"), DISPID_UNKNOWN);
    std::u16string add = u"Add", times = u"times";
    LPOLESTR names[] = {add.data(), times.data()};
    DISPID ids[2];
    // After the member name, later names are looked up among that method's arguments: "Add"
    // resolves to 10 and "times" to 1.
    ASSERT_EQ(disp->GetIDsOfNames(GUID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], 1);
    UINT count = 0;
    ASSERT_EQ(disp->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
}

TEST_F(Hosted, PropertiesConvertTheirValuesAndMethodsTakeOptionalArguments) {
    // The string "7" is converted to the property's I2 type.
    EXPECT_TRUE(PutProperty(disp, 2, Variant::String("7")).ok());
    EXPECT_EQ(control->level, 7);
    EXPECT_EQ(platform::com::Describe(GetProperty(disp, 2).value.get()), "I2 7");
    // DISPID_VALUE stands for Level.
    EXPECT_EQ(platform::com::Describe(GetProperty(disp, DISPID_VALUE).value.get()), "I2 7");
    EXPECT_EQ(PutProperty(disp, 2, Variant::String("x")).hr, DISP_E_TYPEMISMATCH);
    // 70000 is beyond the I2 maximum of 32767, so the conversion reports an overflow rather than a
    // type mismatch.
    EXPECT_EQ(PutProperty(disp, 2, Variant::I4(70000)).hr, DISP_E_OVERFLOW);

    // A member property stores the value as given and runs its notice.
    EXPECT_TRUE(PutProperty(disp, 1, Variant::I2(5)).ok());
    // The I2 5 arrives as -1, the boolean true, and the change notice runs once.
    EXPECT_EQ(control->flag, -1);
    EXPECT_EQ(control->flagChanges, 1);
    EXPECT_EQ(platform::com::Describe(GetProperty(disp, 1).value.get()), "BOOL True");

    auto sum = CallMethod(disp, 10, {Variant::I2(2)});
    ASSERT_TRUE(sum.ok());
    EXPECT_EQ(platform::com::Describe(sum.value.get()), "I4 9");
    sum = CallMethod(disp, 10, {Variant::I2(1), Variant::I4(3)});
    EXPECT_EQ(platform::com::Describe(sum.value.get()), "I4 12");
    // Add needs at least one argument and takes at most two, so none and three are refused with
    // different errors.
    EXPECT_EQ(CallMethod(disp, 10, {}).hr, DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(CallMethod(disp, 10, {Variant::I2(1), Variant::I2(1), Variant::I2(1)}).hr,
              DISP_E_BADPARAMCOUNT);
    auto bad = CallMethod(disp, 10, {Variant::String("two")});
    EXPECT_EQ(bad.hr, DISP_E_TYPEMISMATCH);
    // argError names the offending argument, here the only one.
    EXPECT_EQ(bad.argError, 0u);
    EXPECT_EQ(GetProperty(disp, 99).hr, DISP_E_MEMBERNOTFOUND);

    // A put needs the named argument.
    VARIANT v = Variant::I2(1).detach();
    // The DISPPARAMS carry no named arguments, which a property put requires.
    DISPPARAMS unnamed{&v, nullptr, 1, 0};
    EXPECT_EQ(
        disp->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(Hosted, AutomationErrorsCarryTheirCodeMessageAndSource) {
    // Level 11 is refused by the control, and the failure comes back as DISP_E_EXCEPTION with its
    // scode, description and source.
    auto r = PutProperty(disp, 2, Variant::I2(11));
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    // 0x17C is 380, the error number ErrorNumber reports.
    EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(r.ErrorNumber(), 380u);
    EXPECT_EQ(r.description, "Invalid property value.");
    EXPECT_EQ(r.source, "ole_test");
    EXPECT_EQ(control->level, 3) << "the default after InitNew stays";
    // Method 11 raises an error with the number it is given.
    r = CallMethod(disp, 11, {Variant::I2(20130)});
    EXPECT_EQ(r.ErrorNumber(), 20130u);
}

TEST_F(Hosted, StockPropertiesAndTheirNotices) {
    EXPECT_TRUE(PutProperty(disp, DISPID_CAPTION, Variant::String("Hello")).ok());
    // The caption is stored as the control's text, counts one text notice and marks the control
    // modified.
    EXPECT_EQ(control->InternalGetText(), "Hello");
    EXPECT_EQ(control->textChanges, 1);
    EXPECT_TRUE(control->IsModified());
    EXPECT_TRUE(PutProperty(disp, DISPID_ENABLED, Variant::Bool(false)).ok());
    EXPECT_EQ(platform::com::Describe(GetProperty(disp, DISPID_ENABLED).value.get()), "BOOL False");

    // The stock font reports its own changes to the control.
    auto font = GetProperty(disp, DISPID_FONT);
    ASSERT_EQ(font.value.vt(), VT_DISPATCH);
    IDispatch* fontDisp = font.value.get().pdispVal;
    EXPECT_EQ(platform::com::Describe(GetProperty(fontDisp, DISPID_FONT_NAME).value.get()),
              "BSTR \"MS Sans Serif\"");
    // Each change on the stock font object is reported to the control, raising fontChanges by one.
    EXPECT_TRUE(PutProperty(fontDisp, DISPID_FONT_BOLD, Variant::Bool(true)).ok());
    EXPECT_EQ(control->fontChanges, 1);
    EXPECT_TRUE(PutProperty(fontDisp, DISPID_FONT_SIZE, Variant::R8(10.5)).ok());
    EXPECT_EQ(control->fontChanges, 2);
    // The size is held as CY and reads back as 10.5.
    EXPECT_EQ(platform::com::Describe(GetProperty(fontDisp, DISPID_FONT_SIZE).value.get()),
              "CY 10.5");

    // Setting another font takes a copy of it.
    IFont* other = nullptr;
    // With no description given, a new font is created from defaults.
    ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, reinterpret_cast<void**>(&other)), S_OK);
    Variant otherDisp = Variant::Unknown(other);
    EXPECT_TRUE(PutProperty(disp, DISPID_FONT, otherDisp.As(VT_DISPATCH), true).ok());
    EXPECT_EQ(control->fontChanges, 3);
    other->put_Italic(TRUE);
    // After the put the control holds a copy, so italicising the original sends no notice.
    EXPECT_EQ(control->fontChanges, 3) << "a copy is held, not the font given";
    other->Release();
}

TEST_F(Hosted, TellsTheContainerAndReadsItsAmbientProperties) {
    // Without an ambient set, a hosted control runs in user mode and sees the name given to
    // Attach.
    EXPECT_TRUE(control->AmbientUserMode());
    EXPECT_EQ(control->AmbientDisplayName(), "Test1");
    host.Site().SetUserMode(false);
    EXPECT_FALSE(control->AmbientUserMode());
    host.Site().SetAmbient(DISPID_AMBIENT_BACKCOLOR, Variant::I4(0xFF));
    EXPECT_EQ(control->AmbientBackColor(), 0xFFu);

    // changes is cleared first, so only this put's notice is counted.
    host.Site().changes.clear();
    EXPECT_TRUE(PutProperty(disp, 2, Variant::I2(4)).ok());
    EXPECT_EQ(host.Site().changes, std::vector<DISPID>{2});
    EXPECT_TRUE(control->LockInPlaceActive(TRUE));
    EXPECT_EQ(host.Site().locks, 1);
    control->LockInPlaceActive(FALSE);
    EXPECT_EQ(host.Site().locks, 0);
    control->ControlInfoChanged();
    EXPECT_EQ(host.Site().controlInfoChanges, 1);

    // A control outside a container runs.
    auto* alone = new TestControl();
    EXPECT_TRUE(alone->AmbientUserMode());
    EXPECT_EQ(alone->AmbientDisplayName(), "");
    EXPECT_FALSE(alone->LockInPlaceActive(TRUE));
    // The creation reference is the only one, so this release ends the control.
    alone->InternalRelease();
}

// A site answers what a form gives its controls before the container says more: run time, its
// display name, a form's button face and button text colours and the default font.
TEST_F(Hosted, ASiteAnswersTheAmbientPropertiesOfAForm) {
    EXPECT_TRUE(control->AmbientUserMode());
    EXPECT_EQ(control->AmbientDisplayName(), "Test1");
    // These are the system colour values for a form's button face and button text.
    EXPECT_EQ(control->AmbientBackColor(), 0x8000000Fu);
    EXPECT_EQ(control->AmbientForeColor(), 0x80000012u);
    auto font = platform::com::ComPtr<IDispatch>::Attach(control->AmbientFont());
    auto face = font.Query<IFont>(IID_IFont);
    ASSERT_TRUE(face);
    BSTR name = nullptr;
    CY size{};
    ASSERT_EQ(face->get_Name(&name), S_OK);
    ASSERT_EQ(face->get_Size(&size), S_OK);
    EXPECT_EQ(platform::com::Utf8(name), "MS Sans Serif");
    // CY holds value × 10000, so 82500 is an 8.25-point font.
    EXPECT_EQ(size.int64, 82500);
    SysFreeString(name);
}

TEST_F(Hosted, ReadsAnAmbientColourGivenUnsignedOrSigned) {
    // A system colour has its top bit set: as an unsigned number it is beyond the signed range,
    // and it still reaches the control whole.
    const std::pair<Variant, OLE_COLOR> cases[] = {
        {Variant::UI4(0x8000000F), 0x8000000F},
        {Variant::I4(static_cast<LONG>(0x8000000F)), 0x8000000F},
        {Variant::UI4(0x00C0C0C0), 0x00C0C0C0},
        {Variant::I4(0x00FF00), 0x00FF00},
    };
    for (const auto& [given, colour] : cases) {
        SCOPED_TRACE(platform::com::Describe(given.get()));
        host.Site().SetAmbient(DISPID_AMBIENT_BACKCOLOR, given);
        // The same value set for back and fore colour must reach both readers whole.
        EXPECT_EQ(control->AmbientBackColor(), colour);
        host.Site().SetAmbient(DISPID_AMBIENT_FORECOLOR, given);
        EXPECT_EQ(control->AmbientForeColor(), colour);
    }
}

TEST_F(Hosted, FiresEventsIntoTheContainersSinkUnlessFrozen) {
    // The control was advised once, when it was attached.
    EXPECT_EQ(control->advises, std::vector<bool>{true});
    EXPECT_TRUE(CallMethod(disp, 12).ok());
    ASSERT_EQ(host.Events().events.size(), 1u);
    const auto& e = host.Events().events[0];
    EXPECT_EQ(e.name, "Changed");
    ASSERT_EQ(e.args.size(), 2u);
    EXPECT_EQ(platform::com::Describe(e.args[0].get()), "I2 3");
    EXPECT_EQ(platform::com::Describe(e.args[1].get()), "BSTR \"shout\"");
    control->FireClick();
    EXPECT_EQ(host.Events().events.back().name, "Click");

    IOleControl* ole = nullptr;
    ASSERT_EQ(disp->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&ole)), S_OK);
    // While frozen, a fired Click never reaches the sink, so the count stays at 2.
    ole->FreezeEvents(TRUE);
    control->FireClick();
    EXPECT_EQ(host.Events().events.size(), 2u);
    ole->FreezeEvents(FALSE);
    ole->Release();
    // The extra reference keeps the control alive through Close, so advises can still be read;
    // ExternalRelease then gives it back.
    control->ExternalAddRef();
    host.Close();
    EXPECT_EQ(control->advises, (std::vector<bool>{true, false}))
        << "unadvised when the container lets go";
    control->ExternalRelease();
}

TEST(OleTranslateColor, TakesColoursSystemColoursAndPaletteIndexes) {
    COLORREF c = 1;
    // A colour with a zero high byte passes through unchanged.
    EXPECT_EQ(OleTranslateColor(0x00123456, nullptr, &c), S_OK);
    EXPECT_EQ(c, 0x123456u);
    // A high byte of 0x80 marks a system colour index: 0x0F gives the same result as
    // GetSysColor(COLOR_BTNFACE).
    EXPECT_EQ(OleTranslateColor(0x8000000F, nullptr, &c), S_OK);
    EXPECT_EQ(c, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(OleTranslateColor(0x80000018, nullptr, &c), S_OK);
    // Index 0x18 (24) is accepted and 0x19 (25) refused.
    EXPECT_EQ(OleTranslateColor(0x80000019, nullptr, &c), E_INVALIDARG);
    // A high byte of 0x01 marks a palette index, which fails without a palette.
    EXPECT_EQ(OleTranslateColor(0x01000002, nullptr, &c), E_INVALIDARG);
    alignas(LOGPALETTE) unsigned char buf[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
    auto* log = reinterpret_cast<LOGPALETTE*>(buf);
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    log->palPalEntry[2] = {1, 2, 3, 0};
    HPALETTE pal = CreatePalette(log);
    // With a palette, index 2 yields the RGB stored in that entry.
    EXPECT_EQ(OleTranslateColor(0x01000002, pal, &c), S_OK);
    EXPECT_EQ(c, RGB(1, 2, 3));
    DeleteObject(pal);
    // A high byte that is none of these forms is refused.
    EXPECT_EQ(OleTranslateColor(0x7F000000, nullptr, &c), E_INVALIDARG);
}
