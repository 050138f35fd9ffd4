#include "shell/ConversionRun.h"

#include "engine/ImageProcessor.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace licytex {
namespace {

TJobOutcome RunJob(const std::shared_ptr<TImageProcessor>& job, const TBatchSettings& settings)
{
    try {
        ExecuteJob(*job, settings);
        return {{FinishedLine(*job), kPictureSeparatorLine}, true};
    } catch (const std::exception& error) {
        // Whatever went wrong with one picture, the run goes on with the next.
        return {{FailedLine(error.what())}, false};
    }
}

}  // namespace

std::string StoppedLine(int skippedPictures)
{
    return "Konwersja przerwana przez użytkownika. Pominięte obrazy: " + std::to_string(skippedPictures) + ".";
}

TConversionRun::TConversionRun(std::vector<TBatchRow> rows, TSettingsSource settings, QSize resultView, QSize screen,
                               QObject* parent)
    : QObject(parent), rows_(std::move(rows)), settings_(std::move(settings)), resultView_(resultView), screen_(screen)
{
    connect(&source_, &QFutureWatcher<TShownPicture>::finished, this, &TConversionRun::SourceDecoded);
    connect(&job_, &QFutureWatcher<TJobOutcome>::finished, this, &TConversionRun::JobDone);
}

TConversionRun::~TConversionRun()
{
    source_.waitForFinished();
    job_.waitForFinished();
}

void TConversionRun::Start() { Next(); }

void TConversionRun::Stop() { stopRequested_ = true; }

TConversionRun::THold::THold(TConversionRun& run) : run_(run) { ++run_.holds_; }

TConversionRun::THold::~THold()
{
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
    if (stopped_ || current_ == rows_.size()) {
        finished_ = true;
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
    const TBatchSettings settings = settings_();
    auto job = std::make_shared<TImageProcessor>();
    ConfigureProcessor(*job, settings, row, number, TodayAsIsoDate());
    job_.setFuture(QtConcurrent::run(RunJob, job, settings));
}

void TConversionRun::JobDone()
{
    const TJobOutcome outcome = job_.result();
    for (const std::string& line : outcome.Lines)
        emit Logged(line);
    EndPicture(outcome.Written);
}

void TConversionRun::EndPicture(bool written)
{
    ++(written ? written_ : failed_);
    ++current_;
    pictureUnderWay_ = false;
    Next();
}

}  // namespace licytex
