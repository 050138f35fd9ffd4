#include "engine/formats/FileFormatList.h"
#include "engine/io/TemporaryFiles.h"
#include "shell/FormMain.h"
#include "shell/PolishTexts.h"
#include "shell/QtDialogs.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QTranslator>
#include <QUrl>

#include <cmath>

namespace {

int ScreenLogicalDpi() { return static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())); }

void OpenUrlInShell(const QUrl& url) { QDesktopServices::openUrl(url); }

// Pictures named on the command line (the file manager's "Open with") join the list as dropped ones.
QStringList PicturesFromCommandLine()
{
    QStringList pictures;
    for (const QString& argument : QApplication::arguments().mid(1))
        pictures.append(QFileInfo(argument).absoluteFilePath());
    return pictures;
}

}  // namespace

int main(int argc, char** argv)
{
    licytex::RemoveTemporaryFilesOnSignals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Licytex Image Resizer"));
    QApplication::setApplicationVersion(QStringLiteral(LICYTEX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(LICYTEX_APP_ID));
    QTranslator qtTexts;
    licytex::UsePolish(qtTexts);
    licytex::RegisterPictures();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/licytex-resizer.png")));

    licytex::FileFormatList();
    licytex::TQtDialogs dialogs;
    licytex::TfrmMain window(dialogs, ScreenLogicalDpi(), OpenUrlInShell);
    window.JvDragDrop1Drop(PicturesFromCommandLine());
    window.show();
    return QApplication::exec();
}
