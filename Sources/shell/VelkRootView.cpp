/*
 * Owns the compact pill, the preview and the expanded panel, and shows the one that the store's
 * flags call for. refresh runs at construction and by a coalescer on the store's expanded,
 * preview, language and light signals. It applies the language and the look, then calls present
 * when velkPresentation gives a new state. present makes the incoming surface on demand and either
 * settles it at once (the first time) or cross-fades it against the outgoing one, with opacity
 * animations kept in fades_. settle drops the effect and, for a faded-out preview or panel, clears
 * its pointer and deletes it; adopted surfaces are re-centred whenever they or this view resize.
 */
#include "shell/VelkRootView.h"

#include "shell/VelkCompactSurface.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkPreviewView.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

VelkRootView::VelkRootView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("VelkRootView"));
    setAttribute(Qt::WA_NoSystemBackground);
    compact_ = new VelkCompactSurface(store_, this);
    // The pill is made at once and lives as long as the view; surfaceFor makes the other two.
    adopt(compact_);

    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    for (auto signal : {&VelkStore::expandedChanged, &VelkStore::previewChanged, &VelkStore::languageSelectionChanged,
                        &VelkStore::isLightChanged})
        coalescer_->watch(&store_, signal);
    // presentation_ is still empty here, so this first present runs unanimated.
    refresh();
}

// A fade that has already finished has deleted itself and left a null QPointer, which delete
// ignores.
VelkRootView::~VelkRootView()
{
    // The fades point at the surfaces: stop them before the surfaces go.
    for (const QPointer<QPropertyAnimation>& fade : std::as_const(fades_))
        delete fade.data();
}

QWidget* VelkRootView::surface() const
{
    // Before the first refresh there is no presentation, and the pill is returned.
    switch (presentation_.value_or(VelkPresentation::compact)) {
    case VelkPresentation::expanded: return expanded_;
    case VelkPresentation::preview: return preview_;
    case VelkPresentation::compact: break;
    }
    return compact_;
}

QSize VelkRootView::sizeHint() const
{
    const QWidget* shown = surface();
    // During a cross-fade the incoming surface's size decides the hint; present calls
    // updateGeometry for this.
    return shown ? shown->size() : QSize();
}

void VelkRootView::refresh()
{
    // The order is language, then look, then surface, so a surface made inside present picks up
    // the locale set here and the isLight_ stored below.
    applyLanguage();
    const bool light = store_.isLight();
    // isLight_ starts false. A light store on the first refresh only sets it, since no preview or
    // panel exists yet.
    if (light != isLight_) {
        isLight_ = light;
        if (preview_)
            preview_->setLight(light);
        if (expanded_)
            expanded_->setLight(light);
    }
    const VelkPresentation state = velkPresentation(store_.expanded(), store_.preview());
    if (state != presentation_)
        present(state, presentation_.has_value());
}

void VelkRootView::applyLanguage()
{
    const QString code = VelkLanguage::resolvedCode(store_.languageSelection());
    const Qt::LayoutDirection direction = VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction != layoutDirection())
        setLayoutDirection(direction);
    if (code == languageCode_)
        return;
    // On the first call no surface holds texts in another language yet, so no LanguageChange is
    // sent; surfaces made later look their texts up themselves.
    const bool first = languageCode_.isEmpty();
    languageCode_ = code;
    setLocale(QLocale(code));
    // Everything below looks its texts up again in the new language's table.
    if (!first) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(this, &change);
    }
}

QWidget* VelkRootView::surfaceFor(VelkPresentation state, bool create)
{
    // Only a call with create set makes a surface. present asks for the outgoing one without it,
    // so a surface already faded out and deleted comes back null.
    if (state == VelkPresentation::expanded && !expanded_ && create) {
        expanded_ = new VelkExpandedView(store_, this);
        expanded_->setLight(isLight_);
        adopt(expanded_);
    } else if (state == VelkPresentation::preview && !preview_ && create) {
        preview_ = new VelkPreviewView(store_, this);
        preview_->setLight(isLight_);
        adopt(preview_);
    }
    switch (state) {
    case VelkPresentation::expanded: return expanded_;
    case VelkPresentation::preview: return preview_;
    case VelkPresentation::compact: break;
    }
    return compact_;
}

