#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <memory>
#include <optional>

// A real velk process in a private home (config and data folders inside it), stopped
// when the object goes. Started offscreen, with its session folder in the home and no
// session bus, unless it is given a desktop's environment to run on.
class VelkProcess {
public:
    VelkProcess(const QString& executable, const QString& home, std::optional<QProcessEnvironment> desktop = std::nullopt)
    {
        QProcessEnvironment env = desktop.value_or(QProcessEnvironment::systemEnvironment());
        if (!desktop) {
            QDir().mkpath(home + "/run");
            QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert("XDG_RUNTIME_DIR", home + "/run");
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/run/no-bus");
        }
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        process_.setProcessEnvironment(env);
        process_.start(executable, {});
        process_.waitForStarted(10000);
    }
    ~VelkProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    VelkProcess(const VelkProcess&) = delete;
    VelkProcess& operator=(const VelkProcess&) = delete;

    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // Whether the kernel lists a flock held by this process (/proc/locks), or a mapping
    // of `file` in it (/proc/<pid>/maps): what it does, seen from outside.
    bool holdsFlock() const
    {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() > 4 && words[1] == "FLOCK" && words[4] == QByteArray::number(pid()))
                return true;
        }
        return false;
    }
    bool maps(const QString& file) const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(file));
    }

private:
    QProcess process_;
};
