#pragma once

#include <QWidget>

namespace platform {
class WindowSystem;
}

// The notch panel: a frameless, shadowless, translucent top-level window above normal
// windows, on every virtual desktop, without taskbar entry, that the user cannot move. It
// appears without taking the keyboard focus, yet takes it when a text field in it is
// clicked. Everything visible is drawn by its content.
class VelkPanel final : public QWidget {
    Q_OBJECT

public:
    explicit VelkPanel(platform::WindowSystem& windowSystem);

    // The corner radius of the outline the content draws now. Where nothing blends
    // translucent windows, the window is cut to that outline, so no black corners show
    // around it; where something does, the blur behind the window is asked for inside it.
    void setOutline(qreal cornerRadius);
    // The keyboard to the panel, on the user's action.
    void takeKeyboard();
    bool masked() const { return masked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOutline();

    platform::WindowSystem& windowSystem_;
    qreal cornerRadius_ = 0;
    bool masked_ = false;
    bool blurred_ = false;
};
