/*
 * Runs the server for tests in one of two ways. InProcessServer merges defaults with the caller's
 * overrides into a lookup, builds the config from it, lets setup adjust the App, then starts it
 * and keeps the port it reports. ChildServer copies the parent environment minus its QUANDEL_
 * settings and adds port, bind and directories. It then forks, execs the server binary and polls
 * /api/health until it answers, the child dies, or 60 seconds pass.
 */
#include "support/test_server.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/http_client.hpp"

extern char** environ;

namespace quandel::testing {

std::optional<std::string> testPostgresUrl() {
  const char* url = std::getenv("QUANDEL_TEST_PG_URL");
  if (!url || !*url) return std::nullopt;
  return std::string(url);
}

// Binding port 0 lets the OS pick a port; the acceptor closes when the function returns, so the
// port is only known free at that moment.
std::uint16_t freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

InProcessServer::InProcessServer(EnvMap env, std::function<void(app::App&)> setup) {
  // Port 0 lets the server pick its own port, read back from start(); entries in env override any
  // of these defaults.
  EnvMap values = {{"QUANDEL_PORT", "0"},
                   {"QUANDEL_BIND", "127.0.0.1"},
                   {"QUANDEL_DATA_DIR", dataDir_.str()},
                   {"QUANDEL_ACCESS_LOG", "0"},
                   {"QUANDEL_IO_THREADS", "2"},
                   {"QUANDEL_WORKER_THREADS", "4"}};
  for (auto& [k, v] : env) values[k] = v;
  app::EnvLookup lookup = [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
  // parseConfig gets empty arguments and this lookup; an error string from it becomes an
  // exception.
  auto parsed = app::parseConfig({}, lookup);
  if (auto* error = std::get_if<std::string>(&parsed)) throw std::runtime_error(*error);
  app_ = std::make_unique<app::App>(std::get<app::Config>(parsed), lookup);
  if (setup) setup(*app_);
  port_ = app_->start();
}

InProcessServer::~InProcessServer() { stop(); }

void InProcessServer::stop() {
  if (app_) app_->stop();
}

ChildServer::ChildServer(EnvMap env, std::vector<std::string> args) {
  port_ = freePort();
  EnvMap values;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    // The parent's own settings must not leak into the child.
    if (entry.rfind("QUANDEL_", 0) == 0 && entry.rfind("QUANDEL_TEST_", 0) != 0) continue;
    values[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  values["QUANDEL_PORT"] = std::to_string(port_);
  values["QUANDEL_BIND"] = "127.0.0.1";
  values["QUANDEL_DATA_DIR"] = dataDir_.str();
  values["QUANDEL_WEB_ROOT"] = dataDir_.str() + "/no-web-root";
  for (auto& [k, v] : env) values[k] = v;

  // The strings are kept as members because envp and argv in spawn point into them, and restart
  // reuses them.
  for (auto& [k, v] : values) envStrings_.push_back(k + "=" + v);
  argStrings_ = {QUANDEL_SERVER_BINARY};
  argStrings_.insert(argStrings_.end(), args.begin(), args.end());
  spawn();
}

void ChildServer::restart() {
  // pid_ above 0 means a child is still running; stop sets it to -1 once the child is reaped.
  if (pid_ > 0) throw std::runtime_error("quandel-server still runs");
  spawn();
}

void ChildServer::spawn() {
  std::vector<char*> envp;
  for (auto& s : envStrings_) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& s : argStrings_) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string log = logPath();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Ends with the test run, even when the test process dies first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Appends, so the log of a run before a restart stays readable; the test's own output stays
    // the test's.
    if (!std::freopen(log.c_str(), "a", stderr) || !std::freopen("/dev/null", "w", stdout)) {
      // Exit codes 126 and 127 tell a failed redirect from a failed exec; either way the wait loop
      // below throws with the log.
      _exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A child that already exited is reaped and reported with its log at once, instead of waiting
    // out the full minute.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("quandel-server ended at start: " + this->log());
    }
    // Refused connections while the server is still starting throw; they are ignored and retried
    // every 50 ms.
    try {
      HttpClient client(port_);
      if (client.get("/api/health").status == 200) return;
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop(SIGKILL);
  throw std::runtime_error("quandel-server did not answer in time: " + this->log());
}

ChildServer::~ChildServer() {
  if (pid_ > 0) stop(SIGTERM);
}

std::string ChildServer::logPath() const { return (logDir_.path() / "server.log").string(); }

std::string ChildServer::log() const {
  std::ifstream in(logPath());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the exit code, or 128 plus the signal number for a death by signal, so SIGTERM (15)
// gives 143. It returns -1 when no child runs or after a forced kill.
int ChildServer::stop(int signal, int timeoutMs) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}

}  // namespace quandel::testing
