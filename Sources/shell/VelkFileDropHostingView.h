#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QMimeData;

// The notch panel's content: hosts the root view and takes file drags. A drag carries
// files when it offers a URL list with at least one local file in it; anything else is
// refused on entry, on every move and at the drop.
//
// X11 drops tell the target nothing once a drag has left it, so the end of such a drag
// is taken to be the next time the pointer enters the view without a drag.
class VelkFileDropHostingView final : public QWidget {
    Q_OBJECT

public:
    explicit VelkFileDropHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return rootView_; }

    // A file drag is over the view: on entry and again on every move.
    std::function<void()> fileDragEntered;
    // The drag left the view.
    std::function<void()> fileDragExited;
    // The drag ended, with or without a drop.
    std::function<void()> fileDragEnded;
    // Files were dropped (their local file URLs, in the drag's order); answers whether the
    // drop is taken.
    std::function<bool(const QList<QUrl>&)> filesDropped;

    static bool carriesFileUrls(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void dragOver(QDragMoveEvent* event);
    void dragEnded();

    QWidget* rootView_;
    bool leftDuringDrag_ = false;
};
