/*
 * Converts the rows one at a time, each through two background tasks: one decodes the source for
 * display, the other makes or writes the result. Next starts a picture, SourceDecoded shows it and
 * calls Convert, and JobDone logs the outcome and goes through EndPicture back to Next. The
 * watchers' signals bring control back to this object between the tasks, and current_ stays put
 * until EndPicture. Stopping and holding take effect in Next, so a picture under way is finished
 * first.
 */
#include "shell/ConversionRun.h"

#include "batch/PrintableText.h"
#include "engine/job/ImageProcessor.h"
#include "shell/ResultStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <filesystem>
#include <memory>

namespace licytex {
namespace {

// Whatever goes wrong with one picture, the run goes on with the next.
TJobOutcome Outcome(const TImageProcessor& job, const auto& convert)
{
    try {
        // Braced values are evaluated left to right, so convert() is done before OutputPath() is
        // read; if it throws, the outcome carries no written path.
        return {{convert(), kPictureSeparatorLine}, job.OutputPath()};
    } catch (const std::exception& error) {
        return {{FailedLine(error.what())}, std::nullopt};
    }
}

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

TJobOutcome RunJob(const std::shared_ptr<TImageProcessor>& job, const TBatchSettings& settings)
{
    return Outcome(*job, [&] {
        ExecuteJob(*job, settings);
        return FinishedLine(*job);
    });
}

TJobOutcome WriteKeptFile(const std::shared_ptr<TImageProcessor>& job, const TPictureResult& kept)
{
    return Outcome(*job, [&] {
        job->WriteFile(*kept.File);
        return FinishedLine(kept.Width, kept.Height, kept.Quality);
    });
}

}  // namespace

std::string ResultFolderLine(const std::string& folder, bool everyFile)
{
    return (everyFile ? "Pliki wynikowe zapisano w folderze: "
                      : "Pliki wynikowe zapisano obok źródeł, pierwszy w folderze: ") +
           PrintableText(folder);
}

std::string StoppedLine(int skippedPictures)
{
    return "Konwersja przerwana przez użytkownika. Pominięte obrazy: " + std::to_string(skippedPictures) + ".";
}

TConversionRun::TConversionRun(std::vector<TBatchRow> rows, TSettingsSource settings, const TResultStore& results,
                               QSize resultView, QSize screen, QObject* parent)
    : QObject(parent),
      rows_(std::move(rows)),
      settings_(std::move(settings)),
      results_(results),
      resultView_(resultView),
      screen_(screen)
{
    connect(&source_, &QFutureWatcher<TShownPicture>::finished, this, &TConversionRun::SourceDecoded);
    connect(&job_, &QFutureWatcher<TJobOutcome>::finished, this, &TConversionRun::JobDone);
    // Ready may concern another result, so Convert looks again from the start and goes on waiting
    // if its own is still under way.
    connect(&results_, &TResultStore::Ready, this, [this] {
        if (awaitingResult_)
            Convert();
    });
}

TConversionRun::~TConversionRun()
{
    // Destroying a watcher neither stops nor awaits its task, so without these waits a conversion
    // could run on after this object is gone.
    source_.waitForFinished();
    job_.waitForFinished();
}

void TConversionRun::Start() { Next(); }

// Next acts on the flag: with five rows and a stop during the third, that one is finished and two
// are reported as skipped. A stop during the last picture skips nothing and logs no line.
void TConversionRun::Stop() { stopRequested_ = true; }

TConversionRun::THold::THold(TConversionRun& run) : run_(run) { ++run_.holds_; }

TConversionRun::THold::~THold()
{
    // Holds may overlap; the last one released resumes the run. Next does nothing if a picture is
    // still under way.
    if (--run_.holds_ == 0)
        run_.Next();
}

void TConversionRun::Next()
{
    if (pictureUnderWay_ || holds_ > 0 || finished_)
        return;
    if (stopRequested_ && current_ < rows_.size()) {
        stopped_ = true;
        emit Logged(StoppedLine(int(rows_.size() - current_)));
    }
    // With no rows this is reached inside Start, so listeners must be connected before it is
    // called.
    if (stopped_ || current_ == rows_.size()) {
        finished_ = true;
        if (resultFolder_)
            emit Logged(ResultFolderLine(*resultFolder_, oneFolder_));
        emit Finished();
        return;
    }
    pictureUnderWay_ = true;
    source_.setFuture(QtConcurrent::run(LoadShownPicture, rows_[current_].FilePath, resultView_, screen_, false));
}

void TConversionRun::SourceDecoded()
{
    const TBatchRow& row = rows_[current_];
    const int number = int(current_) + 1;
    const TShownPicture source = source_.result();
    emit PictureShown(number, source);
    emit Logged(StartedLine(row.FilePath));
    if (source.Image.isNull()) {
        emit Logged(FailedLine(source.Error.toStdString()));
        EndPicture(false);
        return;
    }
    Convert();
}

void TConversionRun::Convert()
{
    const TBatchRow& row = rows_[current_];
    const TBatchSettings settings = settings_();
    // Looked up when its turn comes, with the source as it is then.
    const TResultKey key = ResultKeyOf(row, settings);
    // Working it out here as well would only take twice the time.
    awaitingResult_ = results_.IsUnderWay(key);
    if (awaitingResult_)
        return;
    auto job = std::make_shared<TImageProcessor>();
    ConfigureProcessor(*job, settings, row, int(current_) + 1, TodayAsIsoDate());
    const TPictureResult* kept = results_.Find(key);
    if (kept && kept->File) {
        // The task gets its own copy of the kept result, so it does not depend on the store's
        // entry while it writes.
        job_.setFuture(QtConcurrent::run(WriteKeptFile, job, *kept));
        return;
    }
    ++workedOut_;
    job_.setFuture(QtConcurrent::run(RunJob, job, settings));
}

void TConversionRun::JobDone()
{
    const TJobOutcome outcome = job_.result();
    for (const std::string& line : outcome.Lines)
        emit Logged(line);
    if (outcome.Written) {
        const std::string folder = FolderOf(*outcome.Written);
        // The first written file sets the folder and a different one clears the flag for good:
        // folders A, B, A end with A named as the first, not as the only one.
        oneFolder_ = oneFolder_ && (!resultFolder_ || *resultFolder_ == folder);
        if (!resultFolder_)
            resultFolder_ = folder;
    }
    EndPicture(outcome.Written.has_value());
}

void TConversionRun::EndPicture(bool written)
{
    ++(written ? written_ : failed_);
    ++current_;
    // Cleared before Next, which would otherwise return at once and leave the run standing.
    pictureUnderWay_ = false;
    Next();
}

}  // namespace licytex
