// ListBox, FileListBox, DirListBox and DriveListBox.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QMouseEvent>
#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/files/files.h"
#include "platform/vb/Error.h"
#include "platform/vb/Form.h"
#include "platform/vb/Intrinsics.h"
#include "platform/vb/Variant.h"

namespace vb {

namespace {

// All list text crosses between std::string and Qt as UTF-8.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

// The rows of a list widget for `texts`, to be added in one insertion.
QStringList Rows(const std::vector<std::string>& texts) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& t : texts) rows.append(Q(t));
    return rows;
}

// AddItem refuses an insert once the list holds this many entries, so a ListBox never holds more
// than 32,767.
constexpr long kMaxItems = 32767;

// Sorts names without regard to case, names that differ only in case in byte order. Each name is
// made a QString once, not at every comparison.
void SortNoCase(std::vector<std::string>& names) {
    // Each pair keeps the QString key beside the original bytes, which are moved rather than
    // copied.
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& n : names) keyed.emplace_back(Q(n), std::move(n));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
        // Ties go to byte order: "readme" and "README" are equal without regard to case, and since
        // 'R' (82) is less than 'r' (114), "README" sorts first.
        return c < 0 || (c == 0 && a.second < b.second);
    });
    for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

bool IsFolder(const std::string& p) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
    // Avoids a doubled slash: Join("/", "x") is "/x" and Join("/a", "x") is "/a/x"; with an empty
    // folder the result is just the name.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Matches recursively. Case is folded byte by byte with tolower, so only single-byte letters
// compare without regard to case.
bool GlobNoCase(const char* p, const char* s) {
    for (;; ++p, ++s) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            // Tries the rest of the pattern at each later position in the name: "*.txt" against
            // "a.txt" fails at "a.txt" and succeeds at ".txt".
            for (; *s; ++s) {
                if (GlobNoCase(p, s)) return true;
            }
            return false;
        }
        // At the end of the name there is a match only if the pattern has ended too.
        if (!*s) return !*p;
        // "?" matches any one byte.
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) !=
                             std::tolower(static_cast<unsigned char>(*s))) {
            return false;
        }
    }
}

// Calls `chosen` with each row the user selects in a list of one selection: a click, or a key
// that moves the selection. The current row alone is no choice: a list that takes the keyboard
// focus gets a current row with nothing selected, and the program's own changes are made with the
// list's signals blocked or its owner's syncing flag up. Ctrl+click cannot take the last selection
// away: the row `held` names is selected again.
void FollowUserSelection(QListWidget* list, std::function<long()> held,
                         std::function<void(int)> chosen) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, [list, held, chosen] {
        const QList<QListWidgetItem*> items = list->selectedItems();
        if (!items.isEmpty()) {
            chosen(list->row(items.first()));
        } else if (QListWidgetItem* row = list->item(static_cast<int>(held()))) {
            QSignalBlocker block(list);
            row->setSelected(true);
        }
    });
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& patterns) {
    std::stringstream ss(patterns);
    std::string one;
    while (std::getline(ss, one, ';')) {
        // Pieces are trimmed and empty pieces skipped, so "*.bas; *.FRM" matches "main.frm"
        // through its second piece.
        one = Trim(one);
        if (one.empty()) continue;
        // "*.*" also matches names that have no dot.
        if (one == "*.*" || one == "*") return true;
        if (GlobNoCase(one.c_str(), name.c_str())) return true;
    }
    return false;
}

// ---- ListBox ----

ListBox::ListBox(Form* form, const char* name, Control* container)
    : Control(form, name, container) {
    mouseClick_ = false;
    selectsWithLeftOnly_ = true;
    list_ = new QListWidget(ContainerWidget());
    // A list starts with single selection; SetMultiSelect switches the mode.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With several selections, the entry clicked last is the list's index.
    QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
        // In multi mode the current row is the list's index, so moving it raises Click through
        // UserSelected.
        if (!syncing_ && multi_) UserSelected(row);
    });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        if (syncing_ || !multi_) return;
        // In multi mode the marks are copied back from the widget after every selection change;
        // selected_ holds one mark per row.
        for (int i = 0; i < list_->count(); ++i) selected_[i] = list_->item(i)->isSelected();
    });
    FollowUserSelection(
        list_, [this] { return syncing_ || multi_ ? -1 : index_; },
        [this](int row) {
            if (!syncing_ && !multi_) UserSelected(row);
        });
    Attach(list_, list_->viewport());
}

