// The test container: places controls in sites, the way a form designer or a script host does,
// and drives them through their dispatch interfaces from a script of commands. Its commands, the
// values they read and what they print are the usage text `testcontainer --help` prints
// (WriteUsage), made from the table of commands that also dispatches them (Commands).
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hosts/backdrop/BackdropHost.h"
#include "hosts/testcontainer/commands.h"
#include "hosts/testcontainer/form.h"
#include "hosts/testcontainer/frame.h"
#include "platform/com/dispatch.h"
#include "platform/ole/site.h"

namespace testcontainer {

// Writes the picture as a PNG file, which replaces the file whole: a pipe or a device in its place
// is replaced, never opened. False when it cannot be written.
bool WritePng(const QImage& image, const std::string& file);

class Container {
public:
    struct Call;
    using Command = CommandRow<Container, Call>;
    // A command as given: its row, its words (the command's name first) and the line as written.
    struct Call {
        const Command& command;
        const std::vector<std::string>& args;
        const std::string& line;
    };

    explicit Container(std::ostream& out)
        : out_(out), frame_(out), objects_(platform::ole::ObjectContainer::Create()) {}
    ~Container();

    // The commands, in the order the usage text lists them.
    static std::span<const Command> Commands();
    // Runs one command (a line of a script); false when it failed.
    bool Run(const std::string& line);

private:
    struct Control {
        std::string name;
        std::string className;  // as given to create, or as the file names it
        std::unique_ptr<platform::ole::HostedControl> host;
        int paintsSeen = 0;  // the window's paints at the last wait
    };

    // The commands' handlers.
    bool Register(const Call& call);
    bool Unregister(const Call& call);
    bool Create(const Call& call);
    bool Use(const Call& call);
    bool CloseControl(const Call& call);
    bool Mode(const Call& call);
    bool Set(const Call& call);
    bool SetRef(const Call& call);
    bool Get(const Call& call);
    bool CallMethod(const Call& call);
    bool Save(const Call& call);
    bool Load(const Call& call);
    bool Show(const Call& call);
    bool Free(const Call& call);
    bool MakeForm(const Call& call);
    bool ResizeForm(const Call& call);
    bool Place(const Call& call);
    bool MakeBackdrop(const Call& call);
    bool Wait(const Call& call);
    bool WritePicture(const Call& call);
    bool SetNotices(const Call& call);
    bool View(const Call& call);
    bool ColourSet(const Call& call);
    bool Verbs(const Call& call);
    bool Verb(const Call& call);
    bool Sleep(const Call& call);
    bool Echo(const Call& call);
    bool Print(const Call& call);
    bool Frame(const Call& call);

    // Runs the library's DllRegisterServer or DllUnregisterServer.
    bool RunServerEntry(const std::string& library, const char* entry);
    // A new control of the class, named `name`, which becomes the current control (InitNew first
    // unless it is to be loaded).
    bool MakeControl(const std::string& className, const std::string& name, bool initNew);
    bool Put(const Call& call, bool byReference);
    // The form's width and height from args[1..2] (1 to 4096 pixels); false (the command failed)
    // for another word.
    bool ParseFormSize(const std::vector<std::string>& args, int size[2]);
    // Lets the form and its controls handle what is waiting (see "wait").
    void Settle();
    // The ambient properties the form gives a control's site beyond a site's own (its back
    // colour); nothing without a form.
    void GiveFormAmbients(platform::ole::HostedControl& host);
    // Fails with the command's usage.
    bool Misused(const Call& call);
    Control* Current();
    bool Fail(const std::string& why);
    // A value as the script gave it and as it was read.
    struct Given {
        std::string literal;
        platform::com::Variant value;
    };
    // An automation error of a property put names the value given.
    bool Report(const std::string& member, const platform::com::InvokeResult& r,
                const Given* given = nullptr);
    DISPID Member(Control& c, const std::string& text);

    std::ostream& out_;
    FrameCommands frame_;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* current_ = nullptr;
    std::unique_ptr<Form> form_;
    OLE_COLOR formColour_ = platform::ole::kFormBackColor;  // the form's back colour as given
    // The objects on the form, as the controls' container lists them, and the backdrop hosts.
    platform::com::ComPtr<platform::ole::ObjectContainer> objects_;
    std::vector<platform::com::ComPtr<backdrop::BackdropHost>> backdrops_;
    enum class Notices { Off, On, View };
    Notices notices_ = Notices::Off;
};

// Splits a command into words; quoted texts stay one word (with their quotes).
std::vector<std::string> Words(const std::string& line);
// A value of the command language; false when the text is not one.
bool ParseValue(const std::string& text, platform::com::Variant* value, std::string* error);
// A value as the container prints it.
std::string FormatValue(const VARIANT& value);
// A status code as the container prints it ("0x80004005").
std::string Hex(HRESULT hr);
// The commands (of both tables), the values and what the container prints, after the program's
// usage line and options.
void WriteUsage(std::ostream& out);

}  // namespace testcontainer
