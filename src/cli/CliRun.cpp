#include "cli/CliRun.h"

#include "batch/FileKey.h"
#include "cli/MemoryBudget.h"
#include "cli/PictureJson.h"
#include "engine/io/FileIO.h"
#include "engine/io/TemporaryFiles.h"

#include <algorithm>
#include <atomic>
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
    TBatchRow Row;
    std::string Target;  // the file it writes, absolute
    // Set by the worker that works it out, then read by the writer; guarded by the run's mutex until then.
    bool WorkedOut = false;
    std::optional<std::string> Error;
    TByteStream File;
    int Width = 0;
    int Height = 0;
    std::optional<int> Quality;
    std::unique_ptr<TMemoryShare> Share;  // holds the file's bytes in the memory budget until written
};

// Workers take the pictures in list order and work their files out side by side, their rasters sharing one
// memory budget; this thread writes the files in list order, each followed at once by its log lines, so
// that what is written, and where a full disk stops, is what a run of one picture at a time gives.
class TParallelRun {
public:
    TParallelRun(const TCliOptions& options, const std::vector<TBatchRow>& rows, std::string date, std::ostream& log,
                 TProgressLine* progress);
    bool Run(int jobs);

private:
    void Configure(TImageProcessor& job, std::size_t index) const;
    void Work();
    void WorkOut(std::size_t index);
    void WaitUntilWorkedOut(std::size_t index);
    bool Commit(std::size_t index);
    std::string Output(const TPicture& picture) const;
    void ShowProgress();

    const TBatchSettings& settings_;
    const std::string date_;
    const bool dryRun_;
    const bool json_;
    std::ostream& log_;
    TProgressLine* progress_;
    TMemoryBudget memory_;
    std::vector<TPicture> pictures_;
    std::atomic<std::size_t> nextToWorkOut_ = 0;
    std::mutex mutex_;  // guards what the workers hand over and the counters below
    std::condition_variable workedOut_;
    std::size_t workedOutCount_ = 0;
    std::string lastWorkedOut_;
};

TParallelRun::TParallelRun(const TCliOptions& options, const std::vector<TBatchRow>& rows, std::string date,
                           std::ostream& log, TProgressLine* progress)
    : settings_(options.Settings),
      date_(std::move(date)),
      dryRun_(options.DryRun),
      json_(options.Json),
      log_(log),
      progress_(progress),
      memory_(options.MemoryBytes)
{
    for (const TBatchRow& row : rows) {
        TPicture& picture = pictures_.emplace_back();
        picture.Row = row;
        TImageProcessor job;
        Configure(job, pictures_.size() - 1);
        picture.Target = AbsolutePath(job.OutputPath());
    }
}

bool TParallelRun::Run(int jobs)
{
    ShowProgress();
    bool converted = true;
    {
        std::vector<std::jthread> workers;
        {
            // Only this thread takes the signals, so that one comes between writing a file and its log lines.
            const TSignalsDeferred workersTakeNoSignal;
            const std::size_t workerCount = std::min(std::size_t(std::max(jobs, 1)), pictures_.size());
            for (std::size_t i = 0; i < workerCount; ++i)
                workers.emplace_back([this] { Work(); });
        }
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            WaitUntilWorkedOut(i);
            converted &= Commit(i);
        }
    }
    if (progress_)
        progress_->Clear();
    return converted;
}

void TParallelRun::Configure(TImageProcessor& job, std::size_t index) const
{
    ConfigureProcessor(job, settings_, pictures_[index].Row, int(index + 1), date_);
}

void TParallelRun::Work()
{
    for (std::size_t index; (index = nextToWorkOut_++) < pictures_.size();)
        WorkOut(index);
}

void TParallelRun::WorkOut(std::size_t index)
{
    TPicture& picture = pictures_[index];
    auto share = std::make_unique<TMemoryShare>(memory_);
    TImageProcessor job;
    Configure(job, index);
    std::optional<std::string> error;
    {
        // The picture's rasters wait for their share of the memory budget.
        const TRasterGateScope gate(*share);
        try {
            ComputeJob(job, settings_);
        } catch (const std::exception& failure) {
            // Anything else (no memory, say) fails this picture too, never the whole run.
            error = ForTerminal(failure.what());
        }
    }
    share->KeepFile(job.ResultFile().size());
    const std::lock_guard lock(mutex_);
    picture.Error = std::move(error);
    picture.File = job.ResultFile();
    picture.Width = job.ResultWidth();
    picture.Height = job.ResultHeight();
    picture.Quality = job.ResultQuality();
    picture.Share = std::move(share);
    picture.WorkedOut = true;
    ++workedOutCount_;
    lastWorkedOut_ = FileNameOf(picture.Row.FilePath);
    workedOut_.notify_all();
}

void TParallelRun::WaitUntilWorkedOut(std::size_t index)
{
    std::unique_lock lock(mutex_);
    while (!pictures_[index].WorkedOut) {
        workedOut_.wait(lock);
        ShowProgress();
    }
}

// Writes the picture's file, or meets what writing it would fail with in a dry run, then logs it.
bool TParallelRun::Commit(std::size_t index)
{
    TPicture& picture = pictures_[index];
    TImageProcessor job;
    Configure(job, index);
    {
        // A signal ends the tool only once both the file and its lines are out.
        const TSignalsDeferred fileAndLinesTogether;
        if (!picture.Error) {
            try {
                dryRun_ ? job.CheckWrite() : job.WriteFile(picture.File);
            } catch (const std::exception& failure) {
                picture.Error = ForTerminal(failure.what());
            }
        }
        if (progress_)
            progress_->Clear();
        log_ << Output(picture) << std::flush;
    }
    picture.File = {};
    picture.Share.reset();
    const std::lock_guard lock(mutex_);
    ShowProgress();
    return !picture.Error;
}

std::string TParallelRun::Output(const TPicture& picture) const
{
    if (json_)
        return PictureJsonLine({picture.Row.FilePath, picture.Target, picture.Error, picture.Width, picture.Height,
                                picture.File.size(), picture.Quality});
    return StartedLine(picture.Row.FilePath) + "\n" +
           (picture.Error ? FailedLine(*picture.Error) : FinishedLine(picture.Width, picture.Height, picture.Quality)) +
           "\n\n";
}

// Called with the mutex held, or before any worker starts.
void TParallelRun::ShowProgress()
{
    if (progress_)
        progress_->Show("[" + std::to_string(workedOutCount_) + "/" + std::to_string(pictures_.size()) + "] " +
                        lastWorkedOut_);
}

}  // namespace

std::vector<TBatchRow> CliRows(const TCliOptions& options)
{
    std::vector<TBatchRow> rows;
    for (const std::string& file : options.Files)
        rows.push_back({AbsolutePath(file), options.TargetBytes, options.WatermarkEveryFile});
    return rows;
}

bool RunConversions(const TCliOptions& options, const std::vector<TBatchRow>& rows, const std::string& date,
                    std::ostream& log, TProgressLine* progress)
{
    return TParallelRun(options, rows, date, log, progress).Run(options.Jobs);
}

}  // namespace licytex