void ListBox::Sync() {
    syncing_ = true;
    // All rows are rebuilt when the counts differ; otherwise the existing items are renamed in
    // place.
    if (list_->count() != ListCount()) {
        list_->clear();
        list_->addItems(Rows(items_));
    } else {
        for (int i = 0; i < list_->count(); ++i) list_->item(i)->setText(Q(items_[i]));
    }
    for (int i = 0; i < list_->count(); ++i) {
        // In single mode only the index row is marked; in multi mode the stored marks are applied.
        list_->item(i)->setSelected(multi_ ? selected_[i] : i == index_);
    }
    // With no index, or in multi mode, the current row moves without touching the selection;
    // otherwise exactly that row becomes selected.
    list_->setCurrentRow(static_cast<int>(index_), index_ < 0 || multi_
                                                       ? QItemSelectionModel::NoUpdate
                                                       : QItemSelectionModel::ClearAndSelect);
    if (index_ < 0 && !multi_) list_->clearSelection();
    // syncing_ is lowered only at the end, so the constructor's handlers ignore every signal
    // raised above.
    syncing_ = false;
}

// The widget follows a change of the index or of one entry's mark by moving its current row and
// the selection of that one row; the other rows are not touched, so stepping through a long list
// costs the same at every step.
void ListBox::ShowSelection() {
    syncing_ = true;
    if (multi_) {
        // Only the mark of the index row changes; every other row keeps its mark.
        if (index_ >= 0) list_->item(static_cast<int>(index_))->setSelected(selected_[index_]);
        list_->setCurrentRow(static_cast<int>(index_), QItemSelectionModel::NoUpdate);
    } else if (index_ >= 0) {
        list_->setCurrentRow(static_cast<int>(index_), QItemSelectionModel::ClearAndSelect);
    } else {
        list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        list_->clearSelection();
    }
    syncing_ = false;
}

void ListBox::UserSelected(int row) {
    // Choosing the row that is already the index raises no Click.
    if (row == index_) return;
    index_ = row;
    if (Click) Dispatch((Name() + "_Click").c_str(), Click);
}

void ListBox::AddItem(const std::string& item, long index) {
    long n = ListCount();
    // -1 appends: on a list of 3 entries, index 3 also appends and index 4 raises error 5.
    if (index == -1) index = n;
    if (index < 0 || index > n || n >= kMaxItems) Raise(vbErrInvalidProcedureCall);
    items_.insert(items_.begin() + index, item);
    selected_.insert(selected_.begin() + index, false);
    // An insert at or before the selection shifts it with its entry: with index_ at 2, inserting
    // at 2 moves it to 3.
    if (index_ >= index) ++index_;
    // The widget takes the one new row; the rows after it keep their selection and the current
    // row moves with them, so a long list fills in time proportional to its length. A row put
    // inside a run of selected rows comes selected, and is not.
    syncing_ = true;
    list_->insertItem(static_cast<int>(index), Q(item));
    if (QListWidgetItem* row = list_->item(static_cast<int>(index)); row->isSelected()) {
        row->setSelected(false);
    }
    syncing_ = false;
    // The insert can move the widget's current row, so ShowSelection realigns it only when it
    // differs from index_.
    if (list_->currentRow() != index_) ShowSelection();
}

