/*
 * Compares a drawn image pixel by pixel with a PNG in the source tree, or writes the drawn image
 * as that PNG when KESTO_UPDATE_REFERENCES asks for it. MatchesReference and MatchesPicture differ
 * only in where the reference lies; both go through Matches. On any failure Matches saves the
 * drawn image under the build folder's test-output, named after the reference. When too many
 * pixels differ it also saves a picture of the differences there.
 */
#include "tests/support/reference_image.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "tests/support/test_support.h"

namespace testing_support {

namespace {

std::filesystem::path ReferencePath(const std::string& name) {
    return std::filesystem::path(SourceDir()) / "tests" / "fixtures" / (name + ".png");
}

std::filesystem::path OutputPath(const std::string& name, const char* suffix) {
    return std::filesystem::path(KESTO_BINARY_DIR) / "test-output" / (name + suffix);
}

bool Save(const QImage& image, const std::filesystem::path& path) {
    std::error_code ec;
    // Parent folders are created so that names with slashes, such as "quixcore/gradient-0", work.
    // A failure here is ignored and shows up as the save failing.
    std::filesystem::create_directories(path.parent_path(), ec);
    return image.save(QString::fromStdString(path.string()), "PNG");
}

bool Updating() {
    const char* v = std::getenv("KESTO_UPDATE_REFERENCES");
    // Any non-empty value but "0" turns updating on: "1" or "yes" do, while "" and "0" don't.
    return v && *v && std::string(v) != "0";
}

// The comparison with the picture at `reference`; `name` names the drawn images it writes.
::testing::AssertionResult Matches(const QImage& actualIn, const std::filesystem::path& reference,
                                   const std::string& name, Tolerance tolerance) {
    if (actualIn.isNull()) return ::testing::AssertionFailure() << "no image drawn for " << name;
    // Both images are compared in RGB32, so a reference saved in another format can still match;
    // alpha never enters the comparison.
    QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    if (Updating()) {
        if (!Save(actual, reference)) {
            return ::testing::AssertionFailure() << "cannot write the reference " << reference;
        }
        std::cerr << "reference written: " << reference.string() << "\n";
        return ::testing::AssertionSuccess();
    }
    QImage expected(QString::fromStdString(reference.string()));
    auto fail = [&](const std::string& why) {
        const auto out = OutputPath(name, ".actual.png");
        Save(actual, out);
        return ::testing::AssertionFailure()
               << why << "; drawn image: " << out.string()
               << " (KESTO_UPDATE_REFERENCES=1 makes it the reference)";
    };
    // A missing or unreadable reference fails like a mismatch, and the drawn image is still saved.
    if (expected.isNull()) return fail("no reference " + reference.string());
    expected = expected.convertToFormat(QImage::Format_RGB32);
    if (expected.size() != actual.size()) {
        std::ostringstream s;
        s << "size " << actual.width() << "x" << actual.height() << " instead of "
          << expected.width() << "x" << expected.height();
        return fail(s.str());
    }
    QImage diff(actual.size(), QImage::Format_RGB32);
    long long differing = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // A pixel's difference is its largest channel difference. For example, (200,100,50)
            // against (195,104,50) gives 5, which counts as differing under a channel tolerance of
            // 4.
            int delta =
                std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                          std::abs(qBlue(a[x]) - qBlue(e[x]))});
            worst = std::max(worst, delta);
            bool differs = delta > tolerance.channel;
            differing += differs;
            // Matching pixels become a dimmed grey of the reference, between 64 and 191, so that
            // pure red marks the differing ones.
            int grey = qGray(e[x]) / 2 + 64;
            d[x] = differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
        }
    }
    const long long pixels = static_cast<long long>(actual.width()) * actual.height();
    // The allowed count truncates: 10,000 pixels with fraction 0.01 allow 100 to differ. With the
    // default fraction 0, a single differing pixel fails.
    if (differing > static_cast<long long>(tolerance.fraction * pixels)) {
        Save(diff, OutputPath(name, ".diff.png"));
        std::ostringstream s;
        s << differing << " of " << pixels << " pixels differ from " << reference.string()
          << " (largest channel difference " << worst << ")";
        return fail(s.str());
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult MatchesReference(const QImage& actual, const std::string& name,
                                            Tolerance tolerance) {
    return Matches(actual, ReferencePath(name), name, tolerance);
}

::testing::AssertionResult MatchesPicture(const QImage& actual, const std::string& path,
                                          Tolerance tolerance) {
    // "docs/cursors.png" gives the name "docs/cursors", so its outputs go to
    // test-output/docs/cursors.actual.png and .diff.png.
    std::string name = std::filesystem::path(path).replace_extension().string();
    return Matches(actual, std::filesystem::path(SourceDir()) / path, name, tolerance);
}

}  // namespace testing_support
