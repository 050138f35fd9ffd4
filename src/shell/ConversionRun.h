#pragma once

#include "batch/BatchJob.h"
#include "shell/ShownPicture.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace licytex {

class TResultStore;

// What one picture's job left for the log.
struct TJobOutcome {
    std::vector<std::string> Lines;
    std::optional<std::string> Written;  // the file written, if any
};

// Converts the rows in list order, one picture at a time. Each picture is decoded for the result view
// and then converted off the user-interface thread; the window hears of every step through signals,
// in the order the log shows them. The settings are read anew for every row. A file the result store has
// kept for a row's picture and options as they stand is written as it is, without working it out again;
// one the store is working out is waited for.
class TConversionRun : public QObject {
    Q_OBJECT

public:
    using TSettingsSource = std::function<TBatchSettings()>;

    // resultView, screen: the pixels of the view that shows each source picture and of its screen.
    TConversionRun(std::vector<TBatchRow> rows, TSettingsSource settings, const TResultStore& results, QSize resultView,
                   QSize screen, QObject* parent = nullptr);
    ~TConversionRun() override;  // waits for the picture under way, which reports to this object

    void Start();
    // Ends the run once the current picture is done; the rows after it stay unconverted.
    void Stop();

    // While a hold lives (a modal box is open) the current picture goes on, but the next waits.
    class THold {
    public:
        explicit THold(TConversionRun& run);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TConversionRun& run_;
    };

    int Count() const { return int(rows_.size()); }
    int Written() const { return written_; }
    int Failed() const { return failed_; }
    bool Stopped() const { return stopped_; }     // ended before its last row
    int WorkedOut() const { return workedOut_; }  // pictures whose file the store had not kept
    // The folder of the first file written, if any: where the results are to be found.
    const std::optional<std::string>& ResultFolder() const { return resultFolder_; }

signals:
    // A picture begins (number from 1): its source as the result view is to show it, or why it cannot be.
    void PictureShown(int number, const licytex::TShownPicture& source);
    void Logged(const std::string& line);
    void Finished();

private:
    void Next();
    void SourceDecoded();
    void Convert();
    void JobDone();
    void EndPicture(bool written);

    std::vector<TBatchRow> rows_;
    TSettingsSource settings_;
    const TResultStore& results_;
    QSize resultView_;
    QSize screen_;
    QFutureWatcher<TShownPicture> source_;
    QFutureWatcher<TJobOutcome> job_;
    std::size_t current_ = 0;  // the row under way or next
    bool pictureUnderWay_ = false;
    bool awaitingResult_ = false;  // the current picture's result is under way in the store
    int holds_ = 0;
    bool stopRequested_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    int written_ = 0;
    int failed_ = 0;
    int workedOut_ = 0;
    std::optional<std::string> resultFolder_;
    bool oneFolder_ = true;  // every file written went to resultFolder_
};

// The log's last line of a run that wrote files: where they are, or where the first is when they went
// next to sources in several folders.
std::string ResultFolderLine(const std::string& folder, bool everyFile);

// The log line of a run stopped before its last row.
std::string StoppedLine(int skippedPictures);

}  // namespace licytex