void ListBox::RemoveItem(long index) {
    if (index < 0 || index >= ListCount()) Raise(vbErrInvalidProcedureCall);
    items_.erase(items_.begin() + index);
    selected_.erase(selected_.begin() + index);
    // Removing the selected entry leaves no selection; a selection after the removed entry moves
    // down by one.
    if (index_ == index) {
        index_ = -1;
    } else if (index_ > index) {
        --index_;
    }
    syncing_ = true;
    // takeItem releases the row from the widget, and the row is then deleted here.
    delete list_->takeItem(static_cast<int>(index));
    syncing_ = false;
    if (list_->currentRow() != index_) ShowSelection();
}

void ListBox::Clear() {
    items_.clear();
    selected_.clear();
    // Clearing leaves no selection and raises no Click.
    index_ = -1;
    Sync();
}

std::string ListBox::List(long index) const {
    // Out of range gives "" rather than an error; SetList, by contrast, raises.
    if (index < 0 || index >= ListCount()) return {};
    return items_[index];
}

void ListBox::SetList(long index, const std::string& text) {
    if (index < 0 || index >= ListCount()) Raise(vbErrInvalidPropertyValue);
    items_[index] = text;
    syncing_ = true;
    // Only the row's text changes; its selection is untouched.
    list_->item(static_cast<int>(index))->setText(Q(text));
    syncing_ = false;
}

void ListBox::SetListIndex(long index) {
    // -1, meaning no selection, is allowed; setting the current index again raises no Click.
    if (index < -1 || index >= ListCount()) Raise(vbErrInvalidPropertyValue);
    if (index == index_) return;
    index_ = index;
    // In multi mode, setting the index also marks that entry without clearing the others.
    if (multi_ && index >= 0) selected_[index] = true;
    ShowSelection();
    // Click is raised for changes made by code as well as by the user.
    if (Click) Dispatch((Name() + "_Click").c_str(), Click);
}

std::string ListBox::Text() const {
    return List(index_);
}

void ListBox::SetMultiSelect(bool multi) {
    multi_ = multi;
    list_->setSelectionMode(multi ? QAbstractItemView::MultiSelection
                                  : QAbstractItemView::SingleSelection);
    Sync();
}

bool ListBox::Selected(long index) const {
    if (index < 0 || index >= ListCount()) Raise(vbErrInvalidPropertyValue);
    // In single mode an entry counts as selected exactly when it is the index.
    return multi_ ? bool(selected_[index]) : index == index_;
}

void ListBox::SetSelected(long index, bool selected) {
    if (index < 0 || index >= ListCount()) Raise(vbErrInvalidPropertyValue);
    if (!multi_) {
        // Selecting makes the entry the index. Deselecting clears the index only when that entry
        // is the index; otherwise the index stays and no Click is raised.
        SetListIndex(selected ? index : (index == index_ ? -1 : index_));
        return;
    }
    selected_[index] = selected;
    // In multi mode the touched entry becomes the index, and Click is raised even when its mark
    // did not change.
    index_ = index;
    ShowSelection();
    if (Click) Dispatch((Name() + "_Click").c_str(), Click);
}

void ListBox::SetFont(const Font& font) {
    ApplyFont(list_, font);
}

void ListBox::OnMouse(QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && DblClick) {
        // The first click of the pair has already moved the selection.
        Dispatch((Name() + "_DblClick").c_str(), DblClick);
        return;
    }
    Control::OnMouse(event);
}

// ---- FileListBox ----

FileListBox::FileListBox(Form* form, const char* name, Control* container)
    : Control(form, name, container) {
    mouseClick_ = false;
    selectsWithLeftOnly_ = true;
    list_ = new QListWidget(ContainerWidget());
    FollowUserSelection(
        list_, [this] { return index_; },
        [this](int row) {
            if (row == index_) return;
            index_ = row;
            if (Click) Dispatch((Name() + "_Click").c_str(), Click);
        });
    Attach(list_, list_->viewport());
    // The path starts at the executable's folder, but the list stays empty until SetPath,
    // SetPattern or Refresh reads it.
    path_ = platform::files::FolderOf(platform::files::ExecutablePath());
}

