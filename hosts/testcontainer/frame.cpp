/*
 * Runs the "frame" words of a script against one property frame, which this object owns in frame_
 * and drops in Close (called by the destructor, open, OK, Cancel, wait and close). Run finds the
 * second word in the command table, checks that the control or the frame it needs is there and
 * that the word count fits, and calls the handler; handlers print to out_ and report failure
 * through Fail. Answers queued by "answer" are kept in openAnswers_ and handed to dialogs only
 * while Answering runs an action.
 */
#include "hosts/testcontainer/frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPixmap>
#include <QWidget>
#include <charconv>

#include "hosts/testcontainer/container.h"
#include "platform/com/dispatch.h"
#include "platform/ole/dialog.h"
#include "platform/ole/propbag.h"

namespace testcontainer {

namespace {

bool ParseInt(const std::string& text, int* value) {
    // The whole text must be a number: "12" and "-3" parse, while "12a" and an empty text fail.
    auto r = std::from_chars(text.data(), text.data() + text.size(), *value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The words from `from` on, as one text (a page title of several words).
std::string Rest(const std::vector<std::string>& args, std::size_t from) {
    std::string text;
    // Words are joined with single spaces: {"frame", "page", "Font", "Style"} from 2 gives "Font
    // Style".
    for (std::size_t i = from; i < args.size(); ++i) text += (text.empty() ? "" : " ") + args[i];
    return text;
}

}  // namespace

FrameCommands::FrameCommands(std::ostream& out) : out_(out) {}

FrameCommands::~FrameCommands() {
    Close();
}

void FrameCommands::Close() {
    if (frame_) frame_->Close();
    frame_.reset();
}

bool FrameCommands::Fail(const std::string& why) {
    out_ << "failed: " << why << "\n";
    return false;
}

bool FrameCommands::Misused(const Call& call) {
    return Fail(call.command.Usage("frame "));
}

template <class F>
auto FrameCommands::Answering(F&& action) {
    platform::ole::DialogAnswers answers;
    answers.files.swap(openAnswers_);
    answers.onMessage = [this](const std::string& caption, const std::string& text) {
        out_ << "message " << caption << ": " << text << "\n";
    };
    answers.onFileDialog = [this](const std::string& title, const std::string& answer) {
        out_ << "open " << title << ": " << answer << "\n";
    };
    // The result is value-initialised, so the action's return type must be default-constructible.
    decltype(action()) result{};
    answers.Run([&] { result = action(); });
    openAnswers_.swap(answers.files);
    return result;
}

std::span<const FrameCommands::Command> FrameCommands::Commands() {
    // The two numbers bound the count of words after "frame <command>", which Run passes to Takes.
    static const Command kCommands[] = {
        {"open", 0, kAnyWords, kNeedsControl, "[<page>]",
         "opens the property frame of the current control (needs --gui) and prints its pages; "
         "shows page <page> (a number, 1 first, or a title) or the first",
         &FrameCommands::Open},
        {"page", 1, kAnyWords, kNeedsFrame, "<number>|<title>", "shows another page of the frame",
         &FrameCommands::Page},
        {"edit", 1, 1, kNeedsFrame, "<member>",
         "shows the page that edits the property, its field focused", &FrameCommands::Edit},
        {"fields", 0, kAnyWords, kNeedsFrame, "",
         "prints the shown page's fields, one a line: <id> text \"<text>\", <id> list <index> "
         "\"<entry>\" of <count>, <id> check 0|1, <id> button \"<text>\"",
         &FrameCommands::Fields},
        {"set", 2, 2, kNeedsFrame, "<id> <entry>|<0|1>|\"text\"|click",
         "works a field of the shown page as the user does: a list's entry by index, a check "
         "box's state (0 or 1), an edit box's \"text\", a button's click",
         &FrameCommands::Set},
        {"answer", 2, 2, kNeedsNothing, "open <file>|cancel",
         "answers the next open-file dialog of the pages", &FrameCommands::Answer},
        {"apply", 0, kAnyWords, kNeedsFrame, "",
         "applies the pages' changes (the pages report refused values); prints \"applied\"",
         &FrameCommands::Apply},
        {"ok", 0, kAnyWords, kNeedsFrame, "",
         "the frame's OK button: applies the changes and closes the frame; prints \"closed\"",
         &FrameCommands::Ok},
        {"cancel", 0, kAnyWords, kNeedsFrame, "",
         "the frame's Cancel button: closes the frame without applying; prints \"closed\"",
         &FrameCommands::Cancel},
        {"grab", 1, 1, kNeedsFrame, "<file>", "writes a picture of the frame (PNG)",
         &FrameCommands::Grab},
        {"wait", 0, kAnyWords, kNeedsFrame, "",
         "leaves the frame to the user until it is closed; prints \"closed\"",
         &FrameCommands::Wait},
        {"close", 0, kAnyWords, kNeedsFrame, "", "closes the frame without applying",
         &FrameCommands::CloseFrame},
    };
    return kCommands;
}

bool FrameCommands::Run(const std::vector<std::string>& args, IUnknown* control,
                        const std::string& name) {
    // args[0] is "frame" and args[1] the command's name; a bare "frame" looks up an empty name.
    const std::string what = args.size() > 1 ? args[1] : "";
    const Command* command = FindCommand(Commands(), what);
    const bool open = frame_ && frame_->IsOpen();
    // Without an open frame, a word that is no frame command is refused as any command needing
    // the frame is.
    if (!command) return Fail(open ? "unknown frame command " + what : "no property frame");
    if ((command->needs & kNeedsControl) && !control) return Fail("no control");
    if ((command->needs & kNeedsFrame) && !open) return Fail("no property frame");
    const Call call{*command, args, control, name};
    // "frame set 12 1" has four words, two after the command's name.
    if (!command->Takes(args.size() - 2)) return Misused(call);
    return (this->*command->run)(call);
}

bool FrameCommands::Answer(const Call& call) {
    if (call.args[2] != "open") return Misused(call);
    // "cancel" is queued as an empty text; any other word is queued as the file to open.
    openAnswers_.push_back(call.args[3] == "cancel" ? std::string() : call.args[3]);
    return true;
}

bool FrameCommands::Page(const Call& call) {
    return SelectPage(Rest(call.args, 2));
}

bool FrameCommands::Edit(const Call& call) {
    const std::string& member = call.args[2];
    auto disp = platform::com::Query<IDispatch>(call.control, IID_IDispatch);
    // A control without IDispatch and an unknown name both end as "no member".
    DISPID id = disp ? platform::com::DispIdOf(disp.get(), member) : DISPID_UNKNOWN;
    if (id == DISPID_UNKNOWN) return Fail("no member " + member);
    HRESULT hr = frame_->EditProperty(id);
    if (FAILED(hr)) return Fail("no page edits " + member);
    // Pages are printed numbered from 1.
    out_ << "page " << frame_->CurrentPage() + 1 << " " << frame_->PageTitle(frame_->CurrentPage())
         << "\n";
    return true;
}

bool FrameCommands::Apply(const Call&) {
    // Applying may show message boxes, which Answering prints and answers.
    HRESULT hr = Answering([this] { return frame_->Apply(); });
    if (FAILED(hr)) return Fail("apply: " + Hex(hr));
    out_ << "applied\n";
    return true;
}

bool FrameCommands::Ok(const Call&) {
    return Press("OK");
}

bool FrameCommands::Cancel(const Call&) {
    return Press("Cancel");
}

bool FrameCommands::Press(const char* button) {
    // The buttons are found by their object names among the frame's widgets.
    auto* b = qobject_cast<QAbstractButton*>(frame_->Widget()->findChild<QWidget*>(button));
    if (!b) return Fail("no button");
    Answering([b] {
        b->click();
        return 0;
    });
    // When the frame stays visible after the click (a page may refuse a value), it is kept and the
    // command fails.
    if (frame_->Widget()->isVisible()) return Fail("the frame stays open");
    Close();
    out_ << "closed\n";
    return true;
}

bool FrameCommands::Grab(const Call& call) {
    const std::string& file = call.args[2];
    if (!WritePng(frame_->Widget()->grab().toImage(), file)) {
        return Fail("cannot write " + file);
    }
    out_ << "grabbed " << file << "\n";
    return true;
}

bool FrameCommands::CloseFrame(const Call&) {
    Close();
    return true;
}

bool FrameCommands::Open(const Call& call) {
    // Only a full QApplication can show the frame; a core application fails here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return Fail("the property frame needs --gui");
    }
    // Any frame already open is closed before a new one is made.
    Close();
    frame_ = std::make_unique<platform::ole::PropertyFrame>();
    HRESULT hr = frame_->Open(nullptr, call.name + " Properties", {call.control},
                              platform::ole::PropertyFrame::PagesOf(call.control));
    // Problems are printed even when opening fails.
    for (const auto& problem : frame_->Problems()) out_ << "problem: " << problem << "\n";
    if (FAILED(hr)) {
        // After a failed open no frame is left, so later commands report "no property frame".
        frame_.reset();
        return Fail("cannot open the property frame: " + Hex(hr));
    }
    out_ << "frame " << call.name << ":";
    for (int i = 0; i < frame_->PageCount(); ++i) {
        out_ << (i ? ", " : " ") << frame_->PageTitle(i);
    }
    out_ << "\n";
    frame_->Show();
    // The words after "open" pick the first page shown, as "page" does.
    if (call.args.size() > 2) return SelectPage(Rest(call.args, 2));
    return true;
}

bool FrameCommands::SelectPage(const std::string& which) {
    int index = -1;
    // A number counts from 1, so "2" picks index 1 and "0" fails; any other text is matched to the
    // titles, the last of equal titles winning, and a title written as a number is read as a
    // number.
    if (ParseInt(which, &index)) {
        --index;
    } else {
        for (int i = 0; i < frame_->PageCount(); ++i) {
            if (frame_->PageTitle(i) == which) index = i;
        }
    }
    if (index < 0 || index >= frame_->PageCount()) return Fail("no page " + which);
    HRESULT hr = frame_->SelectPage(index);
    if (FAILED(hr)) return Fail("cannot show the page " + which + ": " + Hex(hr));
    out_ << "page " << index + 1 << " " << frame_->PageTitle(index) << "\n";
    return true;
}

bool FrameCommands::Fields(const Call&) {
    HWND page = frame_->PageWindow(frame_->CurrentPage());
    if (!page) return Fail("the page has no window");
    for (int id : platform::ole::DialogItemIds(page)) {
        std::string kind = platform::ole::DialogItemKind(page, id);
        // Static texts and icons cannot be worked by "set", so they are left out.
        if (kind == "static" || kind == "icon") continue;
        out_ << id << " " << kind;
        if (kind == "list") {
            // The index is -1 when the list has nothing selected.
            LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
            LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
            out_ << " " << at << " "
                 << platform::ole::QuoteText(platform::ole::DialogItemText(page, id)) << " of "
                 << count;
        } else if (kind == "check") {
            out_ << " " << SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0);
        } else {
            // Longer texts are cut to 1023 characters.
            char text[1024];
            GetDlgItemTextA(page, id, text, sizeof text);
            out_ << " " << platform::ole::QuoteText(text);
        }
        out_ << "\n";
    }
    return true;
}

bool FrameCommands::Set(const Call& call) {
    const auto& args = call.args;
    int id = 0;
    if (!ParseInt(args[2], &id)) return Misused(call);
    HWND page = frame_->PageWindow(frame_->CurrentPage());
    // An id the page does not hold falls through to "no field".
    std::string kind = platform::ole::DialogItemKind(page, id);
    const std::string& value = args[3];
    bool done = false;
    if (kind == "list") {
        int index = 0;
        if (!ParseInt(value, &index)) return Fail("a list takes an entry's index");
        done = platform::ole::UserSelect(page, id, index);
    } else if (kind == "check") {
        int state = 0;
        if (!ParseInt(value, &state) || (state != 0 && state != 1)) {
            return Fail("a check box takes 0 or 1");
        }
        // A box already in the asked state is not clicked; otherwise one click must bring it
        // there.
        done = SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == state ||
               platform::ole::UserClick(page, id);
    } else if (kind == "text") {
        platform::com::Variant text;
        std::string error;
        // The value must be a quoted text of the command language.
        if (!ParseValue(value, &text, &error) || text.vt() != VT_BSTR) {
            return Fail("an edit box takes \"text\"");
        }
        done = platform::ole::UserType(page, id, platform::com::Utf8(text.get().bstrVal));
    } else if (kind == "button") {
        if (value != "click") return Fail("a button takes click");
        // A button may open a file dialog or a message box, so its click runs under Answering.
        done = Answering([&] { return platform::ole::UserClick(page, id); });
    } else {
        return Fail("no field " + args[2]);
    }
    if (!done) return Fail("cannot set field " + args[2] + " to " + value);
    return true;
}

bool FrameCommands::Wait(const Call&) {
    QWidget* w = frame_->Widget();
    w->show();
    QEventLoop loop;
    auto* dialog = qobject_cast<QDialog*>(w);
    // Only a frame widget that is a QDialog ends the loop by finishing; nothing here quits the
    // loop for another widget.
    if (dialog) QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The frame is dropped once the user has closed it.
    Close();
    out_ << "closed\n";
    return true;
}

}  // namespace testcontainer
