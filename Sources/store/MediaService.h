#pragma once

#include "Services.h"

#include <QObject>

// Placeholder until the now-playing service lands.
class MediaService : public QObject {
    Q_OBJECT
public:
    explicit MediaService(const platform::Services&, QObject* parent = nullptr) : QObject(parent) {}
    bool hasTrack() const { return false; }
};