void FileListBox::SetPath(const std::string& path) {
    std::string resolved = platform::files::Resolve(path);
    // A missing folder raises before anything changes.
    if (!IsFolder(resolved)) Raise(vbErrPathNotFound);
    // A trailing slash is trimmed everywhere except the root: "/home/a/" becomes "/home/a" and "/"
    // stays "/".
    path_ = resolved.size() > 1 && resolved.back() == '/' ? resolved.substr(0, resolved.size() - 1)
                                                          : resolved;
    Refresh();
    // PathChange is raised even when the new path equals the old one.
    if (PathChange) Dispatch((Name() + "_PathChange").c_str(), PathChange);
}

void FileListBox::SetPattern(const std::string& pattern) {
    pattern_ = pattern;
    Refresh();
}

void FileListBox::Refresh() {
    files_.clear();
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = ::opendir(path_.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // The pattern is tested before any stat, so names that cannot match never cost a stat.
            if (name == "." || name == ".." || !MatchesPattern(name, pattern_)) continue;
            // The kind the folder tells saves a stat; a link, or a kind it does not tell, is asked.
            bool file = e->d_type == DT_REG;
            if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                struct stat st;
                file = ::stat(Join(path_, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
            }
            // Only regular files, or links to them, are listed.
            if (file) files_.push_back(name);
        }
        ::closedir(dir);
    }
    SortNoCase(files_);
    // Every reread clears the selection without raising Click.
    index_ = -1;
    Show();
}

void FileListBox::Show() {
    // Signals are blocked so that rebuilding the rows is not taken for a user's choice.
    QSignalBlocker block(list_);
    list_->clear();
    list_->addItems(Rows(files_));
    list_->setCurrentRow(static_cast<int>(index_));
}

std::string FileListBox::List(long index) const {
    if (index < 0 || index >= ListCount()) return {};
    return files_[index];
}

void FileListBox::SetListIndex(long index) {
    if (index < -1 || index >= ListCount()) Raise(vbErrInvalidPropertyValue);
    if (index == index_) return;
    index_ = index;
    {
        // The rows stay; only the current one moves.
        QSignalBlocker block(list_);
        // With -1 no row is current.
        list_->setCurrentRow(static_cast<int>(index_));
    }
    if (Click) Dispatch((Name() + "_Click").c_str(), Click);
}

std::string FileListBox::FileName() const {
    return List(index_);
}

// ---- DirListBox ----

DirListBox::DirListBox(Form* form, const char* name, Control* container)
    : Control(form, name, container) {
    selectsWithLeftOnly_ = true;
    list_ = new QListWidget(ContainerWidget());
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) {
        int row = list_->row(item);
        // Row 0 shows the path itself, and double-clicking it goes up one folder; a row r above 0
        // opens folders_[r - 1].
        if (row == 0) {
            ResumeNext([&] { SetPath(platform::files::FolderOf(path_)); });
        } else if (row > 0 && row <= ListCount()) {
            ResumeNext([&] { SetPath(folders_[row - 1]); });
        }
    });
    Attach(list_, list_->viewport());
    char cwd[PATH_MAX];
    // The list starts at the working folder, or at "/" when getcwd fails.
    path_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    Show();
}

void DirListBox::SetPath(const std::string& path) {
    std::string resolved = platform::files::Resolve(path);
    if (!IsFolder(resolved)) Raise(vbErrPathNotFound);
    if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    // A resolved path that comes back empty is taken as the root.
    if (resolved.empty()) resolved = "/";
    // Change is raised only for a real change, but the folder is reread either way.
    bool changed = resolved != path_;
    path_ = resolved;
    Show();
    if (changed && Change) Dispatch((Name() + "_Change").c_str(), Change);
}

void DirListBox::Show() {
    folders_.clear();
    if (DIR* dir = ::opendir(path_.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            // Full paths are stored; the widget shows only their names, indented under the path
            // row.
            if (IsFolder(Join(path_, name))) folders_.push_back(Join(path_, name));
        }
        ::closedir(dir);
    }
    SortNoCase(folders_);
    QStringList rows{Q(path_)};
    for (const auto& f : folders_) rows.append("    " + Q(platform::files::NameOf(f)));
    QSignalBlocker block(list_);
    list_->clear();
    list_->addItems(rows);
}

