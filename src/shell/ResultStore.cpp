/*
 * Moves each wanted request from pending_ through underWay_ to kept_. Want rebuilds the wish list
 * and the queue, StartJobs fills the free job slots from it, and each job's end comes back through
 * Finished, which starts the next. Only WorkOutResult runs on the pool, on its own copy of the
 * request; the lists have no lock, so Want must be called on the object's thread.
 */
#include "shell/ResultStore.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <ranges>

namespace licytex {

TResultStore::TResultStore(int simultaneousJobs, std::size_t keptFileBytes, QObject* parent)
    : QObject(parent), simultaneousJobs_(std::max(simultaneousJobs, 1)), keptFileBytes_(keptFileBytes)
{
    // A pool of its own, so that the preview and a run never queue behind these jobs.
    pool_.setMaxThreadCount(simultaneousJobs_);
}

TResultStore::~TResultStore() { pool_.waitForDone(); }

void TResultStore::Want(const std::vector<TResultRequest>& requests, const std::optional<TResultKey>& first)
{
    wanted_.clear();
    for (const TResultRequest& request : requests)
        wanted_.push_back(request.Key);
    first_ = first;
    std::erase_if(pending_, [this](const TPending& pending) { return !IsWanted(pending.Request.Key); });
    // Of the results wanted at once, the list's upper rows are worked out first.
    for (const TResultRequest& request : requests | std::views::reverse)
        if (!Find(request.Key) && !IsUnderWay(request.Key) && !IsPending(request.Key))
            pending_.push_back({request, nextOrder_++});
    StartJobs();
}

const TPictureResult* TResultStore::Find(const TResultKey& key) const
{
    const auto kept = std::ranges::find(kept_, key, &TKept::Key);
    return kept == kept_.end() ? nullptr : &kept->Result;
}

bool TResultStore::IsWanted(const TResultKey& key) const { return std::ranges::find(wanted_, key) != wanted_.end(); }

bool TResultStore::IsUnderWay(const TResultKey& key) const
{
    return std::ranges::find(underWay_, key) != underWay_.end();
}

bool TResultStore::IsPending(const TResultKey& key) const
{
    return std::ranges::any_of(pending_, [&key](const TPending& pending) { return pending.Request.Key == key; });
}

void TResultStore::StartJobs()
{
    while (int(underWay_.size()) < simultaneousJobs_ && !pending_.empty()) {
        const TResultRequest request = TakeNext();
        // Listed before the job starts, so that a later Want does not queue the same key again.
        underWay_.push_back(request.Key);
        ++jobsRun_;
        auto* job = new QFutureWatcher<TPictureResult>(this);
        connect(job, &QFutureWatcher<TPictureResult>::finished, this, [this, job, key = request.Key] {
            // Deleted later, not here: this runs inside the watcher's own signal, and its result
            // is still read below.
            job->deleteLater();
            Finished(key, job->result());
        });
        job->setFuture(QtConcurrent::run(&pool_, WorkOutResult, request));
    }
}

TResultRequest TResultStore::TakeNext()
{
    auto next =
        std::ranges::find_if(pending_, [this](const TPending& pending) { return pending.Request.Key == first_; });
    // Without a pending first_ the highest Order goes: rows A, B and C wanted together are queued
    // from C up as 0, 1, 2, so A leads, ahead of requests left from earlier calls.
    if (next == pending_.end())
        next = std::ranges::max_element(pending_, {}, &TPending::Order);
    TResultRequest request = std::move(next->Request);
    pending_.erase(next);
    return request;
}

void TResultStore::Finished(const TResultKey& key, const TPictureResult& result)
{
    underWay_.erase(std::ranges::find(underWay_, key));
    // A result no longer wanted was superseded while it was worked out; it is never shown.
    if (IsWanted(key) && !Find(key))
        Keep(key, result);
    // Started before the signal, so that its slots see Busy and IsUnderWay with the next jobs
    // counted.
    StartJobs();
    emit Ready();
}

void TResultStore::Keep(const TResultKey& key, const TPictureResult& result)
{
    kept_.push_back({key, result});
    keptBytes_ += result.FileBytes;
    // With a limit of 100, files of 60 and then 50 make 110: the first file goes and 50 stay. A
    // file above the limit by itself goes too, but its entry stays for Find.
    for (; keptBytes_ > keptFileBytes_; ++oldestFile_) {
        TPictureResult& oldest = kept_[oldestFile_].Result;
        if (oldest.File)
            keptBytes_ -= oldest.FileBytes;
        oldest.File.reset();
    }
}

}  // namespace licytex
