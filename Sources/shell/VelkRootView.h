#pragma once

#include <QWidget>

class VelkStore;

// Stand-in for the root view until the real one lands: the black pill of the compact size
// hanging from the top centre, and a click on it opening the live preview. The preview and
// the expanded panel show as plain black surfaces of their size.
class VelkRootView : public QWidget {
    Q_OBJECT

public:
    VelkRootView(VelkStore& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF surface() const;

    VelkStore& store_;
};
