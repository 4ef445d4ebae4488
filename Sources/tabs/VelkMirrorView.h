#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class RefreshCoalescer;
class VelkCameraManager;
namespace platform {
class CameraFrames;
} // namespace platform

// What the camera box shows: exactly one of the three.
enum class VelkMirrorState { preview, accessDenied, noCamera };
VelkMirrorState mirrorState(bool permissionDenied, bool cameraMissing);

// Where a picture of `picture` size lands to fill `box` with its aspect ratio kept:
// centred, as large as needed to cover the box, so whatever overflows is cropped.
// Empty when either size is empty.
QRectF aspectFillRect(const QSizeF& picture, const QSizeF& box);

// The live picture of a capture session in a rounded box: the newest frame, filling
// the box and cropped, never flipped or mirrored; nothing until frames arrive.
class VelkCameraPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 17;

    VelkCameraPreview(std::shared_ptr<platform::CameraFrames> frames, QWidget* parent = nullptr);

    // The frame shown now (null while black).
    QImage picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeFrame();
    void place();

    std::shared_ptr<platform::CameraFrames> frames_;
    QImage picture_;
    QPainterPath outline_;
    QTransform pictureTransform_;
};

// The Mirror tab: a live camera picture in a 315 × 207 black box beside a heading and
// a word on privacy. The camera runs only while the tab is on screen: showing it
// starts the camera, hiding or destroying it stops the session and gives the device
// back. It owns its camera manager; it does not use the store.
class VelkMirrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize boxSize{315, 207};

    explicit VelkMirrorView(QWidget* parent = nullptr);
    ~VelkMirrorView() override;

    VelkCameraManager& camera() const { return *camera_; }
    VelkMirrorState state() const { return state_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Symbol;
    QWidget* buildBox();
    QWidget* buildSideColumn();
    void refresh();
    void retranslate();
    void recolour();

    VelkCameraManager* camera_;
    RefreshCoalescer* refresh_;
    VelkMirrorState state_ = VelkMirrorState::preview;

    QWidget* box_ = nullptr;
    VelkCameraPreview* preview_ = nullptr;
    QWidget* denied_ = nullptr;
    Symbol* deniedSymbol_ = nullptr;
    QLabel* deniedText_ = nullptr;
    QPushButton* privacyButton_ = nullptr;
    QLabel* missingText_ = nullptr;
    Symbol* sideSymbol_ = nullptr;
    QLabel* sideText_ = nullptr;
};
