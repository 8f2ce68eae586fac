// The test container in a process of its own: it registers the control library, creates controls
// by ProgID, drives them, saves them and loads them into new controls, and unregisters the
// library. The test reads the registry the container leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sstream>

#include "hosts/testcontainer/container.h"
#include "platform/registry/registry.h"
#include "quixcore/quixcore.h"
#include "tests/support/pdf_facts.h"
#include "tests/support/reference_image.h"
#include "tests/support/test_support.h"

using platform::registry::ReadString;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs one container to its end, with each element of args as one command-line argument, so a
// command such as "create <ProgID> Shape1" arrives whole. The output is read only after the
// process has finished, so out and err hold everything it printed. The default wait is 60 s; the
// stress script passes 240 s.
Result Container(const std::vector<std::string>& args, int waitMs = 60000) {
    QProcess process;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process.start(TESTCONTAINER_PATH, list);
    EXPECT_TRUE(process.waitForFinished(waitMs));
    // A crashed or killed container gives status -1, which no expectation here matches. The
    // statuses the tests expect are 0 when every command succeeded, 1 when at least one failed,
    // and 2 when the script itself could not be read.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Answers from the registry that the fixture's KESTO_REGISTRY file holds, the same one the
// container writes. Any failure to open the key, not only a missing key, reads as false.
bool KeyExists(const std::string& key) {
    HKEY h;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h) != ERROR_SUCCESS) return false;
    // Only existence matters, so the handle is closed at once.
    RegCloseKey(h);
    return true;
}

// A container driven live: each line of its script is written through a pipe (its standard
// input, or a named pipe) only after the answer to the line before has been read. Every wait has
// a deadline, so that a container that stops answering fails the test instead of hanging it.
class LiveContainer {
public:
    // One bound for starting, for every answer, for each pipe write and for each stage of the end.
    // A hung container therefore costs a test a few multiples of 30 s, not forever.
    static constexpr int kPatienceMs = 30000;

