/*
 * Writes JSON log lines to stderr through one shared Batch. FastLine builds a line by hand in a
 * thread-local buffer and adds it to the batch. A writer thread, started on the first add, writes
 * it within about 100 ms, or the caller writes it at once when 32 KiB are waiting. logLine builds
 * its line with nlohmann::json and flushes the batch together with it, so batched lines never land
 * after a later logLine line. appendJsonString does the escaping for FastLine keys and values.
 */
#include "util/log.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace quandel::util {

namespace {

// "2026-12-15T12:40:35.094Z"; the part up to the seconds is formatted once per second and thread.
void appendNow(std::string& out) {
  using namespace std::chrono;
  // Per thread, so no locking is needed. The seconds prefix is rebuilt only when the second
  // changes, and -1 forces the first call to build it.
  thread_local std::time_t cachedSecond = -1;
  thread_local char prefix[80];
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  // Milliseconds are read once and split, so seconds and fraction come from the same instant: ms =
  // 5094 gives t = 5 and rest = 94.
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  if (t != cachedSecond) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02dT%02d:%02d:%02d.", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    cachedSecond = t;
  }
  out += prefix;
  // Three digits with leading zeros: rest 94 is written as "094".
  int rest = static_cast<int>(ms % 1000);
  out += static_cast<char>('0' + rest / 100);
  out += static_cast<char>('0' + rest / 10 % 10);
  out += static_cast<char>('0' + rest % 10);
  out += 'Z';
}

std::string nowIso() {
  std::string s;
  appendNow(s);
  return s;
}

// Lines of the busy paths wait here for a writer thread that wakes a few times per second, or
// for the next ordinary line.
class Batch {
 public:
  static constexpr std::size_t kFlushBytes = 32 * 1024;
  static constexpr std::chrono::milliseconds kFlushEvery{100};

  // The writer is stopped and joined before the final flush, so lines still pending at shutdown
  // are written by this thread and are not lost.
  ~Batch() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    flush();
  }

  // Once 32 KiB or more are waiting, the calling thread writes them itself instead of waiting for
  // the timer.
  void add(std::string_view line) {
    std::unique_lock lock(mutex_);
    pending_.append(line);
    if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
    if (pending_.size() >= kFlushBytes) writeLocked(lock);
  }

  // Writes the waiting lines, then `line` (may be empty), in that order.
  void flush(std::string_view line = {}) {
    std::unique_lock lock(mutex_);
    pending_.append(line);
    writeLocked(lock);
  }

 private:
  // Wakes on notify or after 100 ms, whichever comes first. A notify that arrives before the wait
  // only delays the exit by one period.
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, kFlushEvery);
      writeLocked(lock);
    }
  }

  // Swaps the buffer out so that the write itself runs without the lock; `writing_` keeps two
  // writes from overtaking each other.
  void writeLocked(std::unique_lock<std::mutex>& lock) {
    // The second check is needed because another thread may have written the buffer while this one
    // waited for writing_ to clear.
    if (pending_.empty()) return;
    idle_.wait(lock, [&] { return !writing_; });
    if (pending_.empty()) return;
    out_.swap(pending_);
    writing_ = true;
    lock.unlock();
    // While writing_ is set only this thread touches out_, so it is written without the lock.
    std::fwrite(out_.data(), 1, out_.size(), stderr);
    out_.clear();
    lock.lock();
    writing_ = false;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::string pending_, out_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

Batch& batch() {
  static Batch b;
  return b;
}

// Shared by every FastLine on a thread, so a thread must finish one line with write() before it
// starts the next.
thread_local std::string fastLine;

const char kHex[] = "0123456789abcdef";

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  unsigned min;
  // C0, C1 and F5 and above never start a valid sequence and are refused at once. min then catches
  // the overlong forms left, for example E0 80 80, which decodes to 0 and is below 0x800.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // The lead byte keeps 7-n payload bits: for n = 2 the mask 0x7F >> 2 is 0x1F, five bits.
  unsigned code = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    code = (code << 6) | (d & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view value) {
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x80) {
      // Only the first byte of a broken sequence is replaced, and scanning resumes at the next
      // byte, so each bad byte becomes its own U+FFFD.
      if (auto n = utf8Length(value, i)) {
        out.append(value.substr(i, n));
        i += n;
      } else {
        out += "\\ufffd";
        ++i;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

// Binds to the thread's buffer and clears it, so any unfinished line left in it is dropped.
FastLine::FastLine(std::string_view level) : line_(fastLine) {
  line_.clear();
  line_ += "{\"time\":\"";
  appendNow(line_);
  line_ += "\",\"level\":";
  appendJsonString(line_, level);
}

void FastLine::key(std::string_view key) {
  line_ += ',';
  appendJsonString(line_, key);
  line_ += ':';
}

template <typename T>
FastLine& FastLine::formatted(std::string_view key, const char* format, T value) {
  this->key(key);
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, format, value);
  line_.append(buf, static_cast<std::size_t>(n));
  return *this;
}

FastLine& FastLine::text(std::string_view key, std::string_view value) {
  this->key(key);
  appendJsonString(line_, value);
  return *this;
}

FastLine& FastLine::number(std::string_view key, long long value) {
  return formatted(key, "%lld", value);
}

FastLine& FastLine::millis(std::string_view key, double value) {
  return formatted(key, "%.3f", value);
}

// The batch appends a copy of the line, so the thread's buffer can be reused right after.
void FastLine::write() {
  line_ += "}\n";
  batch().add(line_);
}

void flushLog() { batch().flush(); }

void logLine(std::string_view level, nlohmann::json fields) {
  nlohmann::json line = {{"time", nowIso()}, {"level", level}};
  // Fields that are not an object are dropped, and keys in fields overwrite time and level.
  if (fields.is_object()) line.update(fields);
  // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  batch().flush(text);
}

}  // namespace quandel::util
