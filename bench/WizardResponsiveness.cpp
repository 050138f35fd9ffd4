// How quickly the wizard answers: the time from selecting a row to its preview being shown, and the
// longest time the event loop is held up while a run converts the photos. Side by side with what the
// window used to wait for on its own thread: decoding the whole photo, and a whole picture's job.
//   wizard-responsiveness [PHOTO]...     (by default every JPEG in ../shared/bench)
// Run it under xvfb-run for a real window system; QT_QPA_PLATFORM=offscreen also works.
#include "WizardDriving.h"
#include "engine/formats/FileFormatList.h"
#include "shell/FittedImageView.h"
#include "shell/FormMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using licytex::bench::Control;
using licytex::bench::Median;
using licytex::bench::WorkUntil;

int main(int argc, char** argv)
{
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication application(argc, argv);
    const QStringList photos = licytex::bench::PhotosOrBenchDefault(QApplication::arguments().mid(1));
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photos\n");
        return 2;
    }

    licytex::bench::TNoDialogs dialogs;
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
