// The user's cancel keys and buttons end an effect on the user-interface thread with the final
// image and report it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "platform/win/inputwatch.h"
#include "quixcore/quixcore.h"
#include "tests/support/gdi_canvas.h"

namespace {

// One row of the table: the cancel mode given to BltEffect, the input posted while the effect
// runs, and whether the run must end with canceled set.
struct Case {
    short cancelMode;
    int key;  // 0: a left button press instead
    bool cancels;
};

}  // namespace

class EffectCancel : public ::testing::TestWithParam<Case> {};

TEST_P(EffectCancel, AnInputOfTheModeEndsTheEffectWithTheFinalImage) {
    const Case c = GetParam();
    QWidget widget;
    widget.resize(20, 20);
    widget.show();
    MemCanvas image(40, 10, RGB(255, 0, 0));
    MemCanvas screen(40, 10, RGB(0, 0, 255));
    int pauses = 0;
    // The clock hook is called at each pause of the effect. At the second pause it posts the input
    // to a shown widget, so the input arrives while the effect is mid-run.
    SetQuixEffectClock([&](int) {
        if (++pauses == 2) {
            if (c.key) {
                QCoreApplication::postEvent(&widget,
                                            new QKeyEvent(QEvent::KeyPress, c.key, Qt::NoModifier));
            } else {
                QCoreApplication::postEvent(
                    &widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            }
        }
    });
    BOOL canceled = FALSE;
    // The call must return QUIX_OK whether or not it is canceled, and a canceled run still leaves
    // the full image on the screen, as the comparison after it checks.
    ASSERT_EQ(BltEffect(screen.dc(), 0, 0, image.dc(), 0, 0, 40, 10, 2, 1, 0, SRCCOPY, nullptr, 0,
                        FALSE, 0, 0, "", c.cancelMode, &canceled),
              QUIX_OK);
    // Cleared before the checks so that later effects do not call a lambda whose captured locals
    // end with this test.
    SetQuixEffectClock(nullptr);
    EXPECT_EQ(screen.Image(), image.Image());
    EXPECT_EQ(canceled, c.cancels ? TRUE : FALSE);
    // A cancel stops the run after the third pause. An uncanceled run of this 40 by 10 effect
    // makes all 19 pauses.
    EXPECT_EQ(pauses, c.cancels ? 3 : 19) << "the input is seen at the next step";
}

// Modes 2, 6 and 9 are each shown with an input that does not end them. Mode 0 has no cancel mode,
// so even Escape leaves canceled FALSE.
INSTANTIATE_TEST_SUITE_P(Modes, EffectCancel,
                         ::testing::Values(Case{1, Qt::Key_Escape, true},
                                           Case{2, Qt::Key_Escape, false},
                                           Case{2, Qt::Key_Return, true},
                                           Case{3, Qt::Key_Space, true}, Case{4, Qt::Key_A, true},
                                           Case{5, 0, true}, Case{6, 0, false}, Case{8, 0, true},
                                           Case{9, 0, false}, Case{0, Qt::Key_Escape, false}));

// The watch of the user's input lives in the application object only while an effect of a cancel
// mode runs.
TEST(EffectCancelWatch, IsInTheApplicationOnlyWhileAnEffectOfACancelModeRuns) {
    // Taken before any run, so that each mode can be checked for leaving no object behind.
    const QObjectList before = QCoreApplication::instance()->children();
    for (short mode : {0, 1, 9}) {
        MemCanvas image(40, 10, RGB(255, 0, 0));
        MemCanvas screen(40, 10, RGB(0, 0, 255));
        std::vector<std::size_t> during;
        // The watch count is sampled at every pause, while the effect is running, so it shows the
        // watch during the run rather than before or after it.
        SetQuixEffectClock([&](int) { during.push_back(platform::win::InputWatchCount()); });
        BOOL canceled = FALSE;
        ASSERT_EQ(BltEffect(screen.dc(), 0, 0, image.dc(), 0, 0, 40, 10, 2, 1, 0, SRCCOPY, nullptr,
                            0, FALSE, 0, 0, "", mode, &canceled),
                  QUIX_OK);
        SetQuixEffectClock(nullptr);
        // Every one of the 19 samples must show exactly one watch for modes 1 and 9, and none for
        // mode 0.
        EXPECT_EQ(during, std::vector<std::size_t>(19, mode ? 1 : 0)) << "cancel mode " << mode;
        EXPECT_EQ(platform::win::InputWatchCount(), 0u) << "after cancel mode " << mode;
        EXPECT_EQ(QCoreApplication::instance()->children(), before)
            << "nothing of the library stays in the application object after cancel mode " << mode;
    }
}
