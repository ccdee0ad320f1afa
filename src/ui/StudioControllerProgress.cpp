// The controller's view of a running export's progress.

#include "ui/StudioController.h"

#include "ui/MainWindow.h"
#include "ui/views/ThemeButton.h"

#include "studio/ExportRunner.h"

void StudioController::exportProgressUpdate(const QString &text)
{
    // The report stage gives the button its own title back (exportRunningUpdate).
    if (m_window && isExporting()) {
        m_window->controls().exportBtn->setText(text);
    }
}
