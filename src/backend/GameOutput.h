#pragma once
// How the game logic sends to clients, by connection id only: it never
// holds the transport's objects, so tests can record what it sends and the
// transport can drop a connection at any moment.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Backend {

// One encoded text frame, shared by every connection it goes to.
using Frame = std::shared_ptr<const std::string>;

inline Frame MakeFrame(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

class GameOutput {
public:
    virtual ~GameOutput() = default;
    // Queues `frame` for connection `link`; dropped when it is gone. Any
    // thread; never blocks on the network.
    virtual void Send(uint64_t link, Frame frame) = 0;
    // The same frame to many connections.
    virtual void SendToMany(const std::vector<uint64_t>& links, const Frame& frame) = 0;
    // Each frame to its connection, in order per connection, handed over
    // at once: the caller (the bet writer) goes on without waiting for the
    // transport to take them one by one.
    virtual void SendEach(std::vector<std::pair<uint64_t, Frame>> frames)
    {
        for (auto& [link, frame] : frames)
            Send(link, std::move(frame));
    }
    // Closes the connection after the frames queued so far. Any thread.
    virtual void Close(uint64_t link) = 0;
};

} // namespace Backend
