/*
 * Builds the Mirror tab: a fixed-size black rounded box beside a column with a heading, a symbol
 * and a privacy note. Inside the box a stacked layout holds three pages: the live camera preview,
 * a denied-access page with a button to the privacy settings, and a no-camera message. A
 * VelkCameraManager owned by the view reports permission and camera state; its two change signals
 * drive refresh(), which picks the page through mirrorState(). The camera starts when the tab is
 * shown and stops when it is hidden or destroyed. VelkCameraPreview repaints each frame from the
 * shared CameraFrames, scaled to fill the box and cut to its rounded outline.
 */
#include "tabs/VelkMirrorView.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSymbols.h"
#include "platform/Camera.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkCameraManager.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {

// The system's default text size, which the box's texts and button keep.
constexpr int kDefaultTextSize = 13;

// Sets both roles, so one helper colours labels (WindowText) and the push button (ButtonText).
void setTextAndButtonColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLabel* makeLabel(const QString& name, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(VelkFont::system(pixelSize));
    // Plain text: the translated strings are shown literally and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The black box the picture or its message sits in.
class CameraBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The outline is cached on resize and only filled when painting.
        outline_ = VelkRoundedShape(VelkCameraPreview::cornerRadius).path(rect());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline_, Qt::black);
    }

private:
    QPainterPath outline_;
};

} // namespace

VelkMirrorState mirrorState(bool permissionDenied, bool cameraMissing)
{
    // Denial wins: with both flags set the state is accessDenied.
    if (permissionDenied)
        return VelkMirrorState::accessDenied;
    if (cameraMissing)
        return VelkMirrorState::noCamera;
    return VelkMirrorState::preview;
}

