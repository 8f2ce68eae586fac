/*
 * Stands in for a media engine in tests. It decodes nothing and keeps only a position, a duration
 * and a state, which Advance moves forward like a clock. Durations, video presence and unplayable
 * paths are set per path beforehand and take effect at the next Open. Each command appends to
 * calls_ before checking anything, so refused calls are recorded too; the play controls throw
 * NoFile while no file is open. Reaching the end in Advance stops the engine and then calls
 * onEndOfStream.
 */
#include "tests/support/FakeMediaEngine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/controls/GstMediaEngine.h"

namespace controls {

namespace {

// Uses default stream formatting: 2.5 gives "2.5" and 3.0 gives "3", so recorded Seek calls read
// naturally.
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

void FakeMediaEngine::SetDuration(const std::string& path, double seconds) {
    durations_[path] = seconds;
}

void FakeMediaEngine::SetHasVideo(const std::string& path, bool video) {
    videos_[path] = video;
}

void FakeMediaEngine::SetUnplayable(const std::string& path) {
    unplayable_.insert(path);
}

void FakeMediaEngine::Open(const std::string& path) {
    calls_.push_back("Open(" + path + ")");
    fileName_ = path;
    // The state is reset before the checks, so an Open that throws leaves the engine closed and
    // later commands throw NoFile.
    state_ = State::Closed;
    position_ = 0;
    ended_ = false;
    // An empty path just closes the file, without error.
    if (path.empty()) return;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        throw MediaError::CannotOpen(path, "there is no such file", "no such file");
    }
    if (unplayable_.count(path)) {
        throw MediaError::CannotPlay(path, "the file cannot be decoded", "cannot be decoded");
    }
    const auto duration = durations_.find(path);
    // A path with no set duration gets kDefaultDuration; video_ stays false unless the path was
    // set to true.
    duration_ = duration != durations_.end() ? duration->second : kDefaultDuration;
    const auto video = videos_.find(path);
    video_ = video != videos_.end() && video->second;
    state_ = State::Playing;
}

void FakeMediaEngine::RequireFile(const char* what) const {
    if (state_ == State::Closed) throw MediaError::NoFile(what);
}

void FakeMediaEngine::Seek(double seconds) {
    calls_.push_back("Seek(" + Number(seconds) + ")");
    RequireFile("seek");
    // The position is clamped into [0, duration]. With a 10-second file, Seek(12) goes to 10, and
    // Seek(-1) or NaN goes to 0.
    position_ = seconds > 0 ? std::min(seconds, duration_) : 0;
    ended_ = false;
}

void FakeMediaEngine::Play() {
    calls_.push_back("Play");
    RequireFile("play");
    // After the end, Play starts over from 0.
    if (ended_) {
        position_ = 0;
        ended_ = false;
    }
    state_ = State::Playing;
}

void FakeMediaEngine::Pause() {
    calls_.push_back("Pause");
    RequireFile("pause");
    // Pause leaves a stopped engine stopped.
    if (state_ == State::Playing) state_ = State::Paused;
}

void FakeMediaEngine::Stop() {
    calls_.push_back("Stop");
    RequireFile("stop");
    state_ = State::Stopped;
    position_ = 0;
    ended_ = false;
}

void FakeMediaEngine::SetVolume(long hundredthsOfDb) {
    calls_.push_back("SetVolume(" + std::to_string(hundredthsOfDb) + ")");
    volume_ = std::clamp(hundredthsOfDb, kMinVolume, kMaxVolume);
}

void FakeMediaEngine::SetMute(bool mute) {
    calls_.push_back(std::string("SetMute(") + (mute ? "true" : "false") + ")");
    mute_ = mute;
}

void FakeMediaEngine::SetVideoWindow(QWidget* window) {
    calls_.push_back(window ? "SetVideoWindow(window)" : "SetVideoWindow(null)");
    window_ = window;
}

void FakeMediaEngine::Advance(double seconds) {
    // Only a playing engine moves; negative, zero and NaN steps do nothing. For example, with
    // duration 10 and position 9.5, Advance(1) gives position 10, ended and stopped.
    if (state_ != State::Playing || !(seconds > 0)) return;
    position_ += seconds;
    if (position_ < duration_) return;
    position_ = duration_;
    ended_ = true;
    state_ = State::Stopped;
    // Last: the handler may open and play the next file, or destroy this engine.
    if (onEndOfStream) {
        // The handler is called through a copy, so reassigning onEndOfStream or destroying the
        // engine inside it does not destroy the callable while it runs.
        const auto callback = onEndOfStream;
        callback();
    }
}

}  // namespace controls
