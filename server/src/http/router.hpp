// Maps method and path to handlers. Patterns are literal segments and `:name` parameters; a literal
// segment beats a parameter at the same place ("/api/spaces/personal" before "/api/spaces/:id").
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/event_stream.hpp"
#include "http/message.hpp"
#include "http/upload.hpp"

namespace quandel::http {

// Answers a stream request: an error or other answer, or nullopt to open the stream. The handler
// may keep the stream (for example hand it to the event hub) and send on it from any thread.
using StreamHandler =
    std::function<std::optional<Response>(Request&, std::shared_ptr<EventStream>)>;
// Answers a multipart upload; the files are on disk already and removed after the handler returns.
using UploadHandler = std::function<Response(Request&, Upload&)>;

enum class BodyMode {
  Json,     // body, if any, must be application/json, at most the JSON limit (1 MB)
  Raw,      // any content type, up to the file limit (50 MB), in Request::body
  Discard,  // body read and dropped (up to the file limit)
};

struct RouteOptions {
  BodyMode body = BodyMode::Json;
  // Runs on the network thread instead of the worker pool. Only for handlers that never block.
  bool runInline = false;
  // Overrides the body limit of the mode (0 keeps it).
  std::size_t maxBodyBytes = 0;
  // Tried on the network thread before the handler: answers at once when it can do so without
  // blocking (say, from a cache), or nullopt to hand the request to the worker pool as usual.
  std::function<std::optional<Response>(Request&)> quickAnswer = nullptr;
};

enum class RouteKind { Plain, Stream, Upload };

struct Route {
  std::string method;
  std::string pattern;
  std::vector<std::string> segments;
  RouteKind kind = RouteKind::Plain;
  Handler handler;
  StreamHandler stream;
  UploadHandler upload;
  RouteOptions options;
};

struct RouteMatch {
  const Route* route = nullptr;
  std::map<std::string, std::string> params;
  // Set when the path exists but not for this method: the methods it has, for the Allow header.
  std::vector<std::string> allowed;
  bool pathKnown() const { return route != nullptr || !allowed.empty(); }
};

class Router {
 public:
  void add(std::string method, std::string pattern, Handler h, RouteOptions options = {});
  void addStream(std::string method, std::string pattern, StreamHandler h,
                 RouteOptions options = {});
  void addUpload(std::string method, std::string pattern, UploadHandler h,
                 RouteOptions options = {});

  // `rawPath` is the path as sent (still percent-encoded); parameters come out decoded. HEAD finds
  // GET routes.
  RouteMatch match(std::string_view method, std::string_view rawPath) const;

  const std::vector<std::unique_ptr<Route>>& routes() const { return routes_; }

 private:
  Route& insert(std::string method, std::string pattern, RouteKind kind, RouteOptions options);
  std::vector<std::unique_ptr<Route>> routes_;
};

}  // namespace quandel::http
