// One open server-sent event stream. Thread-safe: any thread may send; the connection writes the
// bytes on its own strand. Events sent before the stream is attached to its connection are kept and
// written right after the response head.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::http {

class EventStream {
 public:
  // Formats one event: `event`, one-line JSON `data` (with `type` and, when given, `id` added if
  // absent), `id`, then a blank line.
  static std::string format(std::string_view event, nlohmann::json data, std::string_view id);

  // Queues an event; false once the stream is closed.
  bool send(std::string_view event, const nlohmann::json& data, std::string_view id = {});
  // Queues an event formatted with format() before (one text for many streams).
  bool sendFormatted(std::string bytes) { return push(std::move(bytes)); }
  // Queues a comment line (ignored by readers; keeps proxies and idle timers awake).
  bool comment(std::string_view text = {});
  // Ends the stream after the queued bytes are written.
  void close();
  bool isOpen() const;
  // Runs once when the stream ends for any reason (client gone, close(), shutdown).
  void onClose(std::function<void()> callback);

  // Connection side.
  using Sink = std::function<void(std::string)>;
  void attach(Sink write, std::function<void()> end);
  void markClosed();

 private:
  bool push(std::string bytes);

  mutable std::mutex mutex_;
  bool closed_ = false;
  bool closeRequested_ = false;
  Sink sink_;
  std::function<void()> end_;
  std::vector<std::string> early_;
  std::vector<std::function<void()>> onClose_;
};

}  // namespace quandel::http
