// The test container's program: reads its options, then runs the commands of the script, as they
// arrive, and those given as arguments in one container (hosts/testcontainer/container.h). --help
// prints the usage text: the options below, then the commands and values of the container.
#include <QApplication>
#include <iostream>
#include <memory>
#include <string>

#include "hosts/testcontainer/container.h"
#include "hosts/testcontainer/script.h"
#include "platform/base/report.h"
#include "platform/com/activation.h"

namespace {

// Writes the --help text: the program's own options, then WriteUsage adds the container's commands
// and values.
void WriteProgramUsage(std::ostream& out) {
    out << "usage: testcontainer [--gui] [--no-system-classes] [--script <file>|-] [<command> "
           "...]\n";
    testcontainer::WriteParagraph(
        out,
        "Places controls in sites, the way a form designer or a script host does, and drives "
        "them through their dispatch interfaces: runs the commands of the script, one a line, "
        "then those given as arguments, one an argument, and prints what each does.");
    testcontainer::WriteParagraph(out, "Options:");
    testcontainer::WriteHelpLine(out, "--gui",
                                 "makes the window system's application object (for the form, "
                                 "printing, the property frame and controls that show dialogs)");
    testcontainer::WriteHelpLine(out, "--no-system-classes",
                                 "leaves the platform's own classes unregistered");
    testcontainer::WriteHelpLine(
        out, "--script <file>|-",
        "runs the commands of the script first, each line as it arrives (its answer printed "
        "before the next line is read): a file, a pipe (read once a writer opens it, until the "
        "writer closes it) or, for -, standard input; while it waits for a line the form and "
        "its controls live on");
    testcontainer::WriteHelpLine(out, "--help", "prints this text");
    testcontainer::WriteUsage(out);
}

}  // namespace

int main(int argc, char** argv) {
    // The GUI is off unless --gui is given; the system classes are registered unless
    // --no-system-classes is given.
    bool gui = false, systemClasses = true;
    std::string script;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--gui") {
            gui = true;
        } else if (a == "--no-system-classes") {
            systemClasses = false;
        } else if (a == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else if (a == "--help") {
            WriteProgramUsage(std::cout);
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            platform::base::Report("testcontainer", "unknown option " + a);
            return 2;
        } else {
            commands.push_back(a);
        }
    }
    std::unique_ptr<QApplication> app;
    // The application object is made only with --gui, and before the container's block, so it
    // outlives the container.
    if (gui) app = std::make_unique<QApplication>(argc, argv);
    // This raises the thread's initialization count; CoUninitialize at the end lowers it to 0,
    // which frees every server library whose DllCanUnloadNow answers S_OK.
    CoInitialize(nullptr);
    if (systemClasses) platform::com::RegisterSystemClasses();
    bool ok = true;
    {
        // The container lives in its own block, so it is destroyed before CoUninitialize runs.
        testcontainer::Container container(std::cout);
        if (!script.empty()) {
            std::string why;
            std::unique_ptr<testcontainer::Script> in = testcontainer::Script::Open(script, &why);
            if (!in) {
                platform::base::Report("testcontainer", "cannot read " + script + ": " + why);
                // A script that cannot be opened ends the program with 2 before any command runs.
                return 2;
            }
            // Each line runs as it arrives, and its answer is out before the next is read.
            for (std::string line;;) {
                const testcontainer::Script::Read read = in->Next(&line);
                if (read == testcontainer::Script::Read::End) break;
                // On a failed read, Next leaves the reason in line; the script stops there, but
                // the argument commands still run after it.
                if (read == testcontainer::Script::Read::Failed) {
                    platform::base::Report("testcontainer", "cannot read " + script + ": " + line);
                    ok = false;
                    break;
                }
                // A line that is too long counts as a failure, but the script goes on with the
                // next line.
                if (read == testcontainer::Script::Read::TooLong) {
                    std::cout << "failed: a line of the script is longer than "
                              << testcontainer::Script::kMaxLine << " bytes\n";
                    ok = false;
                } else {
                    // Run is called before ok is tested, so one failure does not keep later lines
                    // from running.
                    ok = container.Run(line) && ok;
                }
                std::cout.flush();
            }
        }
        for (const auto& c : commands) {
            ok = container.Run(c) && ok;
            std::cout.flush();  // a watcher sees each command's answer at once
        }
    }
    std::cout.flush();
    CoUninitialize();
    // The result is 0 when every line and command succeeded and 1 otherwise; 2 is kept for a bad
    // option and an unreadable script.
    return ok ? 0 : 1;
}
