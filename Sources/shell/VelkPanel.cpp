#include "shell/VelkPanel.h"

#include "controls/VelkTopAttachedShape.h"
#include "platform/WindowSystem.h"

#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

VelkPanel::VelkPanel(platform::WindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      windowSystem_(windowSystem)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Velk"));
    // The window system's hints go on before the window is first shown.
    winId();
    windowSystem_.preparePanel(*windowHandle());
    windowHandle()->installEventFilter(this);
}

void VelkPanel::setOutline(qreal cornerRadius)
{
    cornerRadius_ = cornerRadius;
    masked_ = !windowSystem_.composites();
    applyOutline();
    // The content draws differently with and without the mask.
    update();
}

void VelkPanel::takeKeyboard() { windowSystem_.activate(*windowHandle()); }

void VelkPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyOutline();
}

// Without a compositor the window is cut to the outline. With one, the corners blend,
// and a compositor that blurs behind windows (KWin) is asked to blur inside the outline.
void VelkPanel::applyOutline()
{
    const QPainterPath outline = VelkTopAttachedShape(cornerRadius_).path(QRectF(rect()));
    if (masked_) {
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
        if (blurred_)
            windowSystem_.setBlurBehind(*windowHandle(), QRegion());
        blurred_ = false;
        return;
    }
    if (!mask().isEmpty())
        clearMask();
    const qreal dpr = devicePixelRatioF();
    windowSystem_.setBlurBehind(*windowHandle(),
                                QRegion(outline.toFillPolygon(QTransform::fromScale(dpr, dpr)).toPolygon()));
    blurred_ = true;
}

// Window managers need not focus a panel on a click (some never focus docks). A press on a
// text field asks for the focus explicitly, each time: Qt may take the panel for active where
// the window manager never focused it. Other presses leave the focus where it is.
bool VelkPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        for (QWidget* w = childAt(press->position().toPoint()); w && w != this; w = w->parentWidget()) {
            if (w->testAttribute(Qt::WA_InputMethodEnabled) && (w->focusPolicy() & Qt::ClickFocus)) {
                takeKeyboard();
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
