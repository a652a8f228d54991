/*
 * Formats server-sent events and hands them to whatever sink a connection attaches. Before attach,
 * pushed bytes wait in early_; attach flushes them in order and, if close() came first, then calls
 * the end callback. close() only asks the attached side to end, while markClosed() is the final
 * state: it drops the sink and runs every onClose callback once.
 */
#include "http/event_stream.hpp"

namespace quandel::http {

namespace {
// Event names and ids go on their own line, so line breaks must not reach them.
std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
  return out;
}
}  // namespace

// Non-object data is sent unchanged; an object gains "type" and "id" unless it already has them,
// so format("", {"a":1}, "7") yields "event: message", then "data:
// {"a":1,"id":"7","type":"message"}", then "id: 7" and a blank line.
std::string EventStream::format(std::string_view event, nlohmann::json data, std::string_view id) {
  const std::string name = oneLine(event.empty() ? std::string_view("message") : event);
  if (data.is_object()) {
    if (!data.contains("type")) data["type"] = name;
    if (!id.empty() && !data.contains("id")) data["id"] = std::string(id);
  }
  std::string out = "event: " + name + "\n";
  // dump() escapes control characters, so the JSON is always one line; invalid UTF-8 is replaced.
  out += "data: " + data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!id.empty()) out += "id: " + oneLine(id) + "\n";
  // The empty line ends the event; without it the client keeps collecting data lines.
  out += "\n";
  return out;
}

bool EventStream::send(std::string_view event, const nlohmann::json& data, std::string_view id) {
  return push(format(event, data, id));
}

bool EventStream::comment(std::string_view text) {
  // A line starting with a colon is an event-stream comment that clients ignore.
  return push(":" + oneLine(text) + "\n\n");
}

// The sink is copied under the lock but called outside it, so a sink that re-enters this object
// does not block on the mutex; once close is requested or done, bytes are dropped and false is
// returned.
bool EventStream::push(std::string bytes) {
  Sink sink;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || closeRequested_) return false;
    if (!sink_) {
      early_.push_back(std::move(bytes));
      return true;
    }
    sink = sink_;
  }
  sink(std::move(bytes));
  return true;
}

void EventStream::close() {
  std::function<void()> end;
  {
    std::lock_guard lock(mutex_);
    // Only the first call counts; if no end callback is attached yet, attach() calls it later.
    if (closed_ || closeRequested_) return;
    closeRequested_ = true;
    end = end_;
  }
  if (end) end();
}

bool EventStream::isOpen() const {
  std::lock_guard lock(mutex_);
  return !closed_ && !closeRequested_;
}

void EventStream::onClose(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      onClose_.push_back(std::move(callback));
      return;
    }
  }
  // Already closed, so the callback runs at once on the calling thread.
  callback();
}

void EventStream::attach(Sink write, std::function<void()> end) {
  std::vector<std::string> early;
  bool endNow = false;
  {
    std::lock_guard lock(mutex_);
    // After markClosed an attach does nothing and early_ stays unflushed.
    if (closed_) return;
    sink_ = write;
    end_ = end;
    early.swap(early_);
    endNow = closeRequested_;
  }
  for (auto& bytes : early) write(std::move(bytes));
  if (endNow) end();
}

void EventStream::markClosed() {
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    // Clearing both callbacks drops the references this object holds to the connection's
    // functions.
    sink_ = nullptr;
    end_ = nullptr;
    callbacks.swap(onClose_);
  }
  for (auto& callback : callbacks) callback();
}

}  // namespace quandel::http
