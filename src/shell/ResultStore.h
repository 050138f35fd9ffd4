#pragma once

#include "shell/PictureResult.h"

#include <QObject>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace licytex {

// Works the image list's results out in the background and keeps them, files included, so that a run can
// write a file already worked out instead of working it out again. Results are found by everything they
// depend on, so a row that comes back to earlier choices finds its earlier result.
class TResultStore : public QObject {
    Q_OBJECT

public:
    // The encoded files kept together; beyond it the oldest files are let go, while their results are
    // still shown (a run works such a picture out again).
    static constexpr std::size_t kKeptFileBytes = 64'000'000;

    TResultStore(int simultaneousJobs, std::size_t keptFileBytes = kKeptFileBytes, QObject* parent = nullptr);
    ~TResultStore() override;  // waits for the jobs under way, which report to this object

    // The results the list shows now: those not kept are worked out, first's (the selected row's) before
    // the others, then the latest wanted first. Jobs whose result is no longer wanted are not started,
    // and those under way are dropped when they finish.
    void Want(const std::vector<TResultRequest>& requests, const std::optional<TResultKey>& first);

    // The result for key; nullptr while it is not worked out.
    const TPictureResult* Find(const TResultKey& key) const;

    // The key's result is being worked out now.
    bool IsUnderWay(const TResultKey& key) const;

    int JobsRun() const { return jobsRun_; }
    bool Busy() const { return !pending_.empty() || !underWay_.empty(); }

signals:
    // A job ended: its result is kept now when it is still wanted.
    void Ready();

private:
    struct TPending {
        TResultRequest Request;
        std::uint64_t Order;  // later wanted, higher
    };
    struct TKept {
        TResultKey Key;
        TPictureResult Result;
    };

    bool IsWanted(const TResultKey& key) const;
    bool IsPending(const TResultKey& key) const;
    void StartJobs();
    TResultRequest TakeNext();
    void Finished(const TResultKey& key, const TPictureResult& result);
    void Keep(const TResultKey& key, const TPictureResult& result);

    const int simultaneousJobs_;
    const std::size_t keptFileBytes_;
    QThreadPool pool_;
    std::vector<TResultKey> wanted_;
    std::optional<TResultKey> first_;
    std::vector<TPending> pending_;
    std::vector<TResultKey> underWay_;
    std::deque<TKept> kept_;  // oldest first
    std::size_t keptBytes_ = 0;
    std::size_t oldestFile_ = 0;  // in kept_: those before it have let their files go
    std::uint64_t nextOrder_ = 0;
    int jobsRun_ = 0;
};

}  // namespace licytex
