/*
 * Checks that ClipboardPasteboard's change count rises both on its own writes and on writes made
 * straight to the QClipboard, and that string() yields text only, giving nullopt once the
 * clipboard holds an image or untyped bytes.
 */
#include "platform/linux/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using platform::linux_::ClipboardPasteboard;

TEST(ClipboardPasteboard, CountsEveryChangeAndReadsOnlyText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPasteboard pasteboard(clipboard);
    // Only increases are checked, so whatever value the clipboard starts with does not matter.
    const qint64 start = pasteboard.changeCount();

    pasteboard.clearContents();
    pasteboard.setString(QStringLiteral("hello"));
    const qint64 afterOwnCopy = pasteboard.changeCount();
    EXPECT_GT(afterOwnCopy, start);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));

    // Someone else's copy, straight to the clipboard.
    clipboard->setText(QStringLiteral("hello"));
    EXPECT_GT(pasteboard.changeCount(), afterOwnCopy);

    const qint64 beforeImage = pasteboard.changeCount();
    clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_GT(pasteboard.changeCount(), beforeImage);
    EXPECT_EQ(pasteboard.string(), std::nullopt);

    // setMimeData hands ownership of the data to the clipboard, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x00\x01", 2));
    clipboard->setMimeData(data);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}
