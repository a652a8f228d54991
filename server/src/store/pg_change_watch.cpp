/*
 * Runs a background thread that keeps one libpq connection listening on a topic and runs the
 * callback whenever notifications arrive. The thread loops through connect, listen and a growing
 * pause until stopping_ is set, and an eventfd wakes its poll calls so the destructor can stop it
 * promptly. Each callback run raises events_, and waitPast lets other threads block on that count
 * through the condition variable.
 */
#include "store/pg_change_watch.hpp"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "util/log.hpp"

namespace quandel::store {

namespace {

constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};

class PgChangeWatch final : public ChangeWatch {
 public:
  PgChangeWatch(std::string url, std::string topic, Callback onChange)
      : url_(std::move(url)), topic_(std::move(topic)), onChange_(std::move(onChange)) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::runtime_error("eventfd failed");
    thread_ = std::thread([this] { run(); });
  }

  // stopping_ is set before the eventfd write so the woken thread sees it. The eventfd is never
  // read, so every later poll also returns at once, and it is closed only after the thread has
  // joined.
  ~PgChangeWatch() override {
    stopping_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
  }

  bool listening() const override { return listening_.load(); }
  std::uint64_t events() const override { return events_.load(); }

  std::uint64_t waitPast(std::uint64_t seen, std::chrono::milliseconds timeout) const override {
    std::unique_lock lock(mutex_);
    // On timeout it still answers the current count, which the caller compares with `seen`.
    changed_.wait_for(lock, timeout, [&] { return events_.load() > seen; });
    return events_.load();
  }

 private:
  // Pauses double after each failed or lost connection (100, 200, 400 ... 3200, then 5000 ms from
  // there on); a successful connect starts over at 100.
  void run() {
    auto retry = kFirstRetry;
    while (!stopping_) {
      PGconn* conn = connect();
      if (conn) {
        retry = kFirstRetry;
        listen(conn);
        PQfinish(conn);
        if (listening_.exchange(false) && !stopping_) {
          util::logInfo("change announcements lost, reconnecting");
        }
      }
      if (waitForStop(retry)) break;
      retry = std::min(retry * 2, kLongestRetry);
    }
  }

  // A connection listening on the topic, or nullptr.
  PGconn* connect() {
    const char* keys[] = {"dbname", "connect_timeout", "keepalives_idle", "application_name",
                          nullptr};
    const char* values[] = {url_.c_str(), "5", "30", "quandel-changes", nullptr};
    // The last argument 1 lets the address passed as dbname be expanded into its own connection
    // settings.
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (conn && PQstatus(conn) == CONNECTION_OK) {
      // The server's notice when it ends the connection is expected here; the log line says it.
      PQsetNoticeProcessor(
          conn, [](void*, const char*) {}, nullptr);
      char* name = PQescapeIdentifier(conn, topic_.c_str(), topic_.size());
      std::string sql = std::string("LISTEN ") + (name ? name : "\"\"");
      PQfreemem(name);
      PGresult* res = PQexec(conn, sql.c_str());
      const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
      PQclear(res);
      if (ok && PQsetnonblocking(conn, 1) == 0) return conn;
    }
    PQfinish(conn);
    return nullptr;
  }

  // Hands announcements on until the connection breaks or the watch stops.
  void listen(PGconn* conn) {
    listening_ = true;
    announce();  // whatever changed while nobody listened
    while (!stopping_) {
      pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!fds[0].revents) continue;
      if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) return;
      bool any = false;
      // All pending notifications are drained and answered with a single callback run.
      while (PGnotify* note = PQnotifies(conn)) {
        any = true;
        PQfreemem(note);
      }
      if (any) announce();
    }
  }

  // The count rises only after the callback returns, so a waitPast caller woken by it sees the
  // callback's effects. Raising it under mutex_ keeps the wakeup from slipping between the
  // waiter's check and its wait.
  void announce() {
    onChange_();
    {
      std::lock_guard lock(mutex_);
      ++events_;
    }
    changed_.notify_all();
  }

  // Sleeps up to `pause`; true when the watch is stopping.
  bool waitForStop(std::chrono::milliseconds pause) {
    pollfd fd = {wake_, POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(pause.count()));
    return stopping_;
  }

  const std::string url_;
  const std::string topic_;
  const Callback onChange_;
  int wake_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};
  std::atomic<std::uint64_t> events_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ChangeWatch> watchPostgres(const std::string& url, const std::string& topic,
                                           ChangeWatch::Callback onChange) {
  return std::make_unique<PgChangeWatch>(url, topic, std::move(onChange));
}

}  // namespace quandel::store
