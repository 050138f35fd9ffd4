// How soon the list's "Wynik" column is filled, and how long Start then takes to the end question
// with every result ready, beside Start pressed at once, before any result is ready.
//   result-column-bench [PHOTO]...     (by default every JPEG in ../shared/bench)
// The photos are copied until there are eight, each copy a picture of its own for the wizard.
// Run it under xvfb-run for a real window system; QT_QPA_PLATFORM=offscreen also works.
#include "WizardDriving.h"
#include "shell/FormMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <vector>

namespace {

using licytex::bench::Control;
using licytex::bench::WorkUntil;

constexpr int kPhotoCount = 8;
constexpr int kResultColumn = 6;
constexpr int kTurns = 3;

bool EveryResultShown(const QTreeWidget& list)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QString cell = list.topLevelItem(row)->text(kResultColumn);
        if (cell.isEmpty() || cell == QStringLiteral("…"))
            return false;
    }
    return true;
}

// A window with the photos in its list, writing into its own folder.
struct TWizard {
    licytex::bench::TNoDialogs dialogs;
    licytex::TfrmMain window{dialogs, 96, [](const QUrl&) {}};

    TWizard(const QStringList& photos, const QString& folder)
    {
        window.show();
        Control<QRadioButton>(window, "cbxSaveToOtherLocation").click();
        Control<QLineEdit>(window, "deFolder").setText(folder);
        window.JvDragDrop1Drop(photos);
        Control<QStackedWidget>(window, "PageControl1").setCurrentIndex(1);
    }
    // From Start to the end question answered.
    double RunMs()
    {
        Control<QStackedWidget>(window, "PageControl1").setCurrentIndex(3);
        QElapsedTimer timer;
        timer.start();
        Control<QAbstractButton>(window, "btnNext").click();
        WorkUntil([&] { return !window.IsConverting(); });
        return timer.nsecsElapsed() / 1e6;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication application(argc, argv);
    const QStringList given = licytex::bench::PhotosOrBenchDefault(QApplication::arguments().mid(1));
    if (given.isEmpty()) {
        std::fprintf(stderr, "no photos\n");
        return 2;
    }
    QStringList photos;
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString& source = given[i % given.size()];
        photos.append(work.filePath(QString::number(i + 1) + "-" + QFileInfo(source).fileName()));
        QFile::copy(source, photos.back());
    }

    std::vector<double> filled, readyRuns, coldRuns;
    for (int turn = 0; turn < kTurns; ++turn) {
        QElapsedTimer timer;
        timer.start();
        TWizard ready(photos, work.filePath("ready" + QString::number(turn)));
        const auto& list = Control<QTreeWidget>(ready.window, "lvFiles");
        WorkUntil([&] { return EveryResultShown(list); });
        filled.push_back(timer.nsecsElapsed() / 1e6);
        readyRuns.push_back(ready.RunMs());

        TWizard cold(photos, work.filePath("cold" + QString::number(turn)));
        coldRuns.push_back(cold.RunMs());
    }
    std::printf("%d photos, medians of %d turns:\n", kPhotoCount, kTurns);
    std::printf("  from adding them to every \"Wynik\" cell filled: %8.0f ms\n", licytex::bench::Median(filled));
    std::printf("  from Start to the end question, every result ready: %5.0f ms\n", licytex::bench::Median(readyRuns));
    std::printf("  the same with Start pressed at once:              %5.0f ms\n", licytex::bench::Median(coldRuns));
    return 0;
}
