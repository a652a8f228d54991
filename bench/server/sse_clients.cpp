// Opens many idle event streams against the server on loopback and reports how many stay open,
// how many heartbeats arrive, and how much resident memory the server needs per stream.
//
//   quandel-sse-clients <port> <path> <token> <streams> <hold-seconds> <server-pid>
#include <array>
#include <functional>
#include <utility>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Reads the VmRSS line of the process's /proc status file. std::stol skips the padding and stops
// at the "kB" unit, so the result is in kilobytes, or -1 when the line or file is missing.
long residentKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Counters shared by every Stream on the one io_context: connected after the TCP connect, ready
// after the headers and first event, failed before that point, closed when a ready stream later
// ends.
struct Stats {
  int connected = 0;
  int ready = 0;
  int failed = 0;
  int closed = 0;
  long heartbeats = 0;
};

// One event-stream connection. Each pending callback holds a shared_ptr to it, so it stays alive
// while reads continue.
class Stream : public std::enable_shared_from_this<Stream> {
 public:
  Stream(net::io_context& io, Stats& stats, std::string request)
      : socket_(io), stats_(stats), request_(std::move(request)) {}

  void start(const tcp::endpoint& endpoint, std::function<void()> onSettled) {
    onSettled_ = std::move(onSettled);
    socket_.async_connect(endpoint, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return self->fail();
      ++self->stats_.connected;
      net::async_write(self->socket_, net::buffer(self->request_),
                       [self](boost::system::error_code ec, std::size_t) {
                         if (ec) return self->fail();
                         self->read();
                       });
    });
  }

 private:
  void fail() {
    ++stats_.failed;
    settle();
  }
  // Runs the settle callback at most once. It is cleared before the call, so a later fail or ready
  // finds nothing to run.
  void settle() {
    if (onSettled_) {
      auto f = std::move(onSettled_);
      onSettled_ = nullptr;
      f();
    }
  }
  void read() {
    socket_.async_read_some(net::buffer(buffer_), [self = shared_from_this()](
                                                      boost::system::error_code ec, std::size_t n) {
      if (ec) {
        if (!self->ready_) return self->fail();
        ++self->stats_.closed;
        return;
      }
      std::string_view chunk(self->buffer_.data(), n);
      if (!self->ready_) {
        self->head_.append(chunk);
        // Once 12 bytes have arrived, they must start with "HTTP/1.1 200". A shorter head waits
        // for more data.
        if (self->head_.rfind("HTTP/1.1 200", 0) != 0 && self->head_.size() >= 12) {
          return self->fail();
        }
        // The stream counts as ready only after the blank line that ends the headers is followed
        // by a blank line that ends the first event.
        if (self->head_.find("\n\n", self->head_.find("\r\n\r\n") + 4) != std::string::npos) {
          self->ready_ = true;
          ++self->stats_.ready;
          self->head_.clear();
          // The head is not read again after this point, so its storage is released.
          self->head_.shrink_to_fit();
          self->settle();
        }
      }
      // Counts each comment-only event (":" followed by a blank line) within this chunk.
      for (std::size_t at = chunk.find(":\n\n"); at != std::string_view::npos;
           at = chunk.find(":\n\n", at + 1)) {
        ++self->stats_.heartbeats;
      }
      self->read();
    });
  }

  tcp::socket socket_;
  Stats& stats_;
  std::string request_;
  std::string head_;
  bool ready_ = false;
  std::array<char, 512> buffer_{};
  std::function<void()> onSettled_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s port path token streams hold-seconds server-pid\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
  const std::string path = argv[2], token = argv[3];
  const int count = std::stoi(argv[4]);
  const int hold = std::stoi(argv[5]);
  const int pid = std::stoi(argv[6]);
  const std::string request = "GET " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
                              "Authorization: Bearer " +
                              token + "\r\n\r\n";

  net::io_context io;
  Stats stats;
  const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
  const long before = residentKb(pid);
  std::vector<std::shared_ptr<Stream>> streams;
  streams.reserve(static_cast<std::size_t>(count));

  // At most this many connects in flight, so the listen backlog never overflows.
  int started = 0, inFlight = 0;
  // Starts streams until 256 are between start and settle. Each settle frees a place and calls
  // launch again, so connects proceed until count streams have been started.
  std::function<void()> launch = [&] {
    while (started < count && inFlight < 256) {
      ++started;
      ++inFlight;
      auto s = std::make_shared<Stream>(io, stats, request);
      streams.push_back(s);
      s->start(endpoint, [&] {
        --inFlight;
        launch();
      });
    }
  };
  auto begin = std::chrono::steady_clock::now();
  net::post(io, launch);

  // Run until every stream settled, then hold them idle and watch the heartbeats.
  while (stats.ready + stats.failed < count &&
         std::chrono::steady_clock::now() - begin < std::chrono::seconds(120)) {
    // Runs in 100 ms slices so the loop condition is rechecked. The whole opening phase is capped
    // at 120 seconds.
    io.run_for(std::chrono::milliseconds(100));
  }
  auto openedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  long beatsBefore = stats.heartbeats;
  io.run_for(std::chrono::seconds(hold));
  const long after = residentKb(pid);
  // For example, 10,000 kB before, 30,000 kB after and 1,000 ready streams give 20.00 kB per
  // stream.
  const double perStreamKb = stats.ready > 0 ? double(after - before) / stats.ready : 0;
  std::printf(
      "streams=%d ready=%d failed=%d closed=%d open_seconds=%.1f heartbeats_during_hold=%ld "
      "rss_before_kb=%ld rss_after_kb=%ld per_stream_kb=%.2f\n",
      count, stats.ready, stats.failed, stats.closed, openedAfter, stats.heartbeats - beatsBefore,
      before, after, perStreamKb);
  // The exit code is 0 only when every stream got ready.
  return stats.ready == count ? 0 : 1;
}
