#include "hosts/testcontainer/commands.h"

#include <string>

namespace testcontainer {

namespace {

constexpr std::size_t kWidth = 100;      // the usage text's lines end before this column
constexpr std::size_t kHelpColumn = 36;  // where the help of a command starts

// Writes `text` word by word from column `at` on, a new line at `indent` before a word that would
// pass the width; ends the line.
void WriteWrapped(std::ostream& out, std::string_view text, std::size_t at, std::size_t indent) {
    std::size_t column = at;
    bool first = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(i, end - i);
        i = end + 1;
        if (word.empty()) continue;
        if (!first && column + 1 + word.size() > kWidth) {
            out << "\n" << std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        first = false;
    }
    out << "\n";
}

}  // namespace

void WriteHelpLine(std::ostream& out, std::string_view synopsis, std::string_view help) {
    out << "  " << synopsis;
    std::size_t column = 2 + synopsis.size();
    if (column + 1 > kHelpColumn) {
        out << "\n";
        column = 0;
    }
    out << std::string(kHelpColumn - column, ' ');
    WriteWrapped(out, help, kHelpColumn, kHelpColumn);
}

void WriteParagraph(std::ostream& out, std::string_view text) {
    out << "\n";
    WriteWrapped(out, text, 0, 0);
}

}  // namespace testcontainer
