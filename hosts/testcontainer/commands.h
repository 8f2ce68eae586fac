// The rows of the test container's tables of commands (Container::Commands, FrameCommands::
// Commands) and the writing of the usage text `testcontainer --help` prints from them. A row is
// all there is of a command: its dispatcher finds it by name, checks what it needs and how many
// words follow it, and runs its handler; the usage text shows its words and its help.
#pragma once

#include <climits>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace testcontainer {

// What a command needs before its words are looked at; without it, it fails at once ("no
// control", "no form", "no property frame").
enum Needs : unsigned {
    kNeedsNothing = 0,
    kNeedsControl = 1,  // a current control
    kNeedsForm = 2,     // the form shown
    kNeedsFrame = 4,    // the property frame open
};

// No limit to the words a command takes.
inline constexpr int kAnyWords = INT_MAX;

template <class Host, class Call>
struct CommandRow {
    const char* name;
    // How many words may follow the name. A command that reads none of them takes any number,
    // so that a note written after it on a line is no failure.
    int least, most;
    unsigned needs;     // of Needs
    const char* words;  // as the usage shows them: "<file> [all|changed]"
    const char* help;   // one line of help: what it does and what it prints
    bool (Host::*run)(const Call&);

    bool Takes(std::size_t count) const {
        return count >= static_cast<std::size_t>(least) && count <= static_cast<std::size_t>(most);
    }
    // "usage: <prefix><name> <words>".
    std::string Usage(std::string_view prefix = {}) const {
        std::string text = "usage: " + std::string(prefix) + name;
        return *words ? text + " " + words : text;
    }
};

// The row of that name; null when there is none.
template <class Row>
const Row* FindCommand(std::span<const Row> rows, std::string_view name) {
    for (const Row& row : rows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// A line of the usage text: two blanks and the synopsis, then the help from the help column on
// (on the next line when the synopsis reaches it), wrapped to the usage text's width.
void WriteHelpLine(std::ostream& out, std::string_view synopsis, std::string_view help);
// A blank line, then a paragraph of the usage text wrapped to its width.
void WriteParagraph(std::ostream& out, std::string_view text);

// The help lines of a table, each command's synopsis led by `prefix` ("frame ").
template <class Row>
void WriteCommandHelp(std::ostream& out, std::span<const Row> rows, std::string_view prefix = {}) {
    for (const Row& row : rows) {
        std::string synopsis = std::string(prefix) + row.name;
        if (*row.words) synopsis = synopsis + " " + row.words;
        WriteHelpLine(out, synopsis, row.help);
    }
}

}  // namespace testcontainer
