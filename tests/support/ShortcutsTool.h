#pragma once

#include "support/ShellScript.h"
#include "support/TempFolder.h"

#include <QStringList>

// A stand-in for the Shortcuts command-line tool: a shell script in a folder of its
// own, with one shell body for "list" and one for "run". Every call is logged, and a
// run with an input file records the file's path, content and mode while it exists.
class ShortcutsTool {
public:
    ShortcutsTool() { write(); }

    QString path() const { return folder_.file(QStringLiteral("shortcuts")); }
    QString file(const QString& name) const { return folder_.file(name); }

    void setList(const QByteArray& body)
    {
        list_ = body;
        write();
    }
    void setRun(const QByteArray& body)
    {
        run_ = body;
        write();
    }

    // One entry per call: its arguments joined with '|'.
    QStringList calls() const { return read(QStringLiteral("calls.log")).split('\n', Qt::SkipEmptyParts); }
    QString input() const { return read(QStringLiteral("input")); }
    QString inputPath() const { return read(QStringLiteral("input.path")); }
    QString inputMode() const { return read(QStringLiteral("input.mode")).trimmed(); }

private:
    void write() const
    {
        const QByteArray dir = folder_.path().toUtf8();
        writeShellScript(path(), "dir='" + dir +
                                     "'\n"
                                     "(IFS='|'; printf '%s\\n' \"$*\") >> \"$dir/calls.log\"\n"
                                     "case \"$1\" in\n"
                                     "list)\n" +
                                     list_ +
                                     "\n;;\n"
                                     "run)\n"
                                     "if [ \"$3\" = --input-path ]; then\n"
                                     "  cat \"$4\" > \"$dir/input\"; stat -c %a \"$4\" > \"$dir/input.mode\"; printf "
                                     "'%s' \"$4\" > \"$dir/input.path\"\n"
                                     "fi\n" +
                                     run_ +
                                     "\n;;\n"
                                     "esac\n");
    }

    QString read(const QString& name) const
    {
        QFile f(folder_.file(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TempFolder folder_;
    QByteArray list_ = "printf 'VELK - Focus On\\nVELK - Focus Off\\n'";
    QByteArray run_ = "exit 0";
};
