// How quickly the wizard answers: the time from selecting a row to its preview being shown, and the
// longest time the event loop is held up while a run converts the photos. Side by side with what the
// window used to wait for on its own thread: decoding the whole photo, and a whole picture's job.
//   wizard-responsiveness [PHOTO]...     (by default every JPEG in ../shared/bench)
// Run it under xvfb-run for a real window system; QT_QPA_PLATFORM=offscreen also works.
#include "engine/formats/FileFormatList.h"
#include "shell/Dialogs.h"
#include "shell/FittedImageView.h"
#include "shell/FormMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using licytex::TAnswer;

// Every question answered No, every chooser cancelled.
class TNoDialogs : public licytex::TDialogs {
public:
    bool AskYesNo(QWidget*, const QString&, const QString&, TAnswer) override { return false; }
    void ShowError(QWidget*, const QString&) override {}
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> ChooseOpenPictures(QWidget*, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
};

template <class TCondition>
void WorkUntil(TCondition done)
{
    while (!done()) {
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class T>
T& Control(const QWidget& window, const char* name)
{
    return *window.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication application(argc, argv);
    QStringList photos = QApplication::arguments().mid(1);
    if (photos.isEmpty())
        for (const QString& name : QDir(LICYTEX_BENCH_PHOTOS).entryList({"*.jpg"}, QDir::Files, QDir::Name))
            photos.append(QDir(LICYTEX_BENCH_PHOTOS).absoluteFilePath(name));
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photos\n");
        return 2;
    }

    TNoDialogs dialogs;
    licytex::TfrmMain window(dialogs, 96, [](const QUrl&) {});
    window.show();
    Control<QRadioButton>(window, "cbxSaveToOtherLocation").click();
    Control<QLineEdit>(window, "deFolder").setText(work.filePath("out"));
    window.JvDragDrop1Drop(photos);
    Control<QStackedWidget>(window, "PageControl1").setCurrentIndex(1);
    WorkUntil([&] { return !window.IsPreviewLoading(); });

    auto& list = Control<QTreeWidget>(window, "lvFiles");
    const auto& preview = Control<licytex::TFittedImageView>(window, "img");
    constexpr int kTurns = 5;
    std::printf("%-50s %14s %14s\n", "photo", "preview (ms)", "decode (ms)");
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        std::vector<double> shown, decoded;
        for (int turn = 0; turn < kTurns; ++turn) {
            // Another row first, so that the photo is decoded anew.
            list.setCurrentItem(list.topLevelItem((row + 1) % list.topLevelItemCount()));
            WorkUntil([&] { return !window.IsPreviewLoading(); });
            const qint64 before = preview.Image().cacheKey();
            QElapsedTimer timer;
            timer.start();
            list.setCurrentItem(list.topLevelItem(row));
            WorkUntil([&] { return !window.IsPreviewLoading() && preview.Image().cacheKey() != before; });
            shown.push_back(timer.nsecsElapsed() / 1e6);

            timer.restart();
            licytex::TBitmap32 whole;
            licytex::FileFormatList().LoadRaster(photos[row].toStdString(), whole);
            decoded.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-50s %14.1f %14.1f\n", qPrintable(QFileInfo(photos[row]).fileName()), Median(shown),
                    Median(decoded));
    }

    Control<QStackedWidget>(window, "PageControl1").setCurrentIndex(3);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    QElapsedTimer run;
    run.start();
    Control<QAbstractButton>(window, "btnNext").click();
    WorkUntil([&] { return !window.IsConverting(); });
    const double runMs = run.nsecsElapsed() / 1e6;
    ticker.stop();
    // A whole picture's job is how long the window used to be held up for each photo.
    std::printf("run of %lld photos: %.0f ms, %.0f ms a photo\n", static_cast<long long>(photos.size()), runMs,
                runMs / double(photos.size()));
    std::printf("longest time the event loop was held up during the run: %.1f ms\n", longestGap / 1e6);
    return 0;
}
