/*
 * Plays wave sounds and starts other programs. sndPlaySoundA first asks an installed handler,
 * whose answer alone decides the result. Without one it resolves the name, plays an existing file
 * through the installed player, and beeps on failure unless SND_NODEFAULT is set. Both hooks are
 * function-local statics that the two setters replace.
 */
#include "platform/win/sound.h"

#include <QApplication>
#include <QProcess>

#include "platform/files/files.h"

namespace platform::win {

namespace {

std::function<bool(const std::string&, UINT)>& handler() {
    static std::function<bool(const std::string&, UINT)> h;
    return h;
}

std::function<bool(const std::string&, bool)>& player() {
    static std::function<bool(const std::string&, bool)> p;
    return p;
}

void Beep() {
    // Without an application object nothing sounds.
    if (qApp) QApplication::beep();
}

// False while no player is installed; the player learns only whether SND_ASYNC is set.
bool Play(const std::string& path, UINT flags) {
    return player() && player()(path, (flags & SND_ASYNC) != 0);
}

}  // namespace

void SetSoundHandler(std::function<bool(const std::string&, UINT)> h) {
    handler() = std::move(h);
}

void SetSoundPlayer(std::function<bool(const std::string&, bool)> p) {
    player() = std::move(p);
}

long long StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    std::string program = files::Resolve(path);
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    qint64 pid = 0;
    // A failed start returns 0 instead of a process id.
    if (!QProcess::startDetached(QString::fromStdString(program), args, QString(), &pid)) return 0;
    return pid;
}

}  // namespace platform::win

BOOL sndPlaySoundA(LPCSTR lpszSoundName, UINT fuSound) {
    // A null name counts as empty, so it never plays and falls through to the default sound.
    std::string name = lpszSoundName ? lpszSoundName : "";
    // With a handler set, no file lookup or beep happens.
    if (auto& h = platform::win::handler()) return h(name, fuSound) ? TRUE : FALSE;
    std::string path = platform::files::Resolve(name);
    if (!name.empty() && platform::files::Exists(path) && platform::win::Play(path, fuSound)) {
        return TRUE;
    }
    if (!(fuSound & SND_NODEFAULT)) platform::win::Beep();
    return FALSE;
}
