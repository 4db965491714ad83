#pragma once
// The one writer of bets: the socket's I/O threads hand each bet over and
// go on reading, and the writer's thread stores whatever has queued up
// meanwhile in one transaction (group commit) through statements it keeps
// prepared. A bet's answer goes out only once its transaction has
// committed, so a reply never claims a bet that a crash could still lose.
// Refusals that show the balance go through the same queue, so a
// connection's answers keep the order of its bets.
//
// Before Start() (tests) and after Stop() every request runs at once on
// the caller's thread, through the same statements.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/BetStatements.h"
#include "backend/Database.h"

namespace Backend {

class BetWriter {
public:
    using Reply = std::function<void(const BetOutcome&)>;

    // At most `maxBatch` bets share a transaction, so other users of the
    // database wait for one batch at most (a few milliseconds).
    // `afterBatch` runs once every reply of a batch has run, on the same
    // thread (so replies can be collected and handed on together).
    explicit BetWriter(Database& database, size_t maxBatch = 1000, std::function<void()> afterBatch = {});
    ~BetWriter();
    BetWriter(const BetWriter&) = delete;
    BetWriter& operator=(const BetWriter&) = delete;

    // Starts the writer's thread. Once.
    void Start();
    // Stores and answers everything queued, then ends the thread;
    // idempotent. Requests after it run on their caller's thread.
    void Stop();

    // Queues `bet`; `reply` runs on the writer's thread once the bet's
    // transaction has committed (or with a refusal). Any thread.
    void Place(PlacedBet bet, Reply reply);
    // Queues a refusal with `message` and the player's balance (0 for an
    // unknown player), answered in order with the bets. Any thread.
    void Refuse(int64_t playerId, std::string message, Reply reply);
    // Returns once everything queued before the call is stored and
    // answered. Any thread but the writer's (a reply must not call it).
    void Flush();

    struct Counts {
        uint64_t bets = 0;
        uint64_t batches = 0;
        size_t largestBatch = 0;
    };
    // What has been stored so far. Any thread.
    Counts Stored() const;

private:
    struct Request {
        PlacedBet bet;
        // Set for a refusal: nothing is stored.
        std::string refusal;
        bool refuse = false;
        Reply reply;
    };

    void Submit(Request request);
    void Run();
    // Stores and answers `batch` (one transaction; one each after a failure).
    void Commit(std::vector<Request>& batch);
    std::optional<std::vector<BetOutcome>> Transact(const std::vector<Request>& batch, size_t first, size_t count);
    static void Answer(Request& request, const BetOutcome& outcome);

    Database& database;
    const size_t maxBatch;
    const std::function<void()> afterBatch;
    // Made on the connection the first time the lock is held; used only
    // under it.
    std::unique_ptr<BetStatements> statements;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Request> queue;
    uint64_t submitted = 0;
    uint64_t answered = 0;
    Counts counts;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

} // namespace Backend
