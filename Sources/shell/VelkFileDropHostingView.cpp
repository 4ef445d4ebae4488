#include "shell/VelkFileDropHostingView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QVBoxLayout>

VelkFileDropHostingView::VelkFileDropHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent), rootView_(rootView)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rootView_);
}

bool VelkFileDropHostingView::carriesFileUrls(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
}

void VelkFileDropHostingView::dragOver(QDragMoveEvent* event)
{
    // A drag that started in the panel (a shelf tile on its way out) is not a delivery:
    // it neither turns the shelf into its drop view nor adds its own files again.
    if (event->source() || !carriesFileUrls(event->mimeData())) {
        event->ignore();
        return;
    }
    leftDuringDrag_ = false;
    if (fileDragEntered)
        fileDragEntered();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VelkFileDropHostingView::dragEnterEvent(QDragEnterEvent* event) { dragOver(event); }

void VelkFileDropHostingView::dragMoveEvent(QDragMoveEvent* event) { dragOver(event); }

void VelkFileDropHostingView::dragLeaveEvent(QDragLeaveEvent*)
{
    leftDuringDrag_ = true;
    if (fileDragExited)
        fileDragExited();
}

void VelkFileDropHostingView::dropEvent(QDropEvent* event)
{
    bool taken = false;
    if (!event->source() && carriesFileUrls(event->mimeData())) {
        QList<QUrl> files = event->mimeData()->urls();
        files.removeIf([](const QUrl& url) { return !url.isLocalFile(); });
        taken = filesDropped && filesDropped(files);
    }
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // Told as refused, so the source keeps what it has.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    dragEnded();
}

void VelkFileDropHostingView::dragEnded()
{
    leftDuringDrag_ = false;
    if (fileDragEnded)
        fileDragEnded();
}

bool VelkFileDropHostingView::event(QEvent* event)
{
    if (event->type() == QEvent::Enter && leftDuringDrag_)
        dragEnded();
    return QWidget::event(event);
}
