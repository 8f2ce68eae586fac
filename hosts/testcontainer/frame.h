// The test container's property frame: the frame of the current control's pages (its own and
// the class library's stock colour, font and picture pages, in the order the control lists them),
// worked from the container's "frame" commands as a user works it. The commands are the rows of
// Commands; while one runs, the dialogs the pages open are answered as the script says (see the
// usage text, testcontainer --help).
#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hosts/testcontainer/commands.h"
#include "platform/ole/propframe.h"

namespace testcontainer {

class FrameCommands {
public:
    struct Call;
    using Command = CommandRow<FrameCommands, Call>;
    // A frame command as given: its row, its words ("frame" and the command's name first), and
    // the current control (null without one) with its name.
    struct Call {
        const Command& command;
        const std::vector<std::string>& args;
        IUnknown* control;
        const std::string& name;
    };

    explicit FrameCommands(std::ostream& out);
    ~FrameCommands();

    // The commands after "frame", in the order the usage text lists them.
    static std::span<const Command> Commands();
    // Runs "frame <what> ..." for the current control (null without one); false when it failed.
    bool Run(const std::vector<std::string>& args, IUnknown* control, const std::string& name);
    // Closes the frame (its pages let go of the control).
    void Close();

private:
    // The commands' handlers.
    bool Open(const Call& call);
    bool Answer(const Call& call);
    bool Page(const Call& call);
    bool Edit(const Call& call);
    bool Fields(const Call& call);
    bool Set(const Call& call);
    bool Apply(const Call& call);
    bool Ok(const Call& call);
    bool Cancel(const Call& call);
    bool Grab(const Call& call);
    bool Wait(const Call& call);
    bool CloseFrame(const Call& call);

    bool SelectPage(const std::string& which);
    // Clicks a button of the frame ("OK" or "Cancel"), which closes it.
    bool Press(const char* button);
    bool Fail(const std::string& why);
    // Fails with the command's usage.
    bool Misused(const Call& call);
    // Runs an action with the pages' dialogs answered as the script says.
    template <class F>
    auto Answering(F&& action);

    std::ostream& out_;
    std::unique_ptr<platform::ole::PropertyFrame> frame_;
    std::deque<std::string> openAnswers_;  // a file, or "" for cancel
};

}  // namespace testcontainer
