// The Mirror and Settings tabs, each at the tab view's 640 × 263 on the panel's
// backdrop, with the panel's paddings around it.
#include "tools/snapshot/Snapshot.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkPalette.h"
#include "platform/Camera.h"
#include "store/VelkCameraManager.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "support/FakeCamera.h"
#include "tabs/VelkMirrorView.h"
#include "tabs/VelkSettingsView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr QSize kTabView{640, 263};
constexpr int kSide = 22, kTop = 14, kBottom = 10;

// The part of the expanded panel around a tab view: a desktop colour behind the
// backdrop, the view in its paddings. The root's layout direction comes with it.
QWidget* panelAround(QWidget* (*build)(SnapshotContext&, QWidget*), SnapshotContext& context)
{
    auto* window = new QWidget;
    window->resize(kTabView.width() + 2 * kSide, kTabView.height() + kTop + kBottom);
    window->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(200, 205, 214) : QColor(38, 44, 58));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* backdrop = new VelkLiquidBackdrop(
        [](const QRectF& rect) {
            QPainterPath path;
            path.addRect(rect);
            return path;
        },
        VelkPalette::lightMode(), window);
    backdrop->setGeometry(window->rect());
    QWidget* view = build(context, window);
    view->setGeometry(QRect(QPoint(kSide, kTop), kTabView));
    return window;
}

// A stand-in for a camera's picture, 640 × 480: a room with a window on the left and
// a lamp on the right, someone in the middle. Its left must stay left on screen.
QImage cameraPicture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 480);
    wall.setColorAt(0, QColor(86, 98, 112));
    wall.setColorAt(1, QColor(52, 50, 54));
    p.fillRect(image.rect(), wall);
    p.fillRect(QRect(28, 40, 150, 230), QColor(182, 208, 226));
    p.setPen(QPen(QColor(70, 76, 86), 8));
    p.drawLine(103, 40, 103, 270);
    p.drawLine(28, 155, 178, 155);
    QRadialGradient lamp(560, 120, 140);
    lamp.setColorAt(0, QColor(255, 214, 150, 220));
    lamp.setColorAt(1, QColor(255, 214, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(560, 120), 140, 140);
    p.setBrush(QColor(214, 170, 140));
    p.drawEllipse(QPointF(330, 210), 70, 86);
    p.setBrush(QColor(58, 46, 42));
    p.drawChord(QRectF(256, 114, 148, 110), 0, 180 * 16);
    p.setBrush(QColor(40, 64, 96));
    p.drawRoundedRect(QRectF(190, 320, 280, 220), 90, 90);
    return image;
}

QWidget* buildMirror(SnapshotContext& context, QWidget* parent)
{
    // Installed for the life of the tool: the view takes its camera from here.
    static auto camera = std::make_shared<FakeCamera>();
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("preview"));
    if (state == QLatin1String("denied"))
        camera->status = platform::CameraAuthorization::denied;
    camera->device->present = state != QLatin1String("missing");
    platform::setDefaultCameraFactory([] { return camera; });

    auto* view = new VelkMirrorView(parent);
    if (state == QLatin1String("preview") && !context.flag(QStringLiteral("black")))
        view->camera().session()->frames()->publish(cameraPicture());
    return view;
}

QWidget* buildSettings(SnapshotContext& context, QWidget* parent)
{
    VelkStore& store = context.store;
    if (context.flag(QStringLiteral("notch")))
        store.setNativeNotchSize(QSizeF(186.7, 38.2));
    if (context.flag(QStringLiteral("updater")))
        store.setCanCheckForUpdates(true);
    if (context.options.contains(QStringLiteral("width")))
        store.setCompactWidth(context.number(QStringLiteral("width"), 240));
    store.setStartAtLogin(context.flag(QStringLiteral("login")));
    auto* view = new VelkSettingsView(store, parent);
    if (context.option(QStringLiteral("scroll")) == QLatin1String("end")) {
        auto* bar = view->findChild<QScrollArea*>(QStringLiteral("scroll"))->verticalScrollBar();
        QTimer::singleShot(0, bar, [bar] { bar->setValue(bar->maximum()); });
    }
    return view;
}

} // namespace

VELK_SNAPSHOT_SCENE("tab:mirror", "the Mirror tab; --set state=preview|denied|missing, black=1 for no frame yet")
{
    return panelAround(&buildMirror, context);
}

VELK_SNAPSHOT_SCENE("tab:settings", "the Settings tab; --set notch=1, updater=1, login=1, width=N, scroll=end")
{
    return panelAround(&buildSettings, context);
}
