#pragma once

#include <QByteArray>
#include <QString>

// Sets an environment variable for the life of the object and restores the old value
// (or its absence) afterwards, so one test's HOME does not leak into the next.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ScopedEnvironment(const char* name, const QString& value) : ScopedEnvironment(name, value.toLocal8Bit()) {}
    ~ScopedEnvironment()
    {
        if (hadValue_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool hadValue_;
    QByteArray old_;
};
