/*
 * Stores bets in batches on one writer thread. Callers queue requests under the mutex; the thread
 * takes a batch, runs it in one transaction and replies after the commit, so a reported success is
 * already stored. If the transaction fails, each request is retried in its own. When the thread is
 * not accepting work, the caller's thread runs the same commit path itself.
 */
#include "backend/BetWriter.h"

#include <algorithm>
#include <exception>

#include <SQLiteCpp/Transaction.h>

#include "engine/base/Log.h"

namespace Backend {

// A batch limit of 0 becomes 1; otherwise the writer would take nothing from a filled queue and
// loop forever.
BetWriter::BetWriter(Database& database_, size_t maxBatch_, std::function<void()> afterBatch_)
    : database(database_), maxBatch(std::max<size_t>(1, maxBatch_)), afterBatch(std::move(afterBatch_))
{}

BetWriter::~BetWriter() { Stop(); }

void BetWriter::Start()
{
    std::lock_guard lock(mutex);
    // The stopping flag is never cleared, so a stopped writer cannot be started again.
    if (running || stopping)
        return;
    running = true;
    thread = std::thread([this] { Run(); });
}

void BetWriter::Stop()
{
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        stopping = true;
    }
    // The mutex is free by now, since the writer needs it to drain the queue before it exits.
    // Requests already queued are still stored and answered.
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(mutex);
    running = false;
}

void BetWriter::Place(PlacedBet bet, Reply reply) { Submit(Request{std::move(bet), {}, false, std::move(reply)}); }

void BetWriter::Refuse(int64_t playerId, std::string message, Reply reply)
{
    PlacedBet who;
    who.playerId = playerId;
    Submit(Request{std::move(who), std::move(message), true, std::move(reply)});
}

void BetWriter::Submit(Request request)
{
    {
        std::unique_lock lock(mutex);
        if (running && !stopping) {
            queue.push_back(std::move(request));
            ++submitted;
            lock.unlock();
            wake.notify_one();
            return;
        }
    }
    // Before Start or once stopping, the request is committed here, so its reply runs before
    // Submit returns. It is left out of the submitted and answered counters that Flush compares.
    std::vector<Request> one;
    one.push_back(std::move(request));
    Commit(one);
}

void BetWriter::Flush()
{
    std::unique_lock lock(mutex);
    // Fixes the goal at entry, so later bets do not prolong the wait: with 12 submitted and 9
    // answered, it returns once 12 are answered.
    const uint64_t target = submitted;
    done.wait(lock, [&] { return answered >= target || !running; });
}

BetWriter::Counts BetWriter::Stored() const
{
    std::lock_guard lock(mutex);
    return counts;
}

void BetWriter::Run()
{
    std::vector<Request> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return !queue.empty() || stopping; });
            if (queue.empty())
                break;
            // Everything that queued while the last batch was being stored,
            // up to the batch limit: the busier it gets, the fewer commits
            // per bet.
            const size_t take = std::min(queue.size(), maxBatch);
            batch.clear();
            batch.reserve(take);
            for (size_t i = 0; i < take; ++i) {
                batch.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        Commit(batch);
        {
            std::lock_guard lock(mutex);
            answered += batch.size();
            ++counts.batches;
            counts.largestBatch = std::max(counts.largestBatch, batch.size());
        }
        done.notify_all();
    }
    done.notify_all();
}

std::optional<std::vector<BetOutcome>> BetWriter::Transact(const std::vector<Request>& batch, size_t first,
                                                           size_t count)
{
    return database.Run("place bets", [&](SQLite::Database& db) {
        // Prepared on first use inside Run, whose lock guards the connection, and then kept for
        // later batches.
        if (!statements)
            statements = std::make_unique<BetStatements>(db);
        SQLite::Transaction transaction(db);
        std::vector<BetOutcome> outcomes;
        outcomes.reserve(count);
        for (size_t i = first; i < first + count; ++i) {
            const Request& request = batch[i];
            // A refusal travels through the queue like a bet, so the balance it reports includes
            // the player's bets queued before it.
            if (request.refuse)
                outcomes.push_back(
                    BetOutcome{false, request.refusal, statements->Balance(request.bet.playerId).value_or(0)});
            else
                outcomes.push_back(statements->Place(request.bet));
        }
        transaction.commit();
        return outcomes;
    });
}

void BetWriter::Commit(std::vector<Request>& batch)
{
    // Counts bets attempted, including those later turned down for lack of balance; ready-made
    // refusals are left out.
    const auto placed = static_cast<uint64_t>(
        std::count_if(batch.begin(), batch.end(), [](const Request& request) { return !request.refuse; }));
    {
        std::lock_guard lock(mutex);
        counts.bets += placed;
    }
    auto outcomes = Transact(batch, 0, batch.size());
    if (outcomes) {
        for (size_t i = 0; i < batch.size(); ++i)
            Answer(batch[i], (*outcomes)[i]);
    } else {
        // The whole batch rolled back: one at a time, so a bet that cannot
        // be stored fails alone and every other one is still stored.
        for (size_t i = 0; i < batch.size(); ++i) {
            // A batch of one has just failed alone, so it is answered as failed without a second
            // try.
            auto one = batch.size() > 1 ? Transact(batch, i, 1) : std::nullopt;
            Answer(batch[i], one ? one->front() : BetOutcome{false, "Bets could not be stored", 0});
        }
    }
    if (afterBatch) {
        try {
            afterBatch();
        } catch (const std::exception& e) {
            Engine::Log::Line(std::string("game: bet replies failed: ") + e.what());
        }
    }
}

void BetWriter::Answer(Request& request, const BetOutcome& outcome)
{
    if (!request.reply)
        return;
    // An exception from one reply stops here, so the remaining requests of the batch still get
    // their answers.
    try {
        request.reply(outcome);
    } catch (const std::exception& e) {
        Engine::Log::Line(std::string("game: bet reply failed: ") + e.what());
    } catch (...) {
        Engine::Log::Line("game: bet reply failed");
    }
}

} // namespace Backend
