#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// Qt's own texts (the buttons and labels of its standard dialogs) in Simplified Chinese, as every
// other text of the program is.
namespace QtTranslations {

// Where Qt's catalogues are looked for, in order: the bundle's resource folder, then Qt's own
// translation folder.
QStringList searchDirs();

// Loads translator with "qt_zh_CN", else "qtbase_zh_CN", from the first of dirs holding either.
// False when none of the folders gives a catalogue.
bool loadChinese(QTranslator &translator, const QStringList &dirs);

// Installs Qt's Chinese texts in the running application whatever the system language. Returns
// the installed translator, owned by the application object; null when no catalogue was found and
// Qt's dialogs keep their English texts.
QTranslator *installChinese();

} // namespace QtTranslations
