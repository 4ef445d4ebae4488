// The accents as a person sees them: every tab and the preview rendered by the snapshot
// scenes in light and dark, the gold-family texts and symbols found in the pixels, and
// each measured against the surface right around it.
#include "tools/snapshot/SnapshotRender.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(QRgb c)
{
    return 0.2126 * linear(qRed(c) / 255.0) + 0.7152 * linear(qGreen(c) / 255.0) + 0.0722 * linear(qBlue(c) / 255.0);
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Gold, pale gold and bronze, at any strength: a warm hue that is clearly coloured.
// The neutral surfaces, the ivory and muted texts and the bluish desktop are not.
bool accent(QRgb c)
{
    const QColor colour(c);
    const float hue = colour.hsvHueF() * 360, saturation = colour.hsvSaturationF(), value = colour.valueF();
    return hue >= 18 && hue <= 50 && saturation >= 0.2f && value >= 0.25f;
}

struct Mark {
    QRect bounds;
    QRgb ink;
    QRgb ground;
    double ratio;
};

// The gold-family shapes of `image` (glyphs, symbols, rings), each with its strongest
// pixel and the median of the plain surface around it. Solid fills (filled capsules,
// artwork stand-ins) are backgrounds, not marks; hairlines one pixel wide are the borders
// of selected surfaces, which keep their pale gold. Both are left out.
std::vector<Mark> accentMarks(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32); // over black, as X draws it unblended
    const int w = image.width(), h = image.height();
    std::vector<char> isAccent(size_t(w) * h), seen(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            isAccent[size_t(y) * w + x] = accent(image.pixel(x, y));
    const auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && isAccent[size_t(y) * w + x]; };

    std::vector<Mark> marks;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (!at(x0, y0) || seen[size_t(y0) * w + x0])
                continue;
            std::vector<QPoint> pixels{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            for (size_t i = 0; i < pixels.size(); ++i)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = pixels[i].x() + dx, y = pixels[i].y() + dy;
                        if (at(x, y) && !seen[size_t(y) * w + x]) {
                            seen[size_t(y) * w + x] = 1;
                            pixels.emplace_back(x, y);
                        }
                    }
            if (pixels.size() < 8)
                continue;
            int solid = 0;
            QRect bounds;
            for (const QPoint& p : pixels) {
                bounds |= QRect(p, QSize(1, 1));
                bool inside = true;
                for (int dy = -2; dy <= 2 && inside; ++dy)
                    for (int dx = -2; dx <= 2 && inside; ++dx)
                        inside = at(p.x() + dx, p.y() + dy);
                solid += inside;
            }
            if (solid * 3 > int(pixels.size()) ||
                pixels.size() * 10 <= size_t(std::max(bounds.width(), bounds.height())) * 16)
                continue;
            std::vector<QRgb> around;
            const QRect ring = bounds.adjusted(-3, -3, 3, 3) & image.rect();
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                for (int x = ring.left(); x <= ring.right(); ++x)
                    if (!at(x, y))
                        around.push_back(image.pixel(x, y));
            if (around.empty())
                continue;
            std::sort(around.begin(), around.end(), [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
            const QRgb ground = around[around.size() / 2];
            Mark mark{bounds, 0, ground, 0};
            for (const QPoint& p : pixels) {
                const double ratio = contrast(image.pixel(p), ground);
                if (ratio > mark.ratio) {
                    mark.ratio = ratio;
                    mark.ink = image.pixel(p);
                }
            }
            marks.push_back(mark);
        }
    }
    return marks;
}

struct Surface {
    const char* name;
    const char* scene;
    QMap<QString, QString> options;
};

std::vector<Surface> surfaces()
{
    const QMap<QString, QString> playing{{"playing", "1"}, {"title", "So What"}, {"artist", "Miles Davis"}};
    std::vector<Surface> all{
        {"Preview", "preview", {{"playing", "1"}, {"pinned", "1"}, {"running", "1"}, {"files", "2"}, {"events", "2"}}},
        {"DownloadsInProgress", "tab:downloads", {{"state", "some"}}},
        {"FocusRunning", "tab:focus", {{"state", "running"}, {"dnd", "1"}}},
        {"CalendarWeek", "tab:calendar", {{"state", "week"}}},
        {"CalendarForm", "tab:calendar", {{"state", "form"}}},
    };
    for (const char* tab :
         {"Music", "Shelf", "Clipboard", "Notes", "To-dos", "Focus", "Calendar", "Downloads", "Mirror", "Settings"}) {
        QMap<QString, QString> options = playing;
        options.insert(QStringLiteral("tab"), QString::fromLatin1(tab));
        all.push_back({tab, "expanded", options});
    }
    return all;
}

class AccentContrastTest : public testing::TestWithParam<Surface> {};

// What symbols, large or bold text and the marks of a selection need. Small accent texts
// need 4.5:1; the lowest figure of each surface is printed to show where they stand.
constexpr double kLegible = 3;

TEST_P(AccentContrastTest, EveryAccentMarkReadsInLightAndDark)
{
    const Surface& surface = GetParam();
    for (const bool light : {false, true}) {
        SnapshotRequest request{QString::fromLatin1(surface.scene), QStringLiteral("en"), light, surface.options};
        std::vector<Mark> marks;
        QString error;
        ASSERT_TRUE(renderSnapshot(
            request, [&](QWidget&, const QImage& picture) { marks = accentMarks(picture); }, &error))
            << qPrintable(error);
        double lowest = 99;
        for (const Mark& m : marks) {
            lowest = std::min(lowest, m.ratio);
            EXPECT_GE(m.ratio, kLegible) << surface.name << (light ? " light" : " dark") << ": the mark at ("
                                         << m.bounds.x() << ", " << m.bounds.y() << ") " << m.bounds.width() << "x"
                                         << m.bounds.height() << " in " << qPrintable(QColor(m.ink).name()) << " on "
                                         << qPrintable(QColor(m.ground).name());
        }
        std::printf("%s %s: %zu accent marks, lowest %.2f:1\n", surface.name, light ? "light" : "dark", marks.size(),
                    marks.empty() ? 0.0 : lowest);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, AccentContrastTest, testing::ValuesIn(surfaces()),
                         [](const testing::TestParamInfo<Surface>& surface) {
                             QString name = QString::fromLatin1(surface.param.name);
                             return name.remove(QLatin1Char('-')).toStdString();
                         });

} // namespace
