/*
 * Collects the text runs a widget tree paints by rendering it into a paint device whose engine
 * records each text item and throws away every other drawing. The engine follows the painter's
 * transform, pen and opacity through state updates, so each run's bounds land in the top widget's
 * coordinates and its colour carries the opacity. drawnTexts makes a device the size of the
 * widget, renders into it once and moves the recorded runs out.
 */
#include "support/DrawnTexts.h"

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>
#include <climits>
#include <cmath>

namespace {

class TextRunEngine final : public QPaintEngine {
public:
    TextRunEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyOpacity)
            opacity_ = state.opacity();
    }

    // Only the texts are kept: every other drawing is let go.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QFont font = item.font();
        // The square root of the determinant's magnitude is the uniform scale of the transform:
        // scaling both axes by 2 gives determinant 4, scale 2, so a 12 px font is recorded as 24
        // px.
        const qreal scale = std::sqrt(std::abs(transform_.determinant()));
        // Point sizes are turned into pixels at the same 96 dpi the device reports: 12 pt becomes
        // 12 * 96 / 72 = 16 px.
        const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        QColor ink = pen_.color();
        // Opacity multiplies into the alpha, so an opaque pen at opacity 0.5 is recorded with
        // alpha 0.5.
        ink.setAlphaF(float(ink.alphaF() * opacity_));
        // The painter names the widget it paints for, also while drawing into this device.
        const auto* widget = painter() ? dynamic_cast<const QWidget*>(painter()->device()) : nullptr;
        runs.push_back(
            {item.text(),
             transform_.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent())),
             size * scale, font.weight(), ink, !widget || widget->isEnabled()});
    }

    std::vector<DrawnText> runs;

private:
    QTransform transform_;
    QPen pen_;
    qreal opacity_ = 1;
};

class TextRunDevice final : public QPaintDevice {
public:
    explicit TextRunDevice(QSize size) : size_(size) {}
    ~TextRunDevice() override = default;

    // The engine is mutable because paintEngine is const yet must hand out a non-const engine.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& runs() { return engine_.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // Millimetres follow from 96 dpi: pixels * 25.4 / 96, written as * 254 / 960, so 960 px
        // gives 254 mm.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable TextRunEngine engine_;
};

} // namespace

std::vector<DrawnText> drawnTexts(QWidget& widget)
{
    TextRunDevice device(widget.size());
    widget.render(&device);
    // The runs are moved out before the local device, which owns the engine, is destroyed.
    return std::move(device.runs());
}
