// The anchor the application's figures are read against: the least a Qt Widgets program
// can do to put a black 240 × 40 always-on-top window at the top centre of the screen,
// with nothing else loaded, no timer and no service.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class BlackBar final : public QWidget {
public:
    BlackBar() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(240, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk-bench-bare-window"));
    BlackBar bar;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bar.move(screen.x() + (screen.width() - bar.width()) / 2, screen.y());
    bar.show();
    return app.exec();
}
