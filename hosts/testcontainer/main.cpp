// The test container's program: reads its options, then runs the commands of the script file and
// those given as arguments in one container (hosts/testcontainer/container.h). --help prints the
// usage text: the options below, then the commands and values of the container.
#include <QApplication>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "hosts/testcontainer/container.h"
#include "platform/base/report.h"
#include "platform/com/activation.h"
#include "platform/files/files.h"

namespace {

void WriteProgramUsage(std::ostream& out) {
    out << "usage: testcontainer [--gui] [--no-system-classes] [--script <file>] [<command> ...]\n";
    testcontainer::WriteParagraph(
        out,
        "Places controls in sites, the way a form designer or a script host does, and drives "
        "them through their dispatch interfaces: runs the commands of the script file, one a "
        "line, then those given as arguments, one an argument, and prints what each does.");
    testcontainer::WriteParagraph(out, "Options:");
    testcontainer::WriteHelpLine(out, "--gui",
                                 "makes the window system's application object (for the form, "
                                 "printing, the property frame and controls that show dialogs)");
    testcontainer::WriteHelpLine(out, "--no-system-classes",
                                 "leaves the platform's own classes unregistered");
    testcontainer::WriteHelpLine(out, "--script <file>", "runs the commands of the file first");
    testcontainer::WriteHelpLine(out, "--help", "prints this text");
    testcontainer::WriteUsage(out);
}

}  // namespace

int main(int argc, char** argv) {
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
    if (gui) app = std::make_unique<QApplication>(argc, argv);
    CoInitialize(nullptr);
    if (systemClasses) platform::com::RegisterSystemClasses();
    bool ok = true;
    {
        testcontainer::Container container(std::cout);
        if (!script.empty()) {
            std::optional<std::string> text = platform::files::ReadFile(script);
            if (!text) {
                platform::base::Report("testcontainer",
                                       "cannot read " + script + ": " + std::strerror(errno));
                return 2;
            }
            std::istringstream in(*text);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                ok = container.Run(line) && ok;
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
    return ok ? 0 : 1;
}
