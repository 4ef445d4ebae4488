#pragma once

#include <QWidget>

class MediaService;
class RefreshCoalescer;
class VelkClampedText;
class VelkDot;
class VelkEqualizer;
class VelkTransportButton;

// The Music tab: the artwork in a large rounded square, and beside it whether music
// plays, the track, the transport buttons with the equalizer and the source. Keeps
// nothing of its own: it shows the media service and calls its three commands.
class VelkMusicView : public QWidget {
    Q_OBJECT
public:
    explicit VelkMusicView(MediaService& media, QWidget* parent = nullptr);

    MediaService& media() const { return media_; }

    static constexpr int artworkSide = 197;

    // What the heading, the play button and the caption say, before translation.
    static QString headingKey(bool isPlaying)
    {
        return isPlaying ? QStringLiteral("NOW PLAYING") : QStringLiteral("MEDIA PLAYER");
    }
    static QString playSymbol(bool isPlaying)
    {
        return isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    }
    static QString playHelpKey(bool isPlaying) { return isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"); }
    // The player's name as published, or the localised fallback when there is none.
    static QString caption(const QString& playerName);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitColumn();

    MediaService& media_;
    RefreshCoalescer* refresh_;
    class Artwork;
    Artwork* artwork_;
    QWidget* column_;
    VelkDot* dot_;
    VelkClampedText* heading_;
    VelkClampedText* title_;
    VelkClampedText* artist_;
    VelkClampedText* album_;
    VelkTransportButton* previous_;
    VelkTransportButton* play_;
    VelkTransportButton* next_;
    VelkEqualizer* equalizer_;
    VelkClampedText* caption_;
};
