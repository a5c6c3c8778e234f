#include "platform/flash/sound_output.h"

#include "platform/flash/output_backend.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::sound {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether the socket a client of the interface would connect to takes connections (for a server
// elsewhere than a local socket, as if it did): an attempt costs a client's set-up, a look little.
bool SocketThere(Interface kind)
{
    std::string path;
    if (kind == Interface::kPipeWire) {
        const std::string remote = Environment("PIPEWIRE_REMOTE");
        std::string dir = Environment("PIPEWIRE_RUNTIME_DIR");
        if (dir.empty()) dir = Environment("XDG_RUNTIME_DIR");
        path = !remote.empty() && remote.front() == '/' ? remote : dir + "/" + (remote.empty() ? "pipewire-0" : remote);
    } else {
        const std::string server = Environment("PULSE_SERVER");
        if (server.rfind("unix:", 0) == 0) path = server.substr(5);
        else if (!server.empty() && server.front() == '/') path = server;
        else if (!server.empty()) return true;
        else path = Environment("XDG_RUNTIME_DIR") + "/pulse/native";
    }
    // A socket left behind by a server that was killed refuses the connection.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool there = false;
    if (path.size() < sizeof address.sun_path) {
        std::strcpy(address.sun_path, path.c_str());
        there = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
    }
    ::close(fd);
    return there;
}

}  // namespace

std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SoundOutput::SoundOutput(OutputSource& source, OutputOptions options) : source_(source), options_(options)
{
    supervisor_ = std::thread([this] { Supervise(); });
}

SoundOutput::~SoundOutput()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    supervisor_.join();
}

// Connects, waits for the connection to break, drops it and connects again, until the output
// closes. Between attempts that found no server it sleeps `retryEvery`. A server that answers but
// cannot play (a PipeWire without an audio sink: its session still setting up, or one that serves
// only video, and then its pulse interface too) costs a client's whole set-up to ask, so it is
// asked ever less often, down to once every `unusableRetryEvery`; a server whose socket was not
// there at the last attempt and is now is asked at once.
void SoundOutput::Supervise()
{
    std::atomic<bool> giveUp{false};  // read by an attempt while it waits: the output is closing
    std::thread watcher([&] {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_; });
        giveUp = true;
    });
    auto retryAfter = options_.retryEvery;
    for (;;) {
        std::unique_ptr<Backend> backend;
        {
            std::unique_lock lock(mutex_);
            if (stopping_) break;
            lost_ = false;
        }
        const auto deadline = std::chrono::steady_clock::now() + options_.connectTimeout;
        BackendHost host{source_, options_,
                         [this] {
                             {
                                 std::lock_guard lock(mutex_);
                                 lost_ = true;
                             }
                             changed_.notify_all();
                         },
                         giveUp};
        // A PipeWire that answers without an audio sink yet (its session is still setting up) is
        // not passed by for its own pulse interface: the next attempt finds the sink.
        bool pipewireAnswered = false;
        const bool pipewireThere = Offered(Interface::kPipeWire);
        if (pipewireThere) backend = ConnectPipeWire(host, deadline, pipewireAnswered);
        const bool pulseThere = !giveUp && Offered(Interface::kPulse);
        if (!backend && pulseThere)
            backend = ConnectPulse(host, deadline, pipewireAnswered && options_.use == Interface::kAny);
        std::unique_lock lock(mutex_);
        tried_ = true;
        changed_.notify_all();
        if (!backend) {
            if (!pipewireAnswered) retryAfter = options_.retryEvery;
            const auto until = std::chrono::steady_clock::now() + retryAfter;
            if (pipewireAnswered) retryAfter = std::min(2 * retryAfter, options_.unusableRetryEvery);
            while (!changed_.wait_for(lock, options_.retryEvery, [this] { return stopping_; }) &&
                   std::chrono::steady_clock::now() < until) {
                lock.unlock();
                const bool newSocket = (!pipewireThere && Offered(Interface::kPipeWire)) ||
                                       (!pulseThere && Offered(Interface::kPulse));
                lock.lock();
                if (newSocket) break;
            }
            continue;
        }
        retryAfter = options_.retryEvery;
        ++connections_;
        current_ = std::move(backend);
        current_->Wake();  // loads made while there was no server may want a stream
        changed_.wait(lock, [this] { return stopping_ || lost_; });
        pastUnderflows_ += current_->Underflows();
        backend = std::move(current_);
        lock.unlock();
        backend.reset();  // outside the lock: its thread may be waiting to report itself lost
    }
    watcher.join();
}

// Whether the output may use that interface and a server socket of it takes connections.
bool SoundOutput::Offered(Interface kind) const
{
    return (options_.use == Interface::kAny || options_.use == kind) && SocketThere(kind);
}

void SoundOutput::Wake()
{
    std::lock_guard lock(mutex_);
    if (current_) current_->Wake();
}

bool SoundOutput::WaitUntilTried(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return tried_; });
}

std::string SoundOutput::Driver() const
{
    std::lock_guard lock(mutex_);
    return current_ ? current_->Name() : "";
}

bool SoundOutput::StreamOpen() const
{
    std::lock_guard lock(mutex_);
    return current_ && current_->StreamOpen();
}

std::uint64_t SoundOutput::Underflows() const
{
    std::lock_guard lock(mutex_);
    return pastUnderflows_ + (current_ ? current_->Underflows() : 0);
}

bool SoundOutput::Realtime() const
{
    std::lock_guard lock(mutex_);
    return current_ && current_->Realtime();
}

int SoundOutput::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

}  // namespace platform::sound
