/*
 * Starts the program and prints the sizes of the region pane's viewport, of the document inside it
 * and of that document's visible child widgets; it expects nothing, so the numbers are for reading
 * by eye.
 */
#include "UiFixture.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
TEST_F(ControllerTest, Scratch)
{
    start();
    auto *scroll = qobject_cast<QScrollArea *>(c().regionPane);
    QWidget *doc = scroll->widget();
    printf("viewport %d x %d, doc %d x %d, hint %d, min %d, max %d\n", scroll->viewport()->width(), scroll->viewport()->height(), doc->width(), doc->height(), doc->sizeHint().height(), doc->minimumSizeHint().height(), scroll->verticalScrollBar()->maximum());
    for (QObject *o : doc->children()) if (auto *w = qobject_cast<QWidget*>(o)) if (w->isVisible()) printf("  %s y=%d h=%d\n", w->metaObject()->className(), w->y(), w->height());
}
