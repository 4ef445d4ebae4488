// A window of another application that takes file drops, as a file manager or a mail
// composer does: it accepts a drag that carries URLs and prints each dropped one on a
// line of its own ("dropped file:///..."), so that a test can see what arrived.
//   velk_drop_target
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setWindowTitle(QStringLiteral("velk-drop-target"));
        setAcceptDrops(true);
        setFixedSize(240, 240);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event); }
    void dropEvent(QDropEvent* event) override
    {
        if (!answer(event))
            return;
        for (const QUrl& url : event->mimeData()->urls())
            std::printf("dropped %s\n", url.toEncoded().constData());
        std::fflush(stdout);
    }

private:
    static bool answer(QDropEvent* event)
    {
        if (!event->mimeData()->hasUrls()) {
            event->ignore();
            return false;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DropTarget target;
    target.move(100, 600);
    target.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