// Scales by the larger of the two ratios, so the picture covers the whole box and overflows on one
// axis. A 1280 by 720 picture in a 300 by 240 box scales by 0.333 to 426.7 by 240, at x −63.3 and
// y 0. An empty size gives an empty rectangle.
QRectF aspectFillRect(const QSizeF& picture, const QSizeF& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF size = picture * scale;
    return {(box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(), size.height()};
}

// A symbol as tall as text of a given size, in one colour.
class VelkMirrorView::Symbol : public QWidget {
public:
    Symbol(QString name, qreal textSize, QWidget* parent) : QWidget(parent), name_(std::move(name))
    {
        // A square whose side is the symbol size for the text size, rounded up.
        const int side = qCeil(VelkSymbols::side(textSize));
        setFixedSize(side, side);
        // Clicks pass through to whatever lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(const QColor& colour)
    {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VelkSymbols::paint(p, name_, rect(), colour_);
    }

private:
    QString name_;
    QColor colour_;
};

// --- VelkCameraPreview ---

VelkCameraPreview::VelkCameraPreview(std::shared_ptr<platform::CameraFrames> frames, QWidget* parent)
    : QWidget(parent), frames_(std::move(frames))
{
    setObjectName(QStringLiteral("cameraPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Connected before the first take, so a frame that changes just after is not missed.
    connect(frames_.get(), &platform::CameraFrames::changed, this, &VelkCameraPreview::takeFrame);
    // Shows the current frame at once instead of waiting for the next change.
    takeFrame();
}

void VelkCameraPreview::takeFrame()
{
    const QSize before = picture_.size();
    picture_ = frames_->current();
    // The fit only changes with the picture's size, so the transform is rebuilt only then; every
    // frame is repainted.
    if (picture_.size() != before)
        place();
    update();
}

void VelkCameraPreview::resizeEvent(QResizeEvent*)
{
    outline_ = VelkRoundedShape(cornerRadius).path(rect());
    place();
}

void VelkCameraPreview::place()
{
    // The picture's own left stays on the left whatever the layout direction: the
    // preview is what the camera sends, not a mirror image made here.
    const QRectF target = aspectFillRect(picture_.size(), size());
    // Maps picture pixels onto the fill rectangle: translate to its corner, then scale. An empty
    // target, such as before any frame, leaves the identity.
    pictureTransform_ = target.isEmpty()
                            ? QTransform()
                            : QTransform::fromTranslate(target.x(), target.y())
                                  .scale(target.width() / picture_.width(), target.height() / picture_.height());
}

void VelkCameraPreview::paintEvent(QPaintEvent*)
{
    // Before any frame, only the black box beneath shows.
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The picture as the brush of the rounded outline: smooth corners, cropped edges.
    QBrush brush(picture_);
    brush.setTransform(pictureTransform_);
    p.fillPath(outline_, brush);
}

// --- VelkMirrorView ---

VelkMirrorView::VelkMirrorView(QWidget* parent)
    : QWidget(parent), camera_(new VelkCameraManager(this)), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("mirror"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    // The box keeps its fixed size and is centred vertically; the side column takes the remaining
    // width.
    row->addWidget(buildBox(), 0, Qt::AlignVCenter);
    auto* side = buildSideColumn();
    row->addWidget(side, 1);

    // Only these two signals change the page; frames go straight to the preview.
    refresh_->watch(camera_, &VelkCameraManager::permissionDeniedChanged);
    refresh_->watch(camera_, &VelkCameraManager::cameraMissingChanged);
    // Texts, colours and page are set once here; afterwards they follow language, palette and
    // camera changes.
    retranslate();
    recolour();
    refresh();
}

// Closing the panel may take the tab down without hiding it first.
VelkMirrorView::~VelkMirrorView()
{
    // Stops only if a preview was asked for, matching the check in hideEvent().
    if (camera_->wantsPreview())
        camera_->stop();
}

QWidget* VelkMirrorView::buildBox()
{
    box_ = new CameraBox(this);
    box_->setObjectName(QStringLiteral("cameraBox"));
    box_->setFixedSize(boxSize);
    auto* stack = new QStackedLayout(box_);
    stack->setContentsMargins(0, 0, 0, 0);

    // The preview shares the session's frame source and is the stack's first page, shown by
    // default.
    preview_ = new VelkCameraPreview(camera_->session()->frames(), box_);
    stack->addWidget(preview_);

    denied_ = new QWidget(box_);
    denied_->setObjectName(QStringLiteral("permissionDenied"));
    auto* deniedColumn = new QVBoxLayout(denied_);
    deniedColumn->setSpacing(9);
    deniedColumn->addStretch(1);
    deniedSymbol_ = new Symbol(QStringLiteral("camera.slash"), 25, denied_);
    deniedColumn->addWidget(deniedSymbol_, 0, Qt::AlignHCenter);
    deniedText_ = makeLabel(QStringLiteral("permissionDeniedText"), 12, denied_);
    deniedText_->setAlignment(Qt::AlignCenter);
    deniedColumn->addWidget(deniedText_, 0, Qt::AlignHCenter);
    privacyButton_ = new QPushButton(denied_);
    privacyButton_->setObjectName(QStringLiteral("openPrivacySettings"));
    privacyButton_->setFont(VelkFont::system(kDefaultTextSize));
    privacyButton_->setFlat(true);
    privacyButton_->setCursor(Qt::PointingHandCursor);
    // Plain: the title alone, no bezel.
    privacyButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"
                                                 "QPushButton:pressed { color: %1; }")
                                      .arg(VelkPalette::bronze().name()));
    // The button asks the manager to open the privacy settings; the view does not change state on
    // the click.
    connect(privacyButton_, &QPushButton::clicked, camera_, &VelkCameraManager::openPrivacySettings);
    deniedColumn->addWidget(privacyButton_, 0, Qt::AlignHCenter);
    deniedColumn->addStretch(1);
    stack->addWidget(denied_);

    missingText_ = makeLabel(QStringLiteral("cameraMissing"), kDefaultTextSize, box_);
    missingText_->setAlignment(Qt::AlignCenter);
    stack->addWidget(missingText_);
    return box_;
}

QWidget* VelkMirrorView::buildSideColumn()
{
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new VelkSectionHeading(QStringLiteral("Mirror"),
                                             QStringLiteral("A quick preview before your next call."), side));
    sideSymbol_ = new Symbol(QStringLiteral("video.badge.waveform"), 28, side);
    column->addWidget(sideSymbol_, 0, Qt::AlignLeading);
    sideText_ = makeLabel(QStringLiteral("privacyNote"), 11, side);
    sideText_->setWordWrap(true);
    column->addWidget(sideText_);
    column->addStretch(1);
    return side;
}

void VelkMirrorView::refresh()
{
    state_ = mirrorState(camera_->permissionDenied(), camera_->cameraMissing());
    // box_'s layout is always the QStackedLayout made in buildBox(), which makes the cast valid.
    auto* stack = static_cast<QStackedLayout*>(box_->layout());
    switch (state_) {
    case VelkMirrorState::preview: stack->setCurrentWidget(preview_); break;
    case VelkMirrorState::accessDenied: stack->setCurrentWidget(denied_); break;
    case VelkMirrorState::noCamera: stack->setCurrentWidget(missingText_); break;
    }
}

void VelkMirrorView::retranslate()
{
    deniedText_->setText(VelkLanguage::text(QStringLiteral("Camera access denied")));
    privacyButton_->setText(VelkLanguage::text(QStringLiteral("Open Privacy Settings")));
    missingText_->setText(VelkLanguage::text(QStringLiteral("No camera found")));
    sideText_->setText(
        VelkLanguage::text(QStringLiteral("The camera stream stays on your Mac. No photos or video are recorded.")));
}

void VelkMirrorView::recolour()
{
    // The box is black in both appearances, so its contents stay ivory's dark form.
    const QColor onBlack = VelkPalette::ivory(false);
    deniedSymbol_->setColour(onBlack);
    setTextAndButtonColour(deniedText_, onBlack);
    setTextAndButtonColour(missingText_, onBlack);
    // The privacy button is gold; its pressed colour, bronze, comes from the style sheet.
    setTextAndButtonColour(privacyButton_, VelkPalette::gold());
    sideSymbol_->setColour(VelkPalette::paleGoldInk());
    setTextAndButtonColour(sideText_, VelkPalette::muted());
}

void VelkMirrorView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A language change and a palette change are handled apart; the other events need nothing
    // here.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (VelkPalette::changedBy(event))
        recolour();
}

void VelkMirrorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starts only when no preview is wanted yet, so a repeated show does not start the camera
    // twice.
    if (!camera_->wantsPreview()) {
        camera_->start();
        refresh(); // the preview at once, not what the last showing decided
    }
}

void VelkMirrorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the tab releases the camera; the next show starts it again.
    if (camera_->wantsPreview())
        camera_->stop();
}
