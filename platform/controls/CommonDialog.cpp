#include "platform/controls/CommonDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <sstream>

#include "platform/files/files.h"
#include "platform/vb/Dialogs.h"
#include "platform/vb/Error.h"
#include "platform/vb/Form.h"
#include "platform/vb/Variant.h"
#include "platform/win/commdlg.h"

namespace controls {

namespace {

// The open dialog. Every name typed in its file name box is taken as typed, in the order typed,
// whether the chosen filter lists it or not: the filter chooses what the dialog lists, not what a
// person may type (Qt's own several-files mode returns only the typed names it lists, in its list's
// order). A typed name of a file that does not exist is returned as typed unless the names must
// exist; then the dialog says so in its own words and stays open. A typed folder is opened. The
// Open button is usable for any typed text, as the names are checked only when it is pressed.
class OpenDialog : public QFileDialog {
public:
    OpenDialog(QWidget* parent, const QString& title, bool namesMayBeNew)
        : QFileDialog(parent, title), namesMayBeNew_(namesMayBeNew) {}

    void EnableForTypedNames() {
        edit_ = findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
        if (!edit_ || !buttons) return;
        // Connected after the dialog's own check of the text, so it has the last word.
        QObject::connect(edit_, &QLineEdit::textChanged, this, [buttons](const QString& text) {
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            if (open && !text.trimmed().isEmpty()) open->setEnabled(true);
        });
    }

    // The chosen files, full paths.
    QStringList Chosen() const { return typed_.isEmpty() ? selectedFiles() : typed_; }

    void accept() override {
        const QStringList typed = Typed();
        if (typed.isEmpty()) return QFileDialog::accept();
        for (const QString& f : typed) {
            QFileInfo info(f);
            if (info.isDir()) return QFileDialog::accept();  // opens the folder
            if (!info.exists() && !namesMayBeNew_) {
                QMessageBox::warning(this, windowTitle(),
                                     QCoreApplication::translate(
                                         "QFileDialog",
                                         "%1\nFile not found.\nPlease verify the correct file "
                                         "name was given.")
                                         .arg(info.fileName()));
                return;
            }
        }
        typed_ = typed;
        QDialog::accept();
    }

private:
    // The names in the file name box, as Qt reads them: several in double quotes, or the whole
    // text as one name.
    QStringList Typed() const {
        QStringList names;
        if (!edit_) return names;
        const QString text = edit_->text();
        if (text.contains(u'"')) {
            const QStringList tokens = text.split(u'"');
            for (qsizetype i = 1; i < tokens.size(); i += 2) {
                if (!tokens[i].isEmpty()) names << tokens[i];
            }
        } else if (!text.trimmed().isEmpty()) {
            names << text;
        }
        for (QString& n : names) n = QDir::cleanPath(directory().absoluteFilePath(n));
        return names;
    }

    bool namesMayBeNew_;
    QLineEdit* edit_ = nullptr;
    QStringList typed_;
};

}  // namespace

CommonDialog::CommonDialog(vb::Form* form, const char* name) : vb::Control(form, name) {
    Attach(new QWidget(ContainerWidget()));
    SetVisible(false);
}

std::vector<std::pair<std::string, std::string>> CommonDialog::ParseFilter(
    const std::string& filter) {
    std::vector<std::string> parts;
    std::string part;
    std::stringstream ss(filter);
    while (std::getline(ss, part, '|')) parts.push_back(part);
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

std::string CommonDialog::CaseInsensitivePatterns(const std::string& patterns) {
    return platform::win::CaseInsensitiveFilePatterns(patterns);
}

void CommonDialog::Take(const std::vector<std::string>& files) {
    using platform::files::FolderOf;
    using platform::files::NameOf;
    if (files.size() == 1 || !(flags_ & cdlOFNAllowMultiselect)) {
        fileName_ = files.front();
        fileTitle_ = NameOf(files.front());
        return;
    }
    // The folder part is the deepest folder that holds every chosen file (a typed name may lie
    // below or beside the folder shown); each name is its path below that folder.
    std::string folder = FolderOf(files.front());
    auto holds = [&](const std::string& f) {
        return folder.empty() || folder == "/" ||
               (f.size() > folder.size() && f.starts_with(folder) && f[folder.size()] == '/');
    };
    while (!std::all_of(files.begin(), files.end(), holds)) folder = FolderOf(folder);
    const size_t cut = folder.empty() ? 0 : folder == "/" ? 1 : folder.size() + 1;
    std::string result = folder.empty() ? "/" : folder;
    for (const auto& f : files) {
        result += '\0';
        result += f.substr(cut);
    }
    fileName_ = result;
    fileTitle_.clear();
}

void CommonDialog::ShowOpen() {
    std::vector<std::string> chosen;
    if (vb::DialogScript* s = vb::DialogScript::Active()) {
        s->Record({"ShowOpen", filter_, title_, static_cast<int>(flags_)});
        chosen = s->NextShowOpen().value_or(std::vector<std::string>());
    } else {
        OpenDialog dialog(QApplication::activeWindow(), QString::fromStdString(title_),
                          !(flags_ & cdlOFNFileMustExist));
        bool multi = flags_ & cdlOFNAllowMultiselect;
        dialog.setFileMode(multi                            ? QFileDialog::ExistingFiles
                           : (flags_ & cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList filters;
        for (const auto& [description, patterns] : ParseFilter(filter_)) {
            filters << QString::fromStdString(description + " (" +
                                              CaseInsensitivePatterns(patterns) + ")");
        }
        if (!filters.isEmpty()) dialog.setNameFilters(filters);  // the first is chosen
        // The folder of the last choice, at first the user's home folder.
        dialog.setDirectory(folder_.empty() ? QDir::homePath() : QString::fromStdString(folder_));
        if (!fileName_.empty() && fileName_.find('\0') == std::string::npos) {
            dialog.selectFile(QString::fromStdString(fileName_));
        }
        dialog.EnableForTypedNames();
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (dialog.exec() == QDialog::Accepted) {
            for (const QString& f : dialog.Chosen()) chosen.push_back(f.toStdString());
            if (!chosen.empty()) folder_ = platform::files::FolderOf(chosen.front());
        }
    }
    if (chosen.empty()) {
        if (cancelError_) vb::Raise(vb::vbErrCancel);
        return;
    }
    Take(chosen);
}

}  // namespace controls
