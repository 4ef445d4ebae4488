// Renders one surface of Velk to a PNG for review: a store on fake services, a chosen
// language and appearance, and the scene's options.
//
//   velk_snapshot --list
//   velk_snapshot <scene> --out file.png [--lang en|ar|...] [--appearance light|dark]
//                 [--set key=value]...

#include "controls/VelkStyle.h"
#include "tools/snapshot/SnapshotRender.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {

// Prints to stderr and returns 2, the same code main returns for an unknown scene.
int usage()
{
    std::fputs("usage: velk_snapshot --list | <scene> --out FILE.png [--lang CODE] [--appearance light|dark] "
               "[--set KEY=VALUE]...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen at device pixel ratio 2, whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before QApplication is built, as Qt reads the platform and scale factor when it starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    VelkStyle::install();

    const QStringList args = QApplication::arguments().mid(1);
    // Lists every scene with its description, names padded to 28 columns, in the QMap's key order.
    if (args.value(0) == QLatin1String("--list")) {
        const QMap<QString, QString> all = snapshotScenes();
        for (auto it = all.begin(); it != all.end(); ++it)
            std::printf("%-28s %s\n", qPrintable(it.key()), qPrintable(it.value()));
        return 0;
    }
    // The scene name must come first; a leading option means none was given.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();

    SnapshotRequest request;
    request.scene = args.first();
    QString out;
    // Every option takes a value, so the loop reads pairs; an option with no value after it falls
    // to usage().
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size())
            return usage();
        const QString value = args[++i];
        if (arg == QLatin1String("--out"))
            out = value;
        else if (arg == QLatin1String("--lang"))
            request.language = value;
        else if (arg == QLatin1String("--appearance"))
            request.light = value == QLatin1String("light");
        else if (arg == QLatin1String("--set"))
            request.options.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        else
            return usage();
    }
    if (out.isEmpty())
        return usage();

    QString error;
    bool saved = false;
    // saved stays false unless the callback runs and the write succeeds.
    const bool built = renderSnapshot(
        request,
        [&](QWidget& widget, const QImage& picture) {
            saved = picture.save(out);
            if (saved)
                std::printf("%s: %dx%d points\n", qPrintable(out), widget.width(), widget.height());
        },
        &error);
    if (!built) {
        std::fprintf(stderr, "velk_snapshot: %s\n", qPrintable(error));
        // Errors starting with "no scene" exit with 2, like a usage error; other build failures
        // exit with 1.
        return error.startsWith(QLatin1String("no scene")) ? 2 : 1;
    }
    if (!saved) {
        std::fprintf(stderr, "velk_snapshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
