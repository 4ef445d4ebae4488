#pragma once

#include <QObject>
#include <QPixmap>

class QMimeData;

// A drag of files out of the panel to another application. The drag belongs to this
// application-wide object, not to the view it started in: the panel rebuilds and closes
// its tab views while a drag is under way, and the window system still asks the drag
// for its actions until the drop is answered.
class VelkFileDragOut final : public QObject {
    Q_OBJECT
public:
    static VelkFileDragOut& instance();

    // From the press that started it until the drop or the cancel is answered.
    bool inProgress() const { return inProgress_; }

    // Runs the drag once the current event has been handled: a drag runs a loop of its
    // own, in which the view that asked for it may go. Copy or link, never move: the
    // shelf keeps pointing at the file. Takes `data`; nothing starts while a drag is
    // already under way.
    void start(QMimeData* data, const QPixmap& pixmap);

    // The drag's span, also for a test that stands in for the window system's loop.
    void begin();
    void end();

signals:
    void inProgressChanged(bool inProgress);

private:
    explicit VelkFileDragOut(QObject* parent) : QObject(parent) {}
    void run(QMimeData* data, const QPixmap& pixmap);

    bool inProgress_ = false;
};
