/*
 * The video window: a borderless, always-on-top panel that holds the one media player, which the
 * main window and the remote also drive, along with its own position bar, mute box, full-screen
 * button, close icon and hide spot. The constructor places every control in twips and routes each
 * control's event to a member handler. Timer1_Timer copies the player's duration and position into
 * the bar. When a stream ends, MediaPlayer1_EndOfStream moves the playlist's title selection on,
 * and the path list follows it. It plays the first entry that opens and copies its duration and
 * title to the main window and the remote. The window is shown for video files and hidden for
 * anything else.
 */
#include "player/FrmVideo.h"

#include <QPainter>

#include "platform/vb/App.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "player/Form2.h"
#include "player/Module1.h"
#include "player/Module3.h"
#include "player/Remote.h"
#include "player/frmMain1.h"

namespace forms {

namespace {

// Draws the close icon at run time: a 14-pixel red disc with a white X of two 2-pixel strokes, on
// a transparent ground so the panel shows at its corners.
vb::Picture CloseIcon() {
    QImage img(14, 14, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(192, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, 14, 14);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(4, 4, 10, 10);
    p.drawLine(10, 4, 4, 10);
    return vb::Picture::FromImage(img, vb::Picture::Kind::Icon);
}

}  // namespace

FrmVideo::FrmVideo() : vb::Form("FrmVideo", "Kesto Video") {
    SetBorderStyle(0);
    Move(9600, 1500, 5400, 4800);  // 360 x 320 pixels
    Image1.SetStretch(true);
    Image1.Move(0, 0, 5400, 4800);
    Image1.SetPicture(PanelPicture(360, 320));
    // The video area leaves 150 twips on each side (150 + 5100 + 150 = 5400) and ends at 3900,
    // above the row at 3960 that holds the bar, the mute box and the full-screen button.
    MediaPlayer1.Move(150, 300, 5100, 3600);
    // The bar is 1995 twips wide, and Pg_MouseDown divides by this same number, so the two must
    // change together.
    Pg.Move(150, 4020, 1995, 120);
    Check1.Move(2400, 3960, 1000, 255);
    Check1.SetBackColor(RGB(20, 23, 31));
    Check1.SetForeColor(RGB(220, 226, 236));
    QuixLabel1.Move(3600, 3960, 1500, 255);
    QuixLabel1.SetForeColor(RGB(220, 226, 236));
    QuixLabel1.SetAlignment(2);
    QuixLabel1.SetToolTipText("Full Screen");
    Image2.Move(5040, 60, 210, 210);
    Image2.SetPicture(CloseIcon());
    Image2.SetToolTipText("Close");
    // Transparent, so the panel shows through it; it ends at 4980, 60 twips before the close icon
    // at 5040.
    Label2.Move(4680, 60, 300, 210);  // the hide spot
    Label2.SetBackStyle(0);
    Label2.SetToolTipText("Hide");
    Picture1.SetVisible(false);
    Label1.SetVisible(false);
    Label3.SetVisible(false);

    // Image1 covers the whole window, so its press is routed to Form_MouseDown to let the panel
    // drag the window.
    Image1.MouseDown = [this](int b, int s, float x, float y) { Form_MouseDown(b, s, x, y); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
    Pg.MouseDown = [this](int b, int s, float x, float y) { Pg_MouseDown(b, s, x, y); };
    Check1.Click = [this] { Check1_Click(); };
    QuixLabel1.Click = [this] { QuixLabel1_Click(); };
    Image2.Click = [this] { Image2_Click(); };
    Label2.Click = [this] { Label2_Click(); };
    MediaPlayer1.EndOfStream = [this](long r) { MediaPlayer1_EndOfStream(r); };
    MediaPlayer1.Error = [this] { MediaPlayer1_Error(); };
    MediaPlayer1.KeyUp = [this](int k, int s) { MediaPlayer1_KeyUp(k, s); };
    MediaPlayer1.KeyPress = [this](int c) { MediaPlayer1_KeyPress(c); };
    MediaPlayer1.MouseMove = [this](int b, int s, float x, float y) {
        MediaPlayer1_MouseMove(b, s, x, y);
    };
}

void FrmVideo::Form_Load() {
    SetTopMost(*this);
}

void FrmVideo::Form_MouseDown(int, int, float, float) {
    DragForm(*this);
}

void FrmVideo::Form_Unload(int&) {
    MediaPlayer1.SetVideoUnloadFlag(false);
}

void FrmVideo::Timer1_Timer() {
    // Each step is separate, so a failed read or conversion (no file loaded, for instance) leaves
    // that value as it was and the next step still runs.
    vb::ResumeNext([&] { Pg.SetMax(vb::CInt(MediaPlayer1.Duration())); });
    vb::ResumeNext([&] { Pg.SetValue(vb::CInt(MediaPlayer1.CurrentPosition())); });
}

// Only the left button seeks. X / 1995 is the fraction of the bar clicked: a click at X = 997.5 on
// a 300-second file seeks to 150 seconds.
void FrmVideo::Pg_MouseDown(int Button, int, float X, float) {
    if (!(Button & 1)) return;
    MediaPlayer1.SetCurrentPosition(static_cast<double>(X) * (MediaPlayer1.Duration() / 1995.0));
}

// Keeps the main window's Mute menu check in step with the box, which counts as checked at value
// 1.
void FrmVideo::Check1_Click() {
    MediaPlayer1.SetMute(Check1.Value() == 1);
    ::frmMain1->mute.SetChecked(Check1.Value() == 1);
}

// Full screen is only for a loaded video file. It minimizes the main window, hides the playlist,
// minimizes and hides this window, and leaves the remote as the only control.
void FrmVideo::QuixLabel1_Click() {
    if (MediaPlayer1.FileName().empty()) return;
    if (!IsVideoFile(MediaPlayer1.FileName())) return;
    MediaPlayer1.SetDisplaySize(3);
    ::frmMain1->SetWindowState(vb::vbMinimized);
    ::Form2->Hide();
    SetWindowState(vb::vbMinimized);
    SetVisible(false);
    ::Remote->Show();
}

void FrmVideo::Image2_Click() {
    vb::End();
}

// The hide spot hides the video and closes the remote with it; an unloaded remote is left alone.
void FrmVideo::Label2_Click() {
    Hide();
    if (::Remote.IsLoaded()) vb::Unload(*::Remote);
}

void FrmVideo::MediaPlayer1_EndOfStream(long) {
    auto& list1 = ::Form2->List1;
    // An empty playlist has nothing to advance to, so playback simply stops.
    if (list1.ListCount() == 0) return;
    // An entry that cannot be played (its reason is shown by MediaPlayer1_Error) gives way to the
    // next one; once every entry has been tried, the one that just ended among them, the advance
    // stops.
    const long n = list1.ListCount();
    bool playing = false;
    for (long tried = 0; tried < n && !playing; ++tried) {
        long i = list1.ListIndex();
        // With nothing selected, ListIndex is -1 and i + 1 is 0, so the first entry is tried
        // first. With 3 entries and index 2 selected, the wrap gives 0.
        list1.SetListIndex(i + 1 == n ? 0 : i + 1);  // the path list follows
        // Only a MediaError from SetFileName or Play leaves playing false and moves on to the next
        // entry; any other exception leaves this handler.
        try {
            MediaPlayer1.SetFileName(::Form2->List2.Text());
            MediaPlayer1.Play();
            playing = true;
        } catch (const controls::MediaError&) {
        }
    }
    // When nothing plays, every caption keeps its old text.
    if (!playing) return;
    std::string text = DurationText(MediaPlayer1.Duration());
    ::frmMain1->Label1.SetCaption(text);
    ::Remote->QuixLabel2.SetCaption(text);
    std::string title = list1.Text();
    ::frmMain1->Label24.SetCaption(vb::Len(title) > 24 ? vb::Left(title, 24) : title);
    // A video file shows this window and the remote; an audio file hides the video window.
    if (IsVideoFile(MediaPlayer1.FileName())) {
        Show();
        ::Remote->Show();
    } else {
        SetVisible(false);
    }
}

// A file that cannot be played: the reason takes the place of the title in the main window, in
// its short form, which the title strip shows whole (the whole text is on stderr).
void FrmVideo::MediaPlayer1_Error() {
    ::frmMain1->Label24.SetCaption(MediaPlayer1.ErrorSummary());
}

// Key events on the player bring the window back, for instance after the full-screen button hid
// it.
void FrmVideo::MediaPlayer1_KeyUp(int, int) {
    Show();
}
void FrmVideo::MediaPlayer1_KeyPress(int) {
    SetVisible(true);
}
// Moving the mouse over the video brings up the remote.
void FrmVideo::MediaPlayer1_MouseMove(int, int, float, float) {
    ::Remote->Show();
}

}  // namespace forms
