#include "cli/CliRun.h"

#include "batch/FileKey.h"
#include "cli/JobOrder.h"
#include "cli/MemoryBudget.h"
#include "cli/PictureJson.h"
#include "engine/FileIO.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace licytex {
namespace {

// Engine messages put "\r\n" before a path, as the wizard's log wants; a terminal wants "\n".
std::string ForTerminal(std::string message)
{
    for (std::size_t at; (at = message.find("\r\n")) != std::string::npos;)
        message.erase(at, 1);
    return message;
}

struct TPicture {
    enum class TState { Waiting, Running, Done };

    std::string SourceFile;
    std::unique_ptr<TImageProcessor> Job;
    std::vector<std::size_t> WaitsFor;
    TState State = TState::Waiting;
    std::string Output;  // its log lines, or its line of JSON
    bool Converted = false;
};

// Pictures convert side by side, but each starts only once the pictures before it that touch its files
// are done, and the log comes out in list order. Their rasters share one memory budget.
class TParallelRun {
public:
    TParallelRun(const TCliOptions& options, std::ostream& log, TProgressLine* progress);
    bool Run(int jobs);

private:
    void Work();
    std::optional<std::size_t> WaitForReadyPicture(std::unique_lock<std::mutex>& lock);
    bool IsReady(const TPicture& picture) const;
    void Convert(TPicture& picture);
    void Finish(std::size_t index);
    std::string ProgressText(const std::string& lastFinished) const;

    const TBatchSettings& settings_;
    const bool dryRun_;
    const bool json_;
    std::ostream& log_;
    TProgressLine* progress_;
    TMemoryBudget memory_;
    std::vector<TPicture> pictures_;
    std::mutex mutex_;  // guards every State and the counters below
    std::condition_variable finished_;
    std::size_t startedCount_ = 0;
    std::size_t finishedCount_ = 0;
    std::size_t loggedCount_ = 0;
};

TParallelRun::TParallelRun(const TCliOptions& options, std::ostream& log, TProgressLine* progress)
    : settings_(options.Settings),
      dryRun_(options.DryRun),
      json_(options.Json),
      log_(log),
      progress_(progress),
      memory_(options.MemoryBytes)
{
    const TWatermarkSettings& watermark = settings_.Watermark;
    const bool readsLogo = options.WatermarkEveryFile && watermark.Kind == wkLogo;
    std::vector<TJobFiles> files;
    for (std::size_t i = 0; i < options.Files.size(); ++i) {
        const TBatchRow row{AbsolutePath(options.Files[i]), options.TargetBytes, options.WatermarkEveryFile};
        TPicture& picture = pictures_.emplace_back();
        picture.SourceFile = row.FilePath;
        picture.Job = std::make_unique<TImageProcessor>();
        ConfigureProcessor(*picture.Job, settings_, row, int(i + 1), TodayAsIsoDate());
        TJobFiles& touched = files.emplace_back(TJobFiles{{FileKey(row.FilePath)}, FileKey(picture.Job->OutputPath())});
        if (readsLogo)
            touched.Reads.push_back(FileKey(watermark.LogoFile));
    }
    std::vector<std::vector<std::size_t>> waits = EarlierJobsToWaitFor(files);
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        pictures_[i].WaitsFor = std::move(waits[i]);
}

std::string TParallelRun::ProgressText(const std::string& lastFinished) const
{
    return "[" + std::to_string(finishedCount_) + "/" + std::to_string(pictures_.size()) + "] " + lastFinished;
}

bool TParallelRun::Run(int jobs)
{
    if (progress_)
        progress_->Show(ProgressText(""));
    {
        const std::size_t workerCount = std::min(std::size_t(std::max(jobs, 1)), pictures_.size());
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < workerCount; ++i)
            workers.emplace_back([this] { Work(); });
    }
    if (progress_)
        progress_->Clear();
    return std::all_of(pictures_.begin(), pictures_.end(), [](const TPicture& picture) { return picture.Converted; });
}

void TParallelRun::Work()
{
    std::unique_lock lock(mutex_);
    while (const std::optional<std::size_t> next = WaitForReadyPicture(lock)) {
        lock.unlock();
        Convert(pictures_[*next]);
        lock.lock();
        Finish(*next);
        finished_.notify_all();
    }
}

// The first picture free to start, now marked running; none once every picture has started.
std::optional<std::size_t> TParallelRun::WaitForReadyPicture(std::unique_lock<std::mutex>& lock)
{
    while (startedCount_ < pictures_.size()) {
        for (std::size_t i = loggedCount_; i < pictures_.size(); ++i)
            if (IsReady(pictures_[i])) {
                pictures_[i].State = TPicture::TState::Running;
                ++startedCount_;
                return i;
            }
        finished_.wait(lock);
    }
    return std::nullopt;
}

bool TParallelRun::IsReady(const TPicture& picture) const
{
    return picture.State == TPicture::TState::Waiting &&
           std::all_of(picture.WaitsFor.begin(), picture.WaitsFor.end(),
                       [this](std::size_t earlier) { return pictures_[earlier].State == TPicture::TState::Done; });
}

void TParallelRun::Convert(TPicture& picture)
{
    TImageProcessor& job = *picture.Job;
    TPictureOutcome outcome;
    outcome.Source = picture.SourceFile;
    outcome.Target = AbsolutePath(job.OutputPath());
    {
        // The picture's rasters wait for their share of the memory budget, given back once it is done.
        TMemoryShare share(memory_);
        const TRasterGateScope gate(share);
        try {
            dryRun_ ? RehearseJob(job, settings_) : ExecuteJob(job, settings_);
            picture.Converted = true;
        } catch (const std::exception& error) {
            // Anything else (no memory, say) fails this picture too, never the whole run.
            outcome.Error = ForTerminal(error.what());
        }
    }
    if (json_) {
        outcome.Width = job.ResultWidth();
        outcome.Height = job.ResultHeight();
        outcome.Bytes = job.ResultFile().size();
        picture.Output = PictureJsonLine(outcome);
    } else {
        picture.Output = StartedLine(picture.SourceFile) + "\n" +
                         (outcome.Error ? FailedLine(*outcome.Error) : FinishedLine(job)) + "\n\n";
    }
    picture.Job.reset();  // a logo it loaded goes with it
}

void TParallelRun::Finish(std::size_t index)
{
    pictures_[index].State = TPicture::TState::Done;
    ++finishedCount_;
    std::string lines;
    for (; loggedCount_ < pictures_.size() && pictures_[loggedCount_].State == TPicture::TState::Done; ++loggedCount_)
        lines += std::exchange(pictures_[loggedCount_].Output, {});
    if (!lines.empty()) {
        if (progress_)
            progress_->Clear();
        log_ << lines << std::flush;
    }
    if (progress_)
        progress_->Show(ProgressText(FileNameOf(pictures_[index].SourceFile)));
}

}  // namespace

bool RunConversions(const TCliOptions& options, std::ostream& log, TProgressLine* progress)
{
    return TParallelRun(options, log, progress).Run(options.Jobs);
}

}  // namespace licytex
