/*
 * Checks that file icons come from the theme by MIME type. For a PDF, a text file, a file with no
 * extension and a folder, the icon's name must be the type's icon name or its generic family name,
 * and it must render at 37 px and scale 2. Paths that don't exist, an empty path and a path
 * holding a newline all get the generic icon.
 */
#include "controls/VelkFileIcons.h"
#include "support/TempFolder.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

TEST(VelkFileIconsTest, TheThemesIconForTheTypeAndAGenericOneForAMissingPath)
{
    TempFolder folder;
    const QString pdf = folder.write(QStringLiteral("report.pdf"), "%PDF-1.4\n");
    const QString text = folder.write(QStringLiteral("notes.txt"), "hello");
    const QString unnamed = folder.write(QStringLiteral("README"), "plain words\n");
    const QString sub = folder.file(QStringLiteral("Projects"));
    QDir().mkpath(sub);

    const QMimeDatabase types;
    for (const QString& path : {pdf, text, unnamed, sub}) {
        SCOPED_TRACE(path.toStdString());
        const QIcon icon = VelkFileIcons::icon(path);
        ASSERT_FALSE(icon.isNull());
        // Named after the type, or its generic family, as the theme has it.
        const QMimeType type = types.mimeTypeForFile(path);
        EXPECT_TRUE(icon.name() == type.iconName() || icon.name() == type.genericIconName())
            << icon.name().toStdString();
        EXPECT_FALSE(icon.pixmap(QSize(37, 37), 2.0).isNull());
    }
    // A folder must not get the same icon as the PDF.
    EXPECT_NE(VelkFileIcons::icon(sub).name(), VelkFileIcons::icon(pdf).name());

    for (const QString& missing :
         {folder.file(QStringLiteral("gone.pdf")), QString(), QStringLiteral("/no/such\nfile")}) {
        const QIcon icon = VelkFileIcons::icon(missing);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.name(), VelkFileIcons::generic().name());
    }
}
