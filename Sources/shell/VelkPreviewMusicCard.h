#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

class MediaService;
class RefreshCoalescer;
class VelkEqualizer;
class VelkPressable;
class VelkSymbolButton;
class VelkToneText;

// What the music card's text area shows: the track's title and artist as they are, or,
// with no track, the two lines looked up in the chosen language.
struct VelkMusicCardText {
    QString title;
    QString artist;
    friend bool operator==(const VelkMusicCardText&, const VelkMusicCardText&) = default;
};
VelkMusicCardText musicCardText(bool hasTrack, const QString& title, const QString& artist);
// "pause.fill" while playing, else "play.fill".
QString playPauseSymbol(bool isPlaying);

// The preview's now-playing card, 280 × 86: the cover (the artwork, filled and
// cropped, or a bronze square with a note), the title and artist (a click there calls
// `open`), three transport buttons and the equalizer. A click on the cover does
// nothing.
class VelkPreviewMusicCard : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize cardSize{280, 86};
    static constexpr int coverSide = 55;
    static constexpr qreal coverRadius = 11;

    VelkPreviewMusicCard(MediaService& media, std::function<void()> open, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Cover;
    void refresh();

    MediaService& media_;
    std::function<void()> open_;
    RefreshCoalescer* coalescer_;
    Cover* cover_;
    VelkPressable* textArea_;
    VelkToneText* title_;
    VelkToneText* artist_;
    VelkSymbolButton* previous_;
    VelkSymbolButton* playPause_;
    VelkSymbolButton* next_;
    VelkEqualizer* equalizer_;
};