    // The container reading its script from standard input (fifo empty) or from the named pipe.
    explicit LiveContainer(const std::string& fifo = {}) {
        // "--script -" makes the container read its script from standard input; otherwise it reads
        // from the named pipe at the given path. "--gui" is always passed, so window commands such
        // as form and sleep work.
        process_.start(TESTCONTAINER_PATH,
                       {"--gui", "--script", QString::fromStdString(fifo.empty() ? "-" : fifo)});
        EXPECT_TRUE(process_.waitForStarted(kPatienceMs));
        // Standard input needs no handshake, because QProcess already holds the writing end of
        // that channel.
        if (fifo.empty()) return;
        // The named pipe takes a writer once the container has opened it to read.
        QDeadlineTimer deadline(kPatienceMs);
        // A write-only open of a FIFO with O_NONBLOCK fails with ENXIO while no reader has it
        // open, instead of blocking. The loop retries until the container opens its end, the
        // deadline passes or the container exits. Any other errno stops it at once with fd_
        // negative. O_CLOEXEC keeps this writing end out of containers started later, which would
        // otherwise hold the pipe open and keep this one from ever seeing end of file.
        while ((fd_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               errno == ENXIO && !deadline.hasExpired() &&
               process_.state() != QProcess::NotRunning) {
            // Serves as a 20 ms pause that also returns early when the container ends, so a
            // container that dies before opening the pipe stops the loop.
            process_.waitForFinished(20);
        }
        // The streamed message is built only when the check fails. With fd_ still -1, Send falls
        // back to standard input, so later steps fail by timeout rather than crash.
        EXPECT_GE(fd_, 0) << "the container never opened the pipe: " << Output();
    }
    // Ends the script even when a test left early through an ASSERT, so the container sees end of
    // input. One still running after the patience is killed, and the second wait collects it.
    ~LiveContainer() {
        EndScript();
        if (!process_.waitForFinished(kPatienceMs)) process_.kill();
        process_.waitForFinished(kPatienceMs);
    }

    void Send(const std::string& line) {
        // The container reads whole lines, so without the newline the command would sit unread and
        // its answer would never come.
        const std::string text = line + "\n";
        if (fd_ >= 0) {
            // The line goes in one write call; a short write fails the expectation.
            EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        } else {
            process_.write(text.data(), static_cast<qint64>(text.size()));
            // QProcess buffers writes. Waiting here pushes the line into the pipe before the
            // caller starts waiting for its answer.
            process_.waitForBytesWritten(kPatienceMs);
        }
    }
    // True once the container has printed `answer` (after what earlier answers took); false when
    // it has not within the deadline.
    bool Answers(const std::string& answer) {
        // One deadline for the whole search, so output that keeps trickling in without the answer
        // cannot stretch the wait.
        QDeadlineTimer deadline(kPatienceMs);
        for (;;) {
            // Output comes in arbitrary chunks. It is appended to out_ and searched as a whole, so
            // an answer split across two reads is still found.
            out_ += process_.readAllStandardOutput().toStdString();
            const std::size_t at = out_.find(answer);
            if (at != std::string::npos) {
                // Everything through the end of the match is dropped, so a later answer counts
                // only if it was printed after this one. Two steps that both expect "ready\n" need
                // two separate lines of output.
                out_.erase(0, at + answer.size());
                return true;
            }
            // A container that has ended can print no more, so the search gives up then rather
            // than burn the rest of the deadline.
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
            // The remaining time can reach 0, and Qt reads -1 as wait forever. Clamping to at
            // least 1 ms keeps each wait short, positive and finite.
            process_.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    // Closes the script; the container's exit status once it has ended (-1 when it did not).
    int EndScript() {
        // Closing the FIFO's only writer gives the container end of file on a named-pipe script.
        // Closing the write channel does the same for a script on standard input. Both are done,
        // whichever way the script came.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        process_.closeWriteChannel();
        // Returns -1 for a container still running after the patience as well as for a crash, so a
        // caller expecting 0 or 1 tells a clean end from a hang.
        if (!process_.waitForFinished(kPatienceMs)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Reading drains the process streams without adding to out_. It is meant for failure messages,
    // which gtest builds only when a check has already failed.
    std::string Output() {
        return out_ + process_.readAllStandardOutput().toStdString() +
               " | stderr: " + process_.readAllStandardError().toStdString();
    }
    // The processor time the container has used so far, in clock ticks.
    long CpuTicks() const {
        // Linux per-process statistics. The second field is the command name in parentheses, which
        // may itself hold spaces or ')'.
        const std::string stat =
            ReadFile("/proc/" + std::to_string(process_.processId()) + "/stat");
        // The last ')' ends the name, and +2 skips ") ". For "1234 (testcontainer) S 1 …" the
        // stream starts at "S", field 3.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long user = 0, system = 0;
        // After the name: the state is field 3, the user and system times fields 14 and 15.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) user = std::stol(field);
            if (i == 15) system = std::stol(field);
        }
        // Total processor time so far. Callers compare two readings, so time used before the first
        // one drops out.
        return user + system;
    }

private:
    // The one container this object drives, started by the constructor.
    QProcess process_;
    // The writing end of the named pipe. It is -1 when the script goes through standard input,
    // when the open failed, or after EndScript.
    int fd_ = -1;
    // Output already read but not yet matched by Answers.
    std::string out_;
};

// The control library's path, used by register, unregister and in the expected "registered …"
// lines.
const std::string kLibrary = SHAPECTL_PATH;
const std::string kProgId = "Lumorax.QuixShape.Brenic";
// The control's class key; every "created" line must name the same class identifier.
const std::string kControlKey = "CLSID\\{43D45806-ED84-11D0-901E-0020AF7543C2}";
const std::string kTypeLibKey = "TypeLib\\{43D45803-ED84-11D0-901E-0020AF7543C2}\\5.0";
// A category definition key. Registering writes it, unregistering leaves it, and registering with
// --no-system-classes never writes it.
const std::string kScripting = "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
// Under this key, registration marks the control with one subkey per category it implements; the
// first test checks two of them.
const std::string kMarks = kControlKey + "\\Implemented Categories";

// Each test gets its own temporary directory. KESTO_REGISTRY points the registry at a file inside
// it, shared by every container run in that test and by KeyExists and ReadString here.
// RegistersWithoutTheCategoriesManager expects no category key, so it relies on starting from a
// store without one.
class TestContainer : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::ScopedEnv store{"KESTO_REGISTRY", dir / "registry.reg"};
    // In "log" mode a dialog is written to standard error instead of being shown, as the AboutBox
    // line in the first test's err shows. Tests that want the container to answer dialogs unset
    // it.
    testing_support::ScopedEnv dialogs{"KESTO_DIALOGS", "log"};
};

}  // namespace

TEST_F(TestContainer, RegistersCreatesByProgIdAndUnregisters) {
    // Each run registers in one process; the next run, a separate process, sees the result only
    // through the registry file.
    Result r = Container({"register " + kLibrary});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "registered " + kLibrary + "\n");
    // The ProgID's CLSID default value must name the class key checked below.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kProgId + "\\CLSID", ""),
              "{43D45806-ED84-11D0-901E-0020AF7543C2}");
    EXPECT_TRUE(KeyExists(kControlKey + "\\InprocServer32"));
    EXPECT_TRUE(KeyExists(kTypeLibKey));
    EXPECT_TRUE(KeyExists(kMarks + "\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
    EXPECT_TRUE(KeyExists(kMarks + "\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));

    // Commands go on after a failure, so one run collects all the lines and ends with status 1.
    // "set Shape 18" is refused while 17 is taken and then printed by "get #36". -11 is outside
    // ShadowDropX's -10..10. &H80000018 reads back as -2147483624, the bit pattern 0x80000018
    // taken as signed: 2147483672 − 4294967296. The refused &H80000019 is named with its signed
    // value, -2147483623. QuixError cannot be read at design time but can at run time, where it
    // cannot be set.
    r = Container({"create " + kProgId + " Shape1", "get Caption", "get Shape", "set Shape 18",
                   "set Shape 17", "get #36", "set ShadowDropX -11", "set BackColor &H80000018",
                   "get BackColor", "set BackColor &H80000019", "get QuixError", "mode run",
                   "get QuixError", "set QuixError 5", "get hDIB", "set Preview True",
                   "call AboutBox"});
    EXPECT_EQ(r.status, 1) << "some commands failed";
    EXPECT_EQ(r.out,
              "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "Caption = \"Shape1\"\n"
              "Shape = 0\n"
              "error 380: Invalid property value. (Shape = 18)\n"
              "#36 = 17\n"
              "error 20130: Only values between -10 and 10 are allowed. (ShadowDropX = -11)\n"
              "BackColor = -2147483624\n"
              "error 380: Invalid property value. (BackColor = &H80000019, read as "
              "-2147483623)\n"
              "error 394: Property cannot be read.\n"
              "QuixError = 0\n"
              "error 382: Property cannot be set at run-time (QuixError = 5)\n"
              "error 382: Property cannot be read at run-time\n"
              "error 382: Property cannot be set at run-time (Preview = True)\n");
    // With dialogs logged, the About box is the only thing written to standard error.
    EXPECT_EQ(r.err,
              "Dialog: About QuixShape: Quixkit Brenic Shape Control, Version 5.0 | "
              "QuixShape library shapectl\n");

    r = Container({"unregister " + kLibrary});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(KeyExists(kProgId));
    EXPECT_FALSE(KeyExists(kControlKey));
    // Unregistering removes a second class key and the whole TypeLib key, not only its 5.0 subkey.
    EXPECT_FALSE(KeyExists("CLSID\\{7AEE9F45-EEBE-11D0-901E-0020AF7543C2}"));
    EXPECT_FALSE(KeyExists("TypeLib\\{43D45803-ED84-11D0-901E-0020AF7543C2}"));
    EXPECT_TRUE(KeyExists(kScripting)) << "category definitions stay";

    // With the class keys gone, create fails with "unknown class" and status 1.
    r = Container({"create " + kProgId});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "failed: unknown class " + kProgId + "\n");
}

TEST_F(TestContainer, SavesAControlAndLoadsItIntoANewOneInAnotherProcess) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    std::string file = dir / "shape.txt";
    std::string picture = testing_support::SourceDir() + "/shapectl/res/shapectl.bmp";
    // "picture:" loads the picture from a file. SetOuterBevel 2 5 is read back in the next process
    // as BOuterStyle 2 and BOuterWidth 5.
    Result r =
        Container({"create " + kProgId + " Shape1", "set Shape 7", "set Caption \"Star\"",
                   "set TextX -100", "set Persistence True", "set Picture picture:" + picture,
                   "call SetOuterBevel 2 5", "save " + file});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string saved = ReadFile(file);
    // rfind(x, 0) == 0 is a starts-with test: the file must open with the Begin line and then
    // _Version.
    EXPECT_EQ(saved.rfind("Begin " + kProgId + " Shape1\n    _Version = 327680\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\n    Shape = 7\n"), std::string::npos);
    // The picture is written into the saved text itself as a 16 x 15 bitmap, which is how a new
    // process can show it with no other file.
    EXPECT_NE(saved.find("\n    Picture = BeginPicture bitmap 16x15\n"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 4), "End\n");

    // A second process loads the file into a control named Shape2 and reads back each property set
    // above, picture included.
    r = Container({"load " + file + " Shape2", "get Shape", "get Caption", "get TextX",
                   "get BOuterStyle", "get BOuterWidth", "get Picture", "get MaxFrames"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "created Shape2 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "loaded Shape2 from " +
                  file +
                  "\n"
                  "Shape = 7\nCaption = \"Star\"\nTextX = -100\nBOuterStyle = 2\nBOuterWidth = 5\n"
                  "Picture = (picture bitmap 16x15)\nMaxFrames = 6\n");

    // Only the changed properties, and a control that keeps nothing.
    r = Container({"create " + kProgId + " Shape3", "set Persistence False", "set Shape 4",
                   "save " + file + " changed", "load " + file, "get Shape", "get Persistence"});
    ASSERT_EQ(r.status, 0) << r.out;
    // With Persistence False the Shape of 4 is not written, while Persistence, changed from its
    // default, is. The loaded control therefore shows Shape 0, and the file holds no "Shape ="
    // line.
    EXPECT_NE(r.out.find("Shape = 0\nPersistence = False\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(file).find("Shape ="), std::string::npos);
}

TEST_F(TestContainer, RunsAScriptAndReportsEventsAndFailures) {
    // A "#" line is skipped and a line ending in "\r\n" is read like one ending in "\n", as the
    // expected output shows.
    std::string script = dir / "script.txt";
    WriteFile(script,
              "# a script\n"
              "register " +
                  kLibrary +
                  "\r\n"
                  "create " +
                  kProgId +
                  " A\n"
                  "create " +
                  kProgId +
                  " B\n"
                  "use A\n"
                  "mode run\n"
                  "set Caption \"changed\"\n"
                  "use B\n"
                  "set Caption \"design\"\n"
                  "call GetPixelColor 0 0\n"
                  "call FrameReverse\n"
                  "set NoSuchThing 1\n"
                  "frobnicate\n"
                  "echo done\n");
    // The script runs first, then the commands after it. "close A" removes A, so "use A" fails
    // with "no control A" as the last line.
    Result r = Container({"--script", script, "close A", "use A"});
    // Unknown members and commands fail without stopping the script: "done" is still printed, and
    // the status is 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "registered " + kLibrary +
                         "\n"
                         "created A {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
                         "created B {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
                         "event A.Change\n"
                         "GetPixelColor returned -1\n"
                         "error 380: Only values between 0 and 6 are allowed.\n"
                         "failed: no member NoSuchThing\n"
                         "failed: unknown command frobnicate\n"
                         "done\n"
                         "failed: no control A\n");
}

TEST_F(TestContainer, RegistersWithoutTheCategoriesManager) {
    // Without the system classes, the class and type library keys are still written but no
    // category definition and no category marks.
    Result r = Container({"--no-system-classes", "register " + kLibrary});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(KeyExists(kControlKey));
    EXPECT_TRUE(KeyExists(kTypeLibKey));
    EXPECT_FALSE(KeyExists(kScripting));
    EXPECT_FALSE(KeyExists(kMarks));
}

TEST_F(TestContainer, WorksTheControlsPropertyPagesFromAScript) {
    // Dialogs are no longer logged; the container answers them, as "frame answer open" does below.
    testing_support::ScopedEnv shown("KESTO_DIALOGS", std::nullopt);  // the container answers them
    std::string hotspots = dir / "spots.hsp";
    WriteFile(hotspots, "no hotspots here");
    // "frame fields" prints each field of the current page as id, kind and value. Field 208, set
    // to list entry 3, and check 210, set to 1, come back as CancelMode 3 and Overlay True after
    // apply. On Border, "300" is outside 0..255, so that apply fails with 0x80004005 (E_FAIL), yet
    // the other field, 204, still reaches BInnerStyle 2 while BorderWidth stays 1. "frame edit
    // HFileName" turns to the Hotspot page. The queued answer picks the file for button 217, and
    // its text is refused as a hotspot file. "frame ok" closes the frame, so the next apply fails.
    Result r = Container({"--gui",
                          "register " + kLibrary,
                          "create " + kProgId + " Shape1",
                          "frame open",
                          "frame fields",
                          "frame set 208 3",
                          "frame set 210 1",
                          "frame apply",
                          "get CancelMode",
                          "get Overlay",
                          "frame page Border",
                          "frame set 201 \"300\"",
                          "frame set 204 2",
                          "frame apply",
                          "get BorderWidth",
                          "get BInnerStyle",
                          "frame set 201 \"20\"",
                          "frame apply",
                          "get BorderWidth",
                          "frame page Misc.",
                          "frame set 230 44",
                          "frame edit HFileName",
                          "frame answer open " + hotspots,
                          "frame set 217 click",
                          "frame fields",
                          "frame ok",
                          "get MousePointer",
                          "frame apply",
                          "unregister " + kLibrary});
    // The refused apply and the apply on a closed frame make the run end with status 1.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "registered " + kLibrary +
                         "\n"
                         "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
                         "frame Shape1: General, Color, Font, Picture, Border, Hotspot, Effects, "
                         "Font Style, Misc., Shape, Draw Style\n"
                         "204 text \"Shape1\"\n"
                         "208 list 0 \"0 - None\" of 10\n"
                         "205 list 0 \"0 - Transparent\" of 6\n"
                         "206 list 0 \"0 - Screen\" of 3\n"
                         "207 list 1 \"1 - Opaque\" of 2\n"
                         "210 check 0\n211 check 0\n213 check 0\n215 check 0\n212 check 0\n"
                         "214 check 0\n"
                         "applied\n"
                         "CancelMode = 3\n"
                         "Overlay = True\n"
                         "page 5 Border\n"
                         "message shapectl: Only values between 0 and 255 are allowed.\n"
                         "failed: apply: 0x80004005\n"
                         "BorderWidth = 1\n"
                         "BInnerStyle = 2\n"
                         "applied\n"
                         "BorderWidth = 20\n"
                         "page 9 Misc.\n"
                         "page 6 Hotspot\n"
                         "open Select Hotspot File: " +
                         hotspots +
                         "\n"
                         "216 text \"" +
                         hotspots +
                         "\"\n"
                         "217 button \"...\"\n"
                         "message QuixShape Hotspot File Load Error: Could not process the hotspot "
                         "file\n"
                         "closed\n"
                         "MousePointer = 99\n"
                         "failed: no property frame\n"
                         "unregistered " +
                         kLibrary + "\n");
}

TEST_F(TestContainer, NeedsTheWindowSystemForThePropertyFrame) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // Without --gui the frame cannot open, and a later frame command fails because no frame
    // exists. A control created without a name is called Control1.
    Result r = Container({"create " + kProgId, "frame open", "frame fields"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "created Control1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "failed: the property frame needs --gui\n"
              "failed: no property frame\n");
}

TEST_F(TestContainer, DrivesTheHotspotsDrawingAndPrintingFromAScript) {
    // A hotspot file of two rectangles, and the bytes of one as an array.
    short count = 0;
    // The block starts empty. Each call adds one rectangle and raises count through the pointers.
    // The block is freed here once it has been saved.
    HGLOBAL block = nullptr;
    IQuixAddHotspot(0, 0, 10, 10, 1, "one", &count, &block);
    IQuixAddHotspot(5, 5, 20, 20, 2, "two", &count, &block);
    std::string two = dir / "two.hsp";
    // The file written holds the two rectangles; "set HFileName" loads it in the container, giving
    // HTotal 2.
    ASSERT_EQ(SaveHotspotFile(two.c_str(), count, block), QUIX_OK);
    std::string bytes = ReadFile(two);
    GlobalFree(block);
    std::string hex;
    // The first 51 bytes become 102 upper-case hex digits, high digit first, so byte 0x3A becomes
    // "3A".
    for (unsigned char c : bytes.substr(0, 8 + 6 + 3 + 2 + 32)) {  // the header, the first hotspot
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    // Byte k takes digits 2k and 2k+1, so digit 13 is the low digit of the seventh byte; only that
    // byte's low four bits change.
    hex[13] = '1';  // a count of one
    std::string pdf = dir / "shape.pdf";
    std::string png = dir / "shape.png";
    // AddHotspot raises HTotal from 2 to 3. The one-hotspot bytes replace the set, giving HTotal 1
    // and QuixError 0. The single byte 00 is refused with -101 and HTotal stays 1. DrawLine before
    // Compose gives -300, and DrawCircle after it gives 0. Point (50,15) is the top of the circle
    // centred at (50,35) with radius 20, so GetPixelColor returns its colour &HFF, which is 255.
    Result r = Container({"--gui",
                          "register " + kLibrary,
                          "form 160 100",
                          "create " + kProgId + " Shape1",
                          "place 20 10 100 70",
                          "wait",
                          "mode run",
                          "set HFileName \"" + two + "\"",
                          "get HTotal",
                          "call AddHotspot 30 30 40 40 3 \"three\"",
                          "get HTotal",
                          "call HResource bytes:" + hex,
                          "get QuixError",
                          "get HTotal",
                          "call HResource bytes:00",
                          "get QuixError",
                          "get HTotal",
                          "call DrawLine 0 0 5 5",
                          "get QuixError",
                          "call Compose",
                          "call DrawCircle 50 35 20 &HFF",
                          "get QuixError",
                          "call GetPixelColor 50 15",
                          "call SaveControl \"" + png + "\"",
                          "get QuixError",
                          "print " + pdf,
                          "get QuixError"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string out;
    std::istringstream lines(r.out);
    // Lines starting "painted " are dropped before comparing, so how often the control repaints
    // cannot change the result.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("painted ", 0) != 0) out += line + "\n";
    }
    EXPECT_EQ(out, "registered " + kLibrary +
                       "\n"
                       "form 160x100\n"
                       "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
                       "HTotal = 2\n"
                       "HTotal = 3\n"
                       "QuixError = 0\n"
                       "HTotal = 1\n"
                       "QuixError = -101\n"
                       "HTotal = 1\n"
                       "QuixError = -300\n"
                       "QuixError = 0\n"
                       "GetPixelColor returned 255\n"
                       "QuixError = 0\n"
                       "printed " +
                       pdf +
                       "\n"
                       "QuixError = 0\n");
    // The saved picture has the control's placed size, 100 x 70.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(100, 70));
    // The control's 100 x 70 pixels at 96 an inch are 156 x 109 dots at the printer's 150.
    auto facts = testing_support::PdfFactsOf(ReadFile(pdf));
    EXPECT_EQ(facts.pages.size(), 1u);
    // Scaling to the printer's 150 dots an inch: 100 × 150 / 96 = 156.25 and 70 × 150 / 96 =
    // 109.375, kept as 156 and 109.
    EXPECT_EQ(facts.images, (std::vector<std::pair<int, int>>{{156, 109}}));
}

TEST_F(TestContainer, ShowsAControlOnItsFormAndWritesWhatTheFormShows) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    std::string picture = dir / "form.png";
    // The six sets made at design time each give one "notice" line. The BorderColor set made at
    // run time gives none.
    Result r = Container({"--gui", "form 160 100 &H00808000&", "create " + kProgId + " Shape1",
                          "notices on", "set Shape 3", "set BackStyle 0", "set FillStyle 6",
                          "set FillColor &H00FF0000&", "set BorderWidth 3", "set Caption \"\"",
                          "place 20 10 120 80", "wait", "mode run", "set BorderColor &H000000FF&",
                          "wait", "picture " + picture});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // At design time each set is reported to the container and redraws; at run time neither is
    // reported, and the change repaints the control once.
    std::string out = r.out;
    // Output is cut at the "wrote" line, whose text carries the temporary path, so only the lines
    // before it are compared exactly.
    out = out.substr(0, out.find("wrote "));
    EXPECT_EQ(out,
              "form 160x100\n"
              "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "notice Shape1 36\n"
              "notice Shape1 12\n"
              "notice Shape1 35\n"
              "notice Shape1 11\n"
              "notice Shape1 29\n"
              "notice Shape1 -518\n"
              "painted Shape1 1\n"
              "painted Shape1 1\n");
    QImage shown(QString::fromStdString(picture));
    ASSERT_FALSE(shown.isNull());
    // The whole form picture is compared with a stored reference image named
    // "hosts/see-through-circle".
    EXPECT_TRUE(testing_support::MatchesReference(shown, "hosts/see-through-circle"));
}

TEST_F(TestContainer, EndsNormallyAfterEffectsThatTheUserMayCancel) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // The place-and-wait pairs give the control a window to paint in before the effect starts.
    const std::vector<std::string> run = {"mode run", "place 10 10 200 120", "wait"};
    const std::vector<std::string> design = {"mode design", "place 10 10 200 120", "wait"};
    const std::vector<std::string> wipe = {"set MEffect 5", "call Refresh", "wait"};
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> commands;
    } cases[] = {
        {"a wipe that Esc cancels", {run, {"set CancelMode 1"}, wipe}},
        {"a wipe that Enter cancels", {run, {"set CancelMode 2"}, wipe}},
        {"a text transition",
         {run, {"set CancelMode 1", "set TEnabled True", "set TEffect 3", "call Refresh", "wait"}}},
        {"a preview at design time", {design, {"set CancelMode 1", "set Preview True"}, wipe}},
        {"a wipe on the worker", {run, {"set MultiEffect True", "set CancelMode 1"}, wipe}},
        {"the library freed after the control",
         {run, {"set CancelMode 1"}, wipe, {"close S", "wait", "free", "wait"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--gui", "form 300 200 &H808000&",
                                         "create " + kProgId + " S"};
        // Each case's command groups run in order after the form and the control are made, all in
        // one container.
        for (const auto& part : c.commands) args.insert(args.end(), part.begin(), part.end());
        // The final echo shows the container got past every effect and on to its last command,
        // without a stall on a cancellable effect.
        args.push_back("echo end");
        Result r = Container(args);
        EXPECT_EQ(r.status, 0) << c.name << ":\n" << r.out << r.err;
        // A container that hangs or dies never prints "end", so this check fails along with the
        // status.
        EXPECT_TRUE(r.out.ends_with("end\n")) << c.name << ":\n" << r.out;
    }
}

TEST_F(TestContainer, PutsABackdropHostOnItsFormThatShowsTheControlsPlacedOnIt) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    std::string picture = dir / "backdrop.png";
    // The backdrop colours are written &HBBGGRR, so &HFF0000 is blue. BackColor &H0000FFFF& has
    // red and green at FF, which is yellow.
    Result r = Container({"--gui", "form 160 100", "backdrop 0 0 160 100 &HFF0000 &HFF0000",
                          "create " + kProgId + " Shape1", "mode run", "set BackStyle 1",
                          "set BackColor &H0000FFFF&", "set Caption \"\"", "place 10 10 40 30",
                          "wait", "place 100 50 40 30", "wait", "picture " + picture});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Both lines are required in the output; their numbers are taken as printed.
    EXPECT_NE(r.out.find("backdrop 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("backdrop 1 1 clients\n"), std::string::npos) << r.out;
    QImage shown(QString::fromStdString(picture));
    ASSERT_FALSE(shown.isNull());
    // The control moved on the host: yellow at its new place, the host's blue where it was.
    EXPECT_EQ(shown.pixel(120, 65) & 0xFFFFFF, 0xFFFF00u);
    // (30,25) lies in the old place, 10..50 × 10..40, and must show the host's blue again once the
    // control has moved away.
    EXPECT_EQ(shown.pixel(30, 25) & 0xFFFFFF, 0x0000FFu);
    // A picture backdrop shows the picture at its top left corner; one that cannot be read is
    // refused.
    std::string red = dir / "red.png";
    // A 20 x 10 red picture: (5,5) falls inside it, and (30,30) falls outside it on the 60 x 40
    // form.
    QImage square(20, 10, QImage::Format_RGB32);
    square.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(square.save(QString::fromStdString(red)));
    std::string withPicture = dir / "picture.png";
    r = Container(
        {"--gui", "form 60 40", "backdrop 0 0 60 40 picture:" + red, "picture " + withPicture});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    QImage shownPicture(QString::fromStdString(withPicture));
    ASSERT_FALSE(shownPicture.isNull());
    EXPECT_EQ(shownPicture.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shownPicture.pixel(30, 30) & 0xFFFFFF, 0xFF0000u);
    // A missing picture file is refused with "failed: cannot read".
    EXPECT_NE(Container({"--gui", "form 10 10", "backdrop 0 0 10 10 picture:/nonexistent.png"})
                  .out.find("failed: cannot read"),
              std::string::npos);
    const std::string pipe = dir / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A FIFO with no writer would block a reader at open. Refusing it means the container answers
    // at once rather than running into the 60 s wait.
    EXPECT_NE(Container({"--gui", "form 10 10", "backdrop 0 0 10 10 picture:" + pipe})
                  .out.find("failed: cannot read"),
              std::string::npos)
        << "a pipe is refused, not waited on";
}

// Every file a script names may be a pipe: one read (a picture by value or by reference, a
// hotspot file, a saved control, a file shown, the printer's file) is refused at once with the
// reason, and one written (a saved control, a picture of the form) takes the pipe's place, as
// every replacement of a whole file does, without opening it. (The script itself is read from a
// pipe as it comes: AnswersEachLineOfAPipedScriptBeforeTheNextIsWritten.)
TEST_F(TestContainer, APipeInTheFilesPlaceIsRefusedOrReplacedWithoutWaitingAtIt) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // A FIFO that records whether anyone opened it. None of the cases below may, since with no
    // writer an open to read would block.
    testing_support::WatchedPipe pipe(dir / "pipe", testing_support::kPipePatience);
    const std::string create = "create " + kProgId + " Shape1";
    // The load and show cases expect this errno message, Invalid argument, naming the pipe.
    const std::string refused = "failed: cannot read " + pipe.path() + ": Invalid argument\n";
    // Each case is run in its own container. status defaults to 1; the hotspot case expects 0,
    // because a hotspot file the control cannot read sets QuixError to -100 without failing the
    // command.
    struct Case {
        std::vector<std::string> args;
        std::string said;
        int status = 1;
    } cases[] = {
        {{create, "set Picture picture:" + pipe.path()},
         "failed: cannot read the picture " + pipe.path() +
             ": it is a pipe or a device, not a picture file\n"},
        {{create, "setref Picture picture:" + pipe.path()},
         "failed: cannot read the picture " + pipe.path() +
             ": it is a pipe or a device, not a picture file\n"},
        {{create, "mode run", "set HFileName \"" + pipe.path() + "\"", "get QuixError"},
         "QuixError = -100\n",
         0},
        {{"load " + pipe.path()}, refused},
        {{"show " + pipe.path()}, refused},
        {{"--gui", create, "print " + pipe.path()}, "failed: the printer could not print\n"},
    };
    for (const Case& c : cases) {
        Result r = Container(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out << r.err;
    }
    // Checked after all six runs, so any one of them opening the pipe fails the test.
    EXPECT_FALSE(pipe.Opened()) << "a pipe was waited on";

    // Both write targets are FIFOs before the run.
    const std::string saved = dir / "saved.txt", picture = dir / "form.png";
    ASSERT_EQ(::mkfifo(saved.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    // Writing into a FIFO with no reader would block, so success here together with the checks
    // below shows both files were replaced, not opened.
    Result r = Container({"--gui", create, "save " + saved, "form 10 10", "picture " + picture});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // After the run both paths are regular files, and below, the saved text and the picture can be
    // read.
    for (const std::string& file : {saved, picture}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
    }
    EXPECT_EQ(ReadFile(saved).rfind("Begin " + kProgId + " Shape1\n", 0), 0u);
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull());
}

// A picture file larger than any picture (a sparse one of 1 GiB here) is refused before it is
// read, by value, by reference and as a backdrop, and the container says why.
TEST_F(TestContainer, APictureFileLargerThanAnyPictureIsRefusedUnread) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    const std::string huge = dir / "huge.png";
    // The first bytes of a PNG signature; truncate then extends the file to 2^30 = 1073741824
    // bytes without writing data.
    WriteFile(huge, "\x89PNG");
    ASSERT_EQ(::truncate(huge.c_str(), 1LL << 30), 0);
    const std::string why =
        huge + ": the file holds 1073741824 bytes, more than a picture file may";
    const std::string create = "create " + kProgId + " Shape1";
    Result r =
        Container({"--gui", create, "set Picture picture:" + huge, "setref Picture picture:" + huge,
                   "form 10 10", "backdrop 0 0 10 10 picture:" + huge});
    EXPECT_EQ(r.status, 1);
    std::istringstream lines(r.out);
    std::vector<std::string> failed;
    for (std::string line; std::getline(lines, line);) {
        // Each failure line is cut at " (" so that only the reason, with the byte count, is
        // compared.
        if (line.rfind("failed: ", 0) == 0) failed.push_back(line.substr(0, line.find(" (")));
    }
    // The expected failures come from set, setref and backdrop, in that order; the first two say
    // "the picture".
    EXPECT_EQ(failed, (std::vector<std::string>{"failed: cannot read the picture " + why,
                                                "failed: cannot read the picture " + why,
                                                "failed: cannot read " + why}))
        << r.out;
}

TEST_F(TestContainer, LoadsSavedControlsWithoutInitNew) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    std::string saved = dir / "shape.txt";
    ASSERT_EQ(Container({"create " + kProgId + " Shape1", "set Shape 7", "save " + saved}).status,
              0);
    // A new process loads the saved file; Shape 7 and Caption "Shape1" both come back from it.
    Result r = Container({"load " + saved, "get Shape", "get Caption"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Shape = 7"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Caption = \"Shape1\""), std::string::npos) << r.out;
}

TEST_F(TestContainer, ReadsNumbersAsTheFormRunTimeDoesAndNamesTheValueARefusalIsAbout) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // &HFF00& gives 65280, &HFFFF& gives 65535, and &H00FF gives 255. "12&" takes the long suffix.
    // &HFFFF without the suffix is read as the 16-bit -1 and refused as a colour. &H1FFFFFFFF&
    // needs 33 bits. A doubled suffix is no number, and 99999999999 exceeds 4294967295.
    Result r = Container({"create " + kProgId + " Shape1", "set BackColor &HFF00&", "get BackColor",
                          "set BackColor &HFFFF&", "get BackColor", "set BackColor &H00FF",
                          "get BackColor", "set MousePointer 12&", "get MousePointer",
                          "set BackColor &HFFFF", "set Shape 18", "set BackColor &H1FFFFFFFF&",
                          "set Shape 3&&", "set Shape 99999999999&"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "BackColor = 65280\n"
              "BackColor = 65535\n"
              "BackColor = 255\n"
              "MousePointer = 12\n"
              "error 380: Invalid property value. (BackColor = &HFFFF, read as -1)\n"
              "error 380: Invalid property value. (Shape = 18)\n"
              "failed: bad number &H1FFFFFFFF&: more than 32 bits\n"
              "failed: bad number 3&&\n"
              "failed: bad number 99999999999&: more than 32 bits\n");
}

TEST_F(TestContainer, ReadsAndPrintsTextsWithTheEscapesOfTheSavedFile) {
    // A control character is printed as \xHH, as the saved file writes it, and \xHH is read; a
    // broken escape or a bare quote inside is no text.
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    std::string file = dir / "shape.txt";
    // The container receives "a\tb\x01\x41\\\"" and reads it as a, tab, b, byte 1, A, backslash
    // and quote. It prints that back with \x41 as the plain A, because only control characters are
    // escaped. \x with one digit, \x with a non-hex digit, and a bare inner quote are each
    // refused.
    Result r = Container({"create " + kProgId + " Shape1",
                          "set Caption \"a\\tb\\x01\\x41\\\\\\\"\"", "get Caption", "save " + file,
                          "set Caption \"\\x4\"", "set Caption \"\\xG1\"", "set Caption \"a\"b\""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "Caption = \"a\\tb\\x01A\\\\\\\"\"\n"
              "saved Shape1 to " +
                  file +
                  "\n"
                  "failed: bad text \"\\x4\"\n"
                  "failed: bad text \"\\xG1\"\n"
                  "failed: bad text \"a\"b\"\n");
    // The saved file writes the caption with the same escapes the container prints.
    EXPECT_NE(ReadFile(file).find("\n    Caption = \"a\\tb\\x01A\\\\\\\"\"\n"), std::string::npos)
        << ReadFile(file);
}

TEST_F(TestContainer, DrawsAControlThroughItsViewObjectAndPrintsItsColourSet) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // A picture of four indexed colours, 8 x 8.
    std::string paletted = dir / "four.bmp";
    // Four indexed colours, every pixel set to index 2, the blue.
    QImage four(8, 8, QImage::Format_Indexed8);
    four.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(128, 128, 128)});
    four.fill(2);
    ASSERT_TRUE(four.save(QString::fromStdString(paletted), "BMP"));
    const std::string form = dir / "form.png", drawn = dir / "drawn.png", small = dir / "small.png",
                      large = dir / "large.png", notified = dir / "notified.png";
    // colourset before the picture prints none. With the paletted picture it lists its four
    // colours as &HBBGGRR, red first as &H0000FF&. After "set Frame 1" it prints none again.
    // "view" at the control's own 120 x 80 draws directly; other sizes go through a metafile.
    Result r = Container({"--gui",
                          "form 160 100 &H808000&",
                          "create " + kProgId + " Shape1",
                          "mode run",
                          "set BackStyle 1",
                          "set BackColor &HFFFF&",
                          "set Shape 3",
                          "set BorderWidth 0",
                          "set Caption \"\"",
                          "colourset",
                          "set Picture picture:" + paletted,
                          "colourset",
                          "set Frame 1",
                          "colourset",
                          "set Frame 0",
                          "set PictureVisible False",
                          "place 20 10 120 80",
                          "wait",
                          "picture " + form + " Shape1",
                          "view " + drawn,
                          "view " + small + " 60 40",
                          "view " + large + " 240 160",
                          "set PaintNotify True",
                          "view " + notified + " 60 40"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("colourset Shape1: none\n"
                         "colourset Shape1: 4 colours &H0000FF& &H00FF00& &HFF0000& &H808080&\n"
                         "colourset Shape1: none\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("drew Shape1 into " + drawn +
                         " (120x80)\n"
                         "drew Shape1 into " +
                         small +
                         " (60x40, through a metafile)\n"
                         "drew Shape1 into " +
                         large + " (240x160, through a metafile)\n"),
              std::string::npos)
        << r.out;
    // Drawn into a context of its size, the control looks as it does on the form.
    const QImage onForm =
        QImage(QString::fromStdString(form)).convertToFormat(QImage::Format_RGB32);
    const QImage viewed =
        QImage(QString::fromStdString(drawn)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onForm.size(), QSize(120, 80));
    // Drawn at its own size, the view must match, pixel for pixel, the picture of the control
    // taken from the form.
    EXPECT_EQ(viewed, onForm);
    // Through a metafile it is stretched to the size asked for: the yellow circle on the form's
    // teal, half and twice as large.
    for (const auto& [file, scale] : {std::pair{small, 0.5}, std::pair{large, 2.0}}) {
        const QImage image = QImage(QString::fromStdString(file));
        ASSERT_EQ(image.size(), QSize(int(120 * scale), int(80 * scale))) << file;
        EXPECT_EQ(image.pixel(int(60 * scale), int(40 * scale)) & 0xFFFFFF, 0xFFFF00u) << file;
        EXPECT_EQ(image.pixel(int(2 * scale), int(2 * scale)) & 0xFFFFFF, 0x008080u) << file;
    }
    // A paint that only fires PaintNotify draws nothing into the metafile, and the played metafile
    // leaves the picture the form's teal.
    QImage teal(60, 40, QImage::Format_RGB32);
    // Teal is &H808000& from the form read as &HBBGGRR: red 0, green 0x80, blue 0x80.
    teal.fill(qRgb(0, 0x80, 0x80));
    EXPECT_EQ(QImage(QString::fromStdString(notified)).convertToFormat(QImage::Format_RGB32), teal);
}

TEST_F(TestContainer, ListsAndDoesTheControlsVerbs) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    testing_support::ScopedEnv shown("KESTO_DIALOGS", std::nullopt);
    // "verbs" lists verbs 0 and 1. Verb 1 opens the frame. Verb -6 fails with 0x80004001,
    // E_NOTIMPL, which makes the status 1. Placing the control prints a view change, since
    // "notices view" is on. Verb 0 gives the control focus. Unknown verb 5 runs the primary verb.
    // Verb -7 opens the frame again.
    Result r =
        Container({"--gui", "create " + kProgId + " Shape1", "verbs", "verb 1", "frame page Misc.",
                   "frame close", "verb -6", "form 100 60", "notices view", "place 10 10 50 30",
                   "verb 0", "verb 5", "verb -3", "verb -7", "frame close"});
    EXPECT_EQ(r.status, 1) << "verb -6 is none";
    EXPECT_EQ(r.out,
              "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
              "verb 0 &Edit\n"
              "verb 1 &Properties...\n"
              "frame Shape1: General, Color, Font, Picture, Border, Hotspot, Effects, Font Style, "
              "Misc., Shape, Draw Style\n"
              "did verb 1\n"
              "page 9 Misc.\n"
              "failed: verb -6: 0x80004001\n"
              "form 100x60\n"
              "view Shape1 changed\n"
              "event Shape1.GotFocus\n"
              "did verb 0\n"
              "did verb 5 (unknown to Shape1: its primary verb)\n"
              "did verb -3\n"
              "frame Shape1: General, Color, Font, Picture, Border, Hotspot, Effects, Font Style, "
              "Misc., Shape, Draw Style\n"
              "did verb -7\n");
}

// The synopsis of a row as the usage text shows it: "<prefix><name> <words>".
template <class Row>
std::string Synopsis(const Row& row, const std::string& prefix) {
    return prefix + row.name + (*row.words ? std::string(" ") + row.words : "");
}

TEST_F(TestContainer, HelpListsEveryCommandOfItsTablesAndAnUnknownCommandStillFails) {
    Result help = Container({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: testcontainer ", 0), 0u) << help.out;
    // Each command's line starts with its synopsis, followed by its help or, when the synopsis
    // is long, by the help on the next line.
    auto lists = [&](const std::string& synopsis, const std::string& what) {
        // Each synopsis must start a line after two spaces of indent.
        const std::string line = "\n  " + synopsis;
        const std::size_t at = help.out.find(line);
        ASSERT_NE(at, std::string::npos) << synopsis << " is missing from:\n" << help.out;
        const char next = help.out[at + line.size()];
        // The next character must end the synopsis, so "set" is not found inside the line for
        // "setref".
        EXPECT_TRUE(next == ' ' || next == '\n') << synopsis;
        // Only the first word of the help text is looked for, anywhere after the synopsis, because
        // long synopses move the help onto the following line.
        const std::string firstWord = what.substr(0, what.find(' '));
        EXPECT_NE(help.out.find(firstWord, at + line.size()), std::string::npos) << synopsis;
    };
    for (const auto& command : testcontainer::Container::Commands()) {
        lists(Synopsis(command, ""), command.help);
    }
    for (const auto& command : testcontainer::FrameCommands::Commands()) {
        lists(Synopsis(command, "frame "), command.help);
    }

    // With no frame open, "frame frobnicate" fails as "no property frame" before its command name
    // is checked. The final echo shows the run goes on.
    Result r = Container({"frobnicate", "frame frobnicate", "echo still here"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "failed: unknown command frobnicate\n"
              "failed: no property frame\n"
              "still here\n");
}

TEST_F(TestContainer, RefusesACommandWithoutTheWordsItTakesByItsUsage) {
    // Every command that needs words, given none, with what it needs there: a control, the form
    // and the property frame.
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // A control, a form and an open frame are set up first, so each bare command fails for its
    // missing words and not for a missing prerequisite.
    std::vector<std::string> script = {"--gui", "create " + kProgId + " Shape1", "form 100 60",
                                       "frame open"};
    std::string expected;
    for (const auto& command : testcontainer::Container::Commands()) {
        // least is the fewest words a command takes; commands that take none are skipped, since
        // bare they would succeed.
        if (command.least == 0) continue;
        script.push_back(command.name);
        expected += "failed: " + command.Usage() + "\n";
    }
    for (const auto& command : testcontainer::FrameCommands::Commands()) {
        if (command.least == 0) continue;
        script.push_back(std::string("frame ") + command.name);
        expected += "failed: " + command.Usage("frame ") + "\n";
    }
    Result r = Container(script);
    EXPECT_EQ(r.status, 1);
    const std::string opened = "form 100x60\nframe Shape1: ";
    ASSERT_NE(r.out.find(opened), std::string::npos) << r.out;
    // Everything after the line that lists the frame's pages must be exactly the usage failures,
    // in table order.
    EXPECT_EQ(r.out.substr(r.out.find('\n', r.out.find(opened) + opened.size()) + 1), expected);
    // Two usage texts are pinned, so a table that produces wrong usages cannot pass by also
    // producing the expected text.
    EXPECT_NE(expected.find("failed: usage: save <file> [all|changed]\n"), std::string::npos);
    EXPECT_NE(expected.find("failed: usage: frame edit <member>\n"), std::string::npos);
}

// A script is a stream: fed through a pipe line by line, from standard input or from a named
// pipe, the container answers each line while the next is still unwritten, and ends when the
// writer closes the pipe. A device in the script's place is refused.
TEST_F(TestContainer, AnswersEachLineOfAPipedScriptBeforeTheNextIsWritten) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // An empty answer means the line prints nothing; set prints nothing, so the next line is sent
    // without waiting.
    const std::pair<std::string, std::string> steps[] = {
        {"echo ready", "ready\n"},
        {"form 60 40 &H808000&", "form 60x40\n"},
        {"create " + kProgId + " Shape1",
         "created Shape1 {43D45806-ED84-11D0-901E-0020AF7543C2}\n"},
        {"set Caption \"live\"", ""},
        {"get Caption", "Caption = \"live\"\n"},
        {"frobnicate", "failed: unknown command frobnicate\n"},
    };
    const std::string fifo = dir / "live.in";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The same steps run once through standard input and once through the named pipe, each with a
    // new container.
    for (const std::string& via : {std::string(), fifo}) {
        SCOPED_TRACE(via.empty() ? "standard input" : "a named pipe");
        LiveContainer live(via);
        for (const auto& [line, answer] : steps) {
            live.Send(line);
            if (!answer.empty()) {
                ASSERT_TRUE(live.Answers(answer)) << line << ": " << live.Output();
            }
        }
        // "frobnicate" failed, so closing the script must end the container with status 1.
        EXPECT_EQ(live.EndScript(), 1) << "a command failed";
    }
    // A device in the script's place is refused with status 2 and the errno text, rather than read
    // forever.
    Result device = Container({"--script", "/dev/zero"});
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.err, "testcontainer: cannot read /dev/zero: Invalid argument\n");
}

// "sleep" waits for the form's events until its time is up instead of asking for them again and
// again: two seconds of it take a small part of two seconds of processor time.
TEST_F(TestContainer, SleepsWithoutKeepingAProcessorBusy) {
    LiveContainer live;
    live.Send("form 40 30");
    ASSERT_TRUE(live.Answers("form 40x30\n")) << live.Output();
    const long before = live.CpuTicks();
    // Both lines are sent at once; "slept" can only be printed after the 2000 ms sleep has ended.
    live.Send("sleep 2000");
    live.Send("echo slept");
    ASSERT_TRUE(live.Answers("slept\n")) << live.Output();
    const long used = live.CpuTicks() - before;
    // sysconf gives ticks per second, so the bound is half a second of processor time; at 100
    // ticks a second, fewer than 50.
    EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) / 2) << used << " ticks";
    EXPECT_EQ(live.EndScript(), 0);
}

// At design time a control with DesignStyle 1 shows the container's ambient back colour behind its
// shape: the teal of its form, whether the form was shown before the control was made or after.
TEST_F(TestContainer, ADesignTimeControlShowsTheBackColourOfItsForm) {
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    const std::string form = "form 160 100 &H808000&", create = "create " + kProgId + " Shape1";
    // Both orders are tried: the form before the control, and the control before the form.
    for (const auto& [first, second] : {std::pair{form, create}, std::pair{create, form}}) {
        SCOPED_TRACE(first);
        const std::string picture = dir / "design.png";
        Result r = Container({"--gui", first, second, "mode design", "place 20 10 120 80", "wait",
                              "picture " + picture + " Shape1"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const QImage shown =
            QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(120, 80));
        // The centre of the 120 x 80 picture, (60,40), must show the form's teal.
        EXPECT_EQ(shown.pixel(60, 40), qRgb(0, 0x80, 0x80));
        int white = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                white += shown.pixel(x, y) == qRgb(255, 255, 255);
        }
        // No pixel anywhere may be pure white.
        EXPECT_EQ(white, 0);
    }
}

TEST_F(TestContainer, FreesTheLibraryOfAReleasedControlAndGoesOnToANormalEnd) {
    // A control released at rest and one released while its effect runs; the host frees the
    // library at once (what the library still has queued keeps it loaded), lives on, makes and
    // places a new control, frees the library again once all is done (it is unloaded then), and
    // ends normally.
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    // The effect's worker waits, cued, until the paint has settled; resumed, it runs for about a
    // second and a half.
    const std::vector<std::string> effect = {
        "mode run",     "set MultiEffect True", "set MEffect 3",     "set MDelay 30",
        "set MGrain 2", "set Notify True",      "set EffectCue True"};
    // Run once with S released at rest and once with S released while its effect worker runs.
    for (bool midEffect : {false, true}) {
        SCOPED_TRACE(midEffect ? "released mid-effect" : "released at rest");
        std::vector<std::string> script = {"--gui", "form 320 200", "create " + kProgId + " S"};
        if (midEffect) script.insert(script.end(), effect.begin(), effect.end());
        script.push_back("place 20 20 100 100");
        if (midEffect)
            script.insert(script.end(), {"wait", "call ResumeEffect", "get EffectStatus"});
        // After the first "free", a new control T is made and placed, which needs the library
        // again. T is then closed and the library freed a second time, and "echo END" must still
        // be reached.
        script.insert(script.end(), {"close S", "free", "sleep 300", "create " + kProgId + " T",
                                     "place 10 10 50 50", "wait", "close T", "wait", "free",
                                     "sleep 300", "echo END"});
        Result r = Container(script);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The whole output is compared. Only the mid-effect run adds S's paint and EffectStatus 2;
        // every run ends with T's paint and END.
        EXPECT_EQ(r.out, std::string("form 320x200\n"
                                     "created S {43D45806-ED84-11D0-901E-0020AF7543C2}\n") +
                             (midEffect ? "painted S 1\nEffectStatus = 2\n" : "") +
                             "created T {43D45806-ED84-11D0-901E-0020AF7543C2}\n"
                             "painted T 1\n"
                             "END\n");
    }
}

// A script that keeps controls' effect workers busy while the form and the controls around them
// change: effects started by new paints, cued, paused, resumed and aborted, the form resized, the
// controls moved and closed mid-effect, the library freed at the end.
std::string EffectStressScript() {
    // Eighteen rounds, each creating control C0 to C17 and closing it before the next. The library
    // is freed only after the last round.
    constexpr int kRounds = 18;
    // MEffect takes these seven values in turn, r % 7.
    const int effects[] = {1, 3, 5, 8, 12, 20, 33};
    auto colour = [](int r) {
        std::ostringstream hex;
        // The 24-bit colour of round r is 0x102030 × (r + 1) masked to 0xFFFFFF: round 0 gives
        // &H102030&, and round 17 gives 0x1224360, masked to &H224360&.
        hex << "&H" << std::hex << (0x102030 * (r + 1) & 0xFFFFFF) << "&";
        return hex.str();
    };
    std::ostringstream s;
    s << "form 200 150\n";
    for (int r = 0; r < kRounds; ++r) {
        const std::string name = "C" + std::to_string(r);
        // For round 10, x = 5 + 70 % 60 = 15 and y = 5 + 110 % 50 = 15. Widths run 60 to 92 by 8,
        // and heights 40 to 60 by 10.
        const int x = 5 + (r * 7) % 60, y = 5 + (r * 11) % 50;
        s << "create " << kProgId << " " << name << "\n"
          << "mode run\n"
          << "set MultiEffect True\n"
          << "set Notify True\n"
          << "set MEffect " << effects[r % std::size(effects)] << "\n"
          << "set MDelay " << 1 + r % 3 << "\n"
          << "set MGrain " << 1 + r % 4
          << "\n"
          // Cued: the worker of each paint waits to be resumed.
          << "set EffectCue True\n"
          << "place " << x << " " << y << " " << 60 + r % 5 * 8 << " " << 40 + r % 3 * 10 << "\n"
          << "sleep 20\n"
          << "call ResumeEffect\n"
          << "call PauseEffect\n"
          << "call ResumeEffect\n"
          // A new paint while the effect runs, its worker resumed in turn.
          << "set BackColor " << colour(r) << "\n"
          << "sleep 10\n"
          << "call ResumeEffect\n"
          << "resize " << 200 + (r % 2) * 40 << " " << 150 + (r % 3) * 20 << "\n"
          << "call AbortEffect\n"
          << "set EffectCue False\n"
          << "place " << y << " " << x << " 70 50\n"
          << "set Caption \"" << r << "\"\n"
          << "sleep 5\n"
          << "call PauseEffect\n"
          << "call ResumeEffect\n"
          << "close " << name << "\n";
        // Odd rounds wait after the close, even ones go straight on, so some controls are created
        // while earlier ones are still being torn down.
        if (r % 2) s << "wait\n";
    }
    s << "free\n"
      << "echo END\n";
    return s.str();
}

TEST_F(TestContainer, KeepsEffectWorkersBusyThroughAStressScriptAndEndsNormally) {
    // In the thread checker's build the container ends with its status 66 when the checker saw a
    // race; in every build a crash or a stall fails it.
    ASSERT_EQ(Container({"register " + kLibrary}).status, 0);
    const std::string script = dir / "stress.txt";
    WriteFile(script, EffectStressScript());
    // A 240 s limit instead of the usual 60 s, since the script holds eighteen rounds of sleeps
    // and effects.
    Result r = Container({"--gui", "--script", script}, 240000);
    EXPECT_EQ(r.status, 0) << r.err;
    // A race report on standard error fails the test even when the status is 0.
    EXPECT_EQ(r.err.find("ThreadSanitizer"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.ends_with("\nEND\n")) << r.out;
}
