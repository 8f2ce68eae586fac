/*
 * The remote-control window: borderless and designed in pixel constants that Twips converts to the
 * twips the controls take. The constructor draws the titled face, then LayOutButtons and
 * LayOutTimeRow set up each control and connect its events. The handlers act on the video window's
 * media player, on the playlist through StepTrack, and on the main window's open-file road. Timer1
 * keeps the bar in step with the player. Play writes the duration label here, and the main
 * window's timer writes the elapsed one.
 */
#include "player/Remote.h"

#include "platform/vb/App.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "player/Form2.h"
#include "player/FrmVideo.h"
#include "player/Module1.h"
#include "player/Module3.h"
#include "player/frmMain1.h"

namespace forms {

namespace {

// The window's design, in pixels: a title strip with the two close buttons at its right end, a
// row of ten buttons, and the elapsed time, the position bar and the duration below them.
constexpr int kWidth = 312, kHeight = 86, kStrip = 28;
// kStep is 2 pixels more than kFaceWidth, leaving a 2-pixel gap between buttons. The row of ten
// ends at 7 + 9 × 30 + 28 = 305 pixels, inside the 312-pixel width.
constexpr int kFaceWidth = 28, kFaceHeight = 24, kStep = 30;  // a button's picture box
constexpr int kRowLeft = 7, kRowTop = 32;

// Every size below is designed in pixels and passed through this function before any Move.
float Twips(int pixels) {
    return vb::PixelsToTwips(pixels);
}

}  // namespace

Remote::Remote() : vb::Form("Remote", "Kesto Remote") {
    SetBorderStyle(0);
    SetBackColor(RGB(30, 34, 44));
    Move(9600, 6600, Twips(kWidth), Twips(kHeight));
    SetPicture(TitledPanelPicture(kWidth, kHeight, kStrip, "Kesto Remote"));
    // QuixLabel1 covers the whole title strip, so a press anywhere on the strip drags the window
    // (see LayOutTimeRow).
    QuixLabel1.Move(0, 0, Twips(kWidth), Twips(kStrip));
    LayOutButtons();
    LayOutTimeRow();
    Timer1.OnTimer = [this] { Timer1_Timer(); };
}

// The twelve buttons: glyph (face, character code, size in points, bold), tooltip, picture box,
// click, and the place of the picture box (pixels).
void Remote::LayOutButtons() {
    // The two close buttons are placed from the right edge: Label12 at 312 − 2 × 30 − 3 = 249 and
    // Label1 at 279 pixels, 2 pixels down, inside the 28-pixel title strip. The other ten sit in
    // one row at top 32.
    struct Button {
        vb::Label& label;
        const char* face;
        unsigned char code;
        float size;
        bool bold;
        const char* tip;
        vb::PictureBox& picture;
        void (Remote::*click)();
        int left, top;
    } buttons[] = {
        {Label11, "Webdings", 0x39, 9.75f, false, "Previous Track", Picture10,
         &Remote::Label11_Click, kRowLeft + 0 * kStep, kRowTop},
        {Label8, "Webdings", 0x39, 9.75f, false, "Fast Rewind", Picture7, &Remote::Label8_Click,
         kRowLeft + 1 * kStep, kRowTop},
        {Label4, "Webdings", 0x33, 9.75f, true, "Rewind", Picture4, &Remote::Label4_Click,
         kRowLeft + 2 * kStep, kRowTop},
        {Label2, "Wingdings", 0x5D, 8.25f, true, "Play", Picture2, &Remote::Label2_Click,
         kRowLeft + 3 * kStep, kRowTop},
        {Label6, "Webdings", 0x3B, 9.75f, false, "Pause", Picture5, &Remote::Label6_Click,
         kRowLeft + 4 * kStep, kRowTop},
        {Label7, "Webdings", 0x34, 9.75f, true, "Forward", Picture6, &Remote::Label7_Click,
         kRowLeft + 5 * kStep, kRowTop},
        {Label10, "Webdings", 0x38, 9.75f, false, "Fast Forward", Picture9, &Remote::Label10_Click,
         kRowLeft + 6 * kStep, kRowTop},
        {Label13, "Webdings", 0x3A, 9.75f, false, "Next Track", Picture12, &Remote::Label13_Click,
         kRowLeft + 7 * kStep, kRowTop},
        {Label9, "Webdings", 0x9D, 9.0f, true, "Playlist", Picture8, &Remote::Label9_Click,
         kRowLeft + 8 * kStep, kRowTop},
        {Label3, "Webdings", 0x35, 9.75f, true, "Browse", Picture3, &Remote::Label3_Click,
         kRowLeft + 9 * kStep, kRowTop},
        {Label12, "Webdings", 0x3D, 9.75f, true, "Close Remote", Picture11, &Remote::Label12_Click,
         kWidth - 2 * kStep - 3, 2},
        {Label1, "Webdings", 0x3D, 9.75f, true, "Close", Picture1, &Remote::Label1_Click,
         kWidth - kStep - 3, 2},
    };
    for (const Button& b : buttons) {
        // Only Label1, whose click ends the program, gets a red face; the other eleven are light
        // grey. The box and the label share the colour, so the 2-pixel frame around the glyph
        // matches it.
        const COLORREF back = &b.label == &Label1 ? RGB(192, 0, 0) : RGB(224, 224, 224);
        vb::PictureBox* picture = &b.picture;
        picture->SetBorderStyle(0);
        picture->SetBackColor(back);
        picture->Move(Twips(b.left), Twips(b.top), Twips(kFaceWidth), Twips(kFaceHeight));
        vb::Font font;
        font.name = b.face;
        font.size = b.size;
        font.bold = b.bold;
        b.label.SetFont(font);
        // The caption is the single character of the row's code, which the row's symbol font draws
        // as the glyph.
        b.label.SetCaption(std::string(1, static_cast<char>(b.code)));
        b.label.SetToolTipText(b.tip);
        b.label.SetBackColor(back);
        b.label.SetAlignment(2);
        // Inside the picture box's border, so that its sunken border shows around the glyph.
        b.label.Move(Twips(b.left + 2), Twips(b.top + 2), Twips(kFaceWidth - 4),
                     Twips(kFaceHeight - 4));
        // The box is held by pointer. Both it and the label are members of this form, so the
        // lambdas live no longer than what they touch. A press sets border 1 (the pressed look),
        // and a release sets it back to 0.
        b.label.MouseDown = [picture](int, int, float, float) { picture->SetBorderStyle(1); };
        b.label.MouseUp = [picture](int, int, float, float) { picture->SetBorderStyle(0); };
        // The member pointer is captured by value, because the table is a local that is gone once
        // the constructor returns.
        b.label.Click = [this, click = b.click] { (this->*click)(); };
    }
}

// The elapsed time, the position bar and the duration; the title strip and both times drag the
// window.
void Remote::LayOutTimeRow() {
    QuixLabel3.Move(Twips(kRowLeft), Twips(62), Twips(66), Twips(18));
    QuixLabel3.SetAlignment(1);
    // The bar's width is given directly in twips, and Pg_MouseDown divides by the same 1095. The
    // duration label's left counts the bar as 73 pixels plus a 6-pixel gap (72 + 73 + 6).
    Pg.Move(Twips(kRowLeft + 72), Twips(67), 1095, Twips(8));
    Pg.SetBackColor(RGB(28, 32, 40));
    Pg.SetBarColor(RGB(120, 190, 255));
    QuixLabel2.Move(Twips(kRowLeft + 72 + 73 + 6), Twips(62), Twips(66), Twips(18));
    for (auto* l : {&QuixLabel2, &QuixLabel3}) l->SetForeColor(RGB(230, 236, 246));
    // The title strip and both times drag the window; the buttons and the bar keep their own
    // presses.
    for (auto* l : {&QuixLabel1, &QuixLabel2, &QuixLabel3}) {
        l->MouseDown = [this](int, int, float, float) { DragForm(*this); };
    }
    Pg.MouseDown = [this](int b, int s, float x, float y) { Pg_MouseDown(b, s, x, y); };
}

// Always-on-top is set again each time the window becomes active.
void Remote::Form_Activate() {
    SetTopMost(*this);
}

// Reads the video window's player on each tick. Each step fails on its own, so with no file loaded
// the bar simply keeps its values.
void Remote::Timer1_Timer() {
    auto& player = ::FrmVideo->MediaPlayer1;
    vb::ResumeNext([&] { Pg.SetMax(vb::CInt(player.Duration())); });
    vb::ResumeNext([&] { Pg.SetValue(vb::CInt(player.CurrentPosition())); });
}

void Remote::Pg_MouseDown(int Button, int, float X, float) {
    if (!(Button & vb::vbLeftButton)) return;
    auto& player = ::FrmVideo->MediaPlayer1;
    // A click at X = 547.5 on a 240-second file seeks to 547.5 × 240 / 1095 = 120 seconds.
    player.SetCurrentPosition(static_cast<double>(X) * (player.Duration() / 1095.0));
}

// The seek steps are not clamped: a position below 0 or past the end goes to the player as it is.
void Remote::Seek(double seconds) {
    auto& player = ::FrmVideo->MediaPlayer1;
    // The read and the write are one step, so a failed read seeks nowhere.
    vb::ResumeNext([&] { player.SetCurrentPosition(player.CurrentPosition() + seconds); });
}

void Remote::Label4_Click() {
    Seek(-20);
}
void Remote::Label7_Click() {
    Seek(+20);
}
void Remote::Label8_Click() {
    Seek(-60);
}
void Remote::Label10_Click() {
    Seek(+120);
}

void Remote::Label2_Click() {
    auto& player = ::FrmVideo->MediaPlayer1;
    // With no file set, play does nothing and the duration labels keep their texts.
    if (player.FileName().empty()) return;
    vb::ResumeNext([&] { player.Play(); });
    std::string text;
    // If the duration cannot be read, both captions keep their texts. Otherwise the main window's
    // duration label and this window's get the same text.
    if (!vb::ResumeNext([&] { text = DurationText(player.Duration()); })) return;
    vb::ResumeNext([&] { ::frmMain1->Label1.SetCaption(text); });
    vb::ResumeNext([&] { QuixLabel2.SetCaption(text); });
}

void Remote::Label6_Click() {
    vb::ResumeNext([&] { ::FrmVideo->MediaPlayer1.Pause(); });
}

// StepTrack's result is ignored here. Unlike the main window's Step, this handler writes no
// duration text after changing track.
void Remote::Label11_Click() {
    StepTrack(-1);
}
void Remote::Label13_Click() {
    StepTrack(+1);
}

void Remote::Label9_Click() {
    ::Form2->Show();
}

// Browse runs the main window's open-file road, which adds the chosen files to the playlist and
// shows it.
void Remote::Label3_Click() {
    ::frmMain1->QuixLabel6_Click();
}

void Remote::Label12_Click() {
    // Only the remote is unloaded; the player is not touched.
    vb::Unload(*this);
}

void Remote::Label1_Click() {
    // A failing Stop is skipped, so End always runs.
    vb::ResumeNext([&] { ::FrmVideo->MediaPlayer1.Stop(); });
    vb::End();
}

}  // namespace forms
