// The test container's form on a real X display: what the screen shows of it is the picture the
// container writes of its form.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "tests/support/server_input.h"
#include "tests/support/test_support.h"

TEST(TestContainerOnX11, TheScreenShowsTheSeeThroughControlOverItsFormAsTheContainerWritesIt) {
    testing_support::TempDir dir;
    // The variable holds only for this test's scope, and the container started below inherits it,
    // so the registration it makes goes to a file inside the temporary directory.
    testing_support::ScopedEnv store{"KESTO_REGISTRY", dir / "registry.reg"};
    std::string picture = dir / "form.png";
    QProcess container;
    // The trailing sleep keeps the form on screen long after the picture is written, so the grab
    // below sees a live window; the test kills the container itself once it is done.
    container.start(
        TESTCONTAINER_PATH,
        {"--gui", QString("register ") + SHAPECTL_PATH, "form 160 100 &H00808000&",
         "create Lumorax.QuixShape.Brenic Shape1", "mode run", "set Shape 7", "set BackStyle 2",
         "set BackColor &H0000FFFF&", "set BorderWidth 2", "place 20 10 120 80", "wait",
         QString::fromStdString("picture " + picture), "sleep 20000"});
    ASSERT_TRUE(container.waitForStarted());
    QString out;
    // Captures the form's screen origin from the line the picture command prints; the signs are
    // allowed because a form may sit partly off screen.
    QRegularExpression wrote("wrote \\S+ \\(form at (-?\\d+) (-?\\d+)\\)");
    QRegularExpressionMatch match;
    QElapsedTimer clock;
    clock.start();
    // Polls for at most 15 seconds in 200 ms waits and matches the whole accumulated output each
    // time, so a line split across two reads still matches.
    while (clock.elapsed() < 15000 && !(match = wrote.match(out)).hasMatch()) {
        container.waitForReadyRead(200);
        out += QString::fromUtf8(container.readAllStandardOutput());
    }
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    QImage written(QString::fromStdString(picture));
    ASSERT_FALSE(written.isNull());
    QTest::qWait(300);  // the window system has shown the last paint
    // Grabs from the root window at the reported origin, at exactly the written picture's size,
    // and converts to RGB32 so the two images give comparable pixel values.
    QImage screen = QGuiApplication::primaryScreen()
                        ->grabWindow(0, match.captured(1).toInt(), match.captured(2).toInt(),
                                     written.width(), written.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
    container.kill();
    container.waitForFinished();
    // Kept beside the written picture so a failing comparison can be inspected.
    screen.save(QString::fromStdString(dir / "screen.png"));
    ASSERT_EQ(screen.size(), written.size());
    int differing = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            // Only the colour bits are compared, since the alpha byte can differ between the grab
            // and the file; every mismatch is counted so a failure reports how many pixels differ.
            if ((screen.pixel(x, y) & 0xFFFFFF) != (written.pixel(x, y) & 0xFFFFFF)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // The star is translucent: the form's teal shows through its yellow.
    EXPECT_EQ(written.pixel(80, 55) & 0xFFFFFF, qRgb(127, 191, 64) & 0xFFFFFF);
}

TEST(TestContainerOnX11, AClickOnTheControlThroughTheServerReachesTheContainersEventLog) {
    testing_support::ServerInput input;
    if (!input.Usable()) GTEST_SKIP() << "the X server has no test extension";
    testing_support::TempDir dir;
    testing_support::ScopedEnv store{"KESTO_REGISTRY", dir / "registry.reg"};
    std::string picture = dir / "form.png";
    QProcess container;
    container.start(TESTCONTAINER_PATH,
                    {"--gui", QString("register ") + SHAPECTL_PATH, "form 160 100",
                     "create Lumorax.QuixShape.Brenic Shape1", "mode run", "set BackStyle 1",
                     "place 20 10 120 80", "wait", "sleep 300", "wait",
                     QString::fromStdString("picture " + picture), "sleep 20000"});
    ASSERT_TRUE(container.waitForStarted());
    QString out;
    // Shares out with its caller, so each later wait also searches lines read by earlier ones; on
    // timeout it returns a match that has no hit.
    auto waitFor = [&](const QRegularExpression& re) {
        QElapsedTimer clock;
        clock.start();
        QRegularExpressionMatch m;
        while (clock.elapsed() < 15000 && !(m = re.match(out)).hasMatch()) {
            container.waitForReadyRead(200);
            out += QString::fromUtf8(container.readAllStandardOutput());
        }
        return m;
    };
    QRegularExpressionMatch form = waitFor(QRegularExpression("form at (-?\\d+) (-?\\d+)\\)"));
    ASSERT_TRUE(form.hasMatch()) << out.toStdString();
    const QPoint origin(form.captured(1).toInt(), form.captured(2).toInt());
    QTest::qWait(300);
    // Form point (60, 40) lies 40 right and 30 down from the control's corner at (20, 10), which
    // is why the mouse events below expect 40 30.
    input.Click(origin + QPoint(60, 40));  // inside the control at (20, 10)-(120, 80)
    QRegularExpressionMatch click = waitFor(QRegularExpression("event Shape1\\.Click\\n"));
    // The click wait has ended, so the output holds everything the checks below search.
    container.kill();
    container.waitForFinished();
    ASSERT_TRUE(click.hasMatch()) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("event Shape1\\.MouseDown 1 0 40 30\\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("event Shape1\\.MouseUp 1 0 40 30\\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains("event Shape1.GotFocus\n")) << out.toStdString();
}