void VelkRootView::adopt(QWidget* surface)
{
    // The surface stays hidden until fade or settle shows it; the filter lets its resizes
    // re-centre it.
    surface->installEventFilter(this);
    surface->hide();
    placeSurfaces();
}

void VelkRootView::present(VelkPresentation state, bool animated)
{
    // The outgoing surface is found before presentation_ changes.
    QWidget* outgoing = presentation_ ? surfaceFor(*presentation_, false) : nullptr;
    presentation_ = state;
    QWidget* incoming = surfaceFor(state, true);
    if (!animated) {
        settle(incoming, true);
        return;
    }
    // viewAnimation is told whether this is a return to the pill, and gives the timing for that
    // case or for any other change.
    const VelkPanelMotion::Animation timing = VelkPanelMotion::viewAnimation(state == VelkPresentation::compact);
    if (outgoing && outgoing != incoming)
        fade(outgoing, false, timing);
    fade(incoming, true, timing);
    // The size hint now follows the incoming surface.
    updateGeometry();
}

void VelkRootView::fade(QWidget* surface, bool in, const VelkPanelMotion::Animation& timing)
{
    // A surface called back while it fades out turns round from where it is.
    if (QPointer<QPropertyAnimation> running = fades_.take(surface)) {
        // It is disconnected first, so its finished handler cannot settle the surface after the
        // new fade has started.
        running->disconnect(this);
        delete running.data();
    }
    // A surface still carrying an effect starts from its current opacity: a preview at 0.4 that is
    // called back in goes from 0.4 to 1.0.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(surface->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        // A fresh effect starts from the far end: 0 for fading in, 1 for fading out.
        effect->setOpacity(in ? 0.0 : 1.0);
        surface->setGraphicsEffect(effect);
    }
    surface->show();
    // Only the incoming surface is raised, so it draws above the one fading out.
    if (in)
        surface->raise();

    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setObjectName(QStringLiteral("surfaceFade"));
    animation->setDuration(timing.milliseconds);
    animation->setEasingCurve(timing.curve);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(in ? 1.0 : 0.0);
    fades_.insert(surface, animation);
    // At the end the animation leaves fades_ and settles its surface; DeleteWhenStopped then frees
    // it.
    connect(animation, &QAbstractAnimation::finished, this, [this, surface, in] {
        fades_.remove(surface);
        settle(surface, in);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VelkRootView::settle(QWidget* surface, bool shown)
{
    // Settled surfaces draw straight, without the offscreen pass the effect costs.
    surface->setGraphicsEffect(nullptr);
    if (shown) {
        surface->show();
        surface->raise();
        return;
    }
    surface->hide();
    // The preview and the panel leave the tree once faded out, as the pill never does.
    if (surface != compact_) {
        // The pointers are cleared now rather than when deleteLater runs, so a surfaceFor call in
        // between makes a fresh surface.
        if (surface == preview_)
            preview_ = nullptr;
        if (surface == expanded_)
            expanded_ = nullptr;
        surface->deleteLater();
    }
}

void VelkRootView::placeSurfaces()
{
    // Top centre, also when the panel is narrower than the surface during its frame
    // animation: the surface then overhangs both sides evenly.
    for (QWidget* surface :
         {static_cast<QWidget*>(compact_), static_cast<QWidget*>(preview_), static_cast<QWidget*>(expanded_)}) {
        // A 600-wide panel and the 820-wide preview give x = (600 − 820) / 2 = −110.
        if (surface)
            surface->move((width() - surface->width()) / 2, 0);
    }
}

bool VelkRootView::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of direct child widgets re-place the surfaces; the event still goes on to the
    // base filter.
    if (event->type() == QEvent::Resize && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->parentWidget() == this)
        placeSurfaces();
    return QWidget::eventFilter(watched, event);
}

void VelkRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSurfaces();
}
