/*
 * Checks how a list of file extensions becomes the filter rows of a file dialog: one test compares
 * exact rows for fixed lists, the other takes the types of the panels themselves and looks only at
 * the lead row.
 */
#include "studio/Pickers.h"

#include <gtest/gtest.h>

TEST(PickersTest, TypeRowsNameEachKindInChineseAndKeepBothCasesOfEveryPattern)
{
    struct Case
    {
        const char *what;
        QStringList types;
        QStringList rows;
    };
    // A mixed list gets a lead row with all its patterns, then one row for each kind present.
    // Input order is kept inside a row: png, gif, bmp puts png and bmp together in the picture
    // row.
    const QList<Case> cases = {
        {"none", {}, {}},
        {"project save", {"skinproj"}, {"皮肤工程 (*.skinproj *.SKINPROJ)"}},
        {"project open", {"skinproj", "json"}, {"皮肤工程 (*.skinproj *.SKINPROJ *.json *.JSON)"}},
        {"stills", {"jpg", "png"}, {"图片 (*.jpg *.JPG *.png *.PNG)"}},
        {"stills and a GIF",
         {"png", "gif", "bmp"},
         {"图片或 GIF 动图 (*.png *.PNG *.gif *.GIF *.bmp *.BMP)", "图片 (*.png *.PNG *.bmp *.BMP)",
          "GIF 动图 (*.gif *.GIF)"}},
        {"partition pictures",
         {"jpg", "gif", "mp4", "m4v", "mov"},
         {"图片、GIF 动图或视频 (*.jpg *.JPG *.gif *.GIF *.mp4 *.MP4 *.m4v *.M4V *.mov *.MOV)",
          "图片 (*.jpg *.JPG)", "GIF 动图 (*.gif *.GIF)",
          "视频 (*.mp4 *.MP4 *.m4v *.M4V *.mov *.MOV)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pickers::nameFilters(c.types).join('\n').toStdString(),
                  c.rows.join('\n').toStdString());
    }
}

TEST(PickersTest, LeadRowOfEveryPanelHoldsAllItsTypes)
{
    for (const OpenPanel &panel :
         {Pickers::regionImage(), Pickers::slotImage(), Pickers::photo(), Pickers::openProject()}) {
        SCOPED_TRACE(panel.title.toStdString());
        const QStringList rows = Pickers::nameFilters(panel.types);
        ASSERT_FALSE(rows.isEmpty());
        for (const QString &type : panel.types) {
            // A lower-case pattern is followed by a space, the last upper-case one by the closing
            // bracket. Matching that character too keeps a short type from passing as the start of
            // a longer one.
            EXPECT_TRUE(rows.first().contains(QStringLiteral("*.%1 ").arg(type)) ||
                        rows.first().contains(QStringLiteral("*.%1)").arg(type.toUpper())))
                << type.toStdString();
        }
    }
}
