// The accents as a person sees them: every tab and the preview rendered by the snapshot
// scenes in light and dark. Texts drawn in an accent are taken from the drawing itself
// (their colour, size and weight) and measured against the surface found around them in
// the pixels; symbols, rings and other accent marks are found in the pixels alone.
#include "controls/ContrastRatio.h"
#include "support/DrawnTexts.h"
#include "tools/snapshot/SnapshotRender.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

double luminance(QRgb c) { return relativeLuminance(c); }
double contrast(QRgb a, QRgb b) { return contrastRatio(a, b); }

// Gold, pale gold and bronze, at any strength: a warm hue that is clearly coloured.
// The neutral surfaces, the ivory and muted texts and the bluish desktop are not.
bool accent(QRgb c)
{
    const QColor colour(c);
    const float hue = colour.hsvHueF() * 360, saturation = colour.hsvSaturationF(), value = colour.valueF();
    return hue >= 18 && hue <= 50 && saturation >= 0.2f && value >= 0.25f;
}

// The plain surface around `bounds`: the median, by luminance, of the pixels in a band
// `margin` wide around it that are not accent-coloured.
std::optional<QRgb> surfaceAround(const QImage& image, QRect bounds, int margin)
{
    std::vector<QRgb> around;
    const QRect band = bounds.adjusted(-margin, -margin, margin, margin) & image.rect();
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (!bounds.contains(x, y) && !accent(image.pixel(x, y)))
                around.push_back(image.pixel(x, y));
    if (around.empty())
        return std::nullopt;
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end(),
                     [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
    return around[around.size() / 2];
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
            const std::optional<QRgb> ground = surfaceAround(image, bounds, 3);
            if (!ground)
                continue;
            Mark mark{bounds, 0, *ground, 0};
            for (const QPoint& p : pixels) {
                const double ratio = contrast(image.pixel(p), *ground);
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

// Small text needs 4.5:1; large or bold text, symbols and the marks of a selection 3:1.
constexpr double kSmallText = 4.5;
constexpr double kLargeTextAndMarks = 3;

TEST_P(AccentContrastTest, EveryAccentTextAndMarkReadsInLightAndDark)
{
    const Surface& surface = GetParam();
    for (const bool light : {false, true}) {
        const char* look = light ? " light" : " dark";
        SnapshotRequest request{QString::fromLatin1(surface.scene), QStringLiteral("en"), light, surface.options};
        std::vector<Mark> marks;
        std::vector<DrawnText> texts;
        QImage image;
        QString error;
        ASSERT_TRUE(renderSnapshot(
            request,
            [&](QWidget& widget, const QImage& picture) {
                image = picture.convertToFormat(QImage::Format_RGB32); // over black, as X draws it unblended
                marks = accentMarks(image);
                texts = drawnTexts(widget);
            },
            &error))
            << qPrintable(error);
        const qreal scale = image.devicePixelRatio();

        double lowestSmall = 99, lowestOther = 99;
        std::vector<QRect> textAreas;
        for (const DrawnText& text : texts) {
            const QRect area =
                (QRectF(text.bounds.topLeft() * scale, text.bounds.size() * scale).toAlignedRect()) & image.rect();
            textAreas.push_back(area);
            // A control that is switched off (a preset while the timer runs) is dimmed on
            // purpose; readability rules leave inactive controls out.
            if (area.isEmpty() || !text.enabled || text.ink.alpha() == 0 || !accent(text.ink.rgb()) ||
                text.text.trimmed().isEmpty())
                continue;
            const std::optional<QRgb> ground = surfaceAround(image, area, 2);
            if (!ground)
                continue;
            const double ratio = contrast(over(text.ink, *ground), *ground);
            double& lowest = text.large() ? lowestOther : lowestSmall;
            lowest = std::min(lowest, ratio);
            EXPECT_GE(ratio, text.large() ? kLargeTextAndMarks : kSmallText)
                << surface.name << look << ": \"" << qPrintable(text.text) << "\" (" << text.pixelSize << " px, weight "
                << text.weight << ") in " << qPrintable(text.ink.name(QColor::HexArgb)) << " on "
                << qPrintable(QColor(*ground).name()) << " at " << area.x() << ", " << area.y();
        }
        // The marks that are no text: symbols, rings, dots, tracks.
        for (const Mark& m : marks) {
            if (std::any_of(textAreas.begin(), textAreas.end(),
                            [&](const QRect& area) { return area.contains(m.bounds.center()); }))
                continue;
            lowestOther = std::min(lowestOther, m.ratio);
            EXPECT_GE(m.ratio, kLargeTextAndMarks)
                << surface.name << look << ": the mark at (" << m.bounds.x() << ", " << m.bounds.y() << ") "
                << m.bounds.width() << "x" << m.bounds.height() << " in " << qPrintable(QColor(m.ink).name()) << " on "
                << qPrintable(QColor(m.ground).name());
        }
        std::printf("%s%s: lowest small accent text %.2f:1, lowest symbol or large text %.2f:1\n", surface.name, look,
                    lowestSmall == 99 ? 0.0 : lowestSmall, lowestOther == 99 ? 0.0 : lowestOther);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, AccentContrastTest, testing::ValuesIn(surfaces()),
                         [](const testing::TestParamInfo<Surface>& surface) {
                             QString name = QString::fromLatin1(surface.param.name);
                             return name.remove(QLatin1Char('-')).toStdString();
                         });

} // namespace