std::string DirListBox::List(long index) const {
    if (index < 0 || index >= ListCount()) return {};
    return folders_[index];
}

// ---- DriveListBox ----

std::vector<std::string> MountPoints() {
    // The root is always first, whatever the mount table says.
    std::vector<std::string> points{"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest;
    // Each line gives a device, a mount point and a type; the rest of the line is read and
    // dropped.
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        // Real file systems only: a device node, not the kernel's pseudo file systems.
        if (device.empty() || device[0] != '/') continue;
        // Octal escapes of the mount table (spaces in mount points).
        auto octal = [](char c) { return c >= '0' && c <= '7'; };
        std::string p;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && octal(point[i + 1]) &&
                octal(point[i + 2]) && octal(point[i + 3])) {
                // Three octal digits make one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a space.
                p += static_cast<char>((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 +
                                       (point[i + 3] - '0'));
                i += 3;
            } else {
                p += point[i];
            }
        }
        // A point mounted twice, or "/" listed again, appears only once, and points that are not
        // folders are left out.
        if (std::find(points.begin(), points.end(), p) == points.end() && IsFolder(p)) {
            points.push_back(p);
        }
    }
    // Only the entries after the root are sorted, so "/" stays first.
    std::sort(points.begin() + 1, points.end());
    return points;
}

std::string MountPointOf(const std::string& path) {
    std::string best = "/";
    for (const auto& m : MountPoints()) {
        if (m == "/") continue;
        // The longest mount point that prefixes the path at a "/" boundary wins: for
        // "/mnt/data/x", "/mnt/data" beats "/mnt", and "/mnt/database" does not match "/mnt/data".
        if ((path == m || path.rfind(m + "/", 0) == 0) && m.size() > best.size()) best = m;
    }
    return best;
}

std::string CurrentFolderOfDrive(const std::string& drive) {
    char cwd[PATH_MAX];
    std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    // With the working folder at "/mnt/data/x", drive "/mnt/data" gives "/mnt/data/x" and drive
    // "/" gives "/".
    return MountPointOf(here) == drive ? here : drive;
}

DriveListBox::DriveListBox(Form* form, const char* name, Control* container)
    : Control(form, name, container) {
    list_ = new QListWidget(ContainerWidget());
    // The drives are read once, at construction.
    drives_ = MountPoints();
    for (const auto& d : drives_) list_->addItem(Q(d));
    char cwd[PATH_MAX];
    drive_ = MountPointOf(::getcwd(cwd, sizeof cwd) ? cwd : "/");
    list_->setCurrentRow(DriveRow());
    FollowUserSelection(
        list_, [this] { return DriveRow(); },
        [this](int row) {
            // A user's choice goes through SetDrive, so it raises Change like a change made by
            // code.
            if (row >= 0 && row < ListCount()) ResumeNext([&] { SetDrive(drives_[row]); });
        });
    Attach(list_, list_->viewport());
}

void DriveListBox::SetDrive(const std::string& drive) {
    auto it = std::find(drives_.begin(), drives_.end(), drive);
    if (it == drives_.end()) Raise(68, "Device unavailable");
    bool changed = drive != drive_;
    drive_ = drive;
    {
        // Signals are blocked so that moving the row is not taken for a user's choice.
        QSignalBlocker block(list_);
        list_->setCurrentRow(DriveRow());
    }
    // Change is raised only when the drive actually differs.
    if (changed && Change) Dispatch((Name() + "_Change").c_str(), Change);
}

int DriveListBox::DriveRow() const {
    // A drive that is not listed gives drives_.size(), one past the last row.
    return static_cast<int>(std::find(drives_.begin(), drives_.end(), drive_) - drives_.begin());
}

std::string DriveListBox::List(long index) const {
    if (index < 0 || index >= ListCount()) return {};
    return drives_[index];
}

}  // namespace vb
