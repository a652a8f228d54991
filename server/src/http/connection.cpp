/*
 * Drives one HTTP/1.1 client connection through a loop: read the head, route, read or drop the
 * body, run the handler, write the answer, then read the next head, each step an asynchronous
 * operation on the connection's executor. Every step captures shared_from_this, so the connection
 * lives while any operation is pending. Handlers run on the worker pool unless a route runs inline
 * or its quickAnswer answers, and worker results are posted back to the connection's executor.
 * Stream routes instead turn the connection into a chunked event stream with a bounded write
 * queue, heartbeats and hang-up detection; phase_ tells shutdownNow what a stop may interrupt.
 */
#include "http/connection.hpp"

#include <unistd.h>

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "http/errors.hpp"
#include "http/request_decode.hpp"
#include "util/log.hpp"

namespace quandel::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {
// Beast's HTTP parser errors share one category, so comparing with bad_target's category separates
// parser errors from socket errors.
bool isHttpError(const beast::error_code& ec) {
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category();
}

// Errors meaning the peer closed, reset, timed out or the operation was cancelled; these end the
// connection without an answer.
bool clientWentAway(const beast::error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
         ec == net::error::eof || ec == net::error::operation_aborted ||
         ec == beast::error::timeout || ec == net::error::connection_reset ||
         ec == net::error::broken_pipe;
}

// application/json or any type ending in "+json", such as application/problem+json, after
// mediaType has reduced the header.
bool isJsonType(const std::string& type) {
  return type == "application/json" ||
         (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
}

// Headers that frame the message; the connection sets them itself.
bool isFramingHeader(std::string_view name) {
  // ASCII case folding without locale; the names compared against are lowercase.
  auto is = [&](std::string_view framing) {
    if (name.size() != framing.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != framing[i]) return false;
    }
    return true;
  };
  return is("content-length") || is("transfer-encoding") || is("connection");
}

// Header text without line breaks, so that no value can end the header block early.
void appendHeaderText(std::string& out, std::string_view text) {
  // CR and LF are replaced by spaces, so neither a header name nor a value can start a new header
  // line.
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
}

// Written straight to the socket, ahead of any answer, when the client sent Expect: 100-continue.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// Size of the buffer each chunked body read fills.
constexpr std::size_t kChunkBytes = 64 * 1024;
// At most 1 MiB of unsent event-stream bytes per connection; more closes the stream.
constexpr std::size_t kMaxQueuedStreamBytes = 1 << 20;
}  // namespace

// remote_endpoint fails when the peer has already gone, and remoteIp_ then stays unset.
Connection::Connection(tcp::socket socket, Server::Core& core)
    : core_(core), stream_(std::move(socket)) {
  beast::error_code ec;
  auto endpoint = stream_.socket().remote_endpoint(ec);
  if (!ec) remoteIp_ = endpoint.address().to_string();
}

// Runs once the last shared pointer is released: closes an open upload file, removes leftover
// temporary uploads, marks the event stream closed and drops the connection from the core's
// registry.
Connection::~Connection() {
  if (uploadFile_) std::fclose(uploadFile_);
  removeUploadFiles();
  if (events_) events_->markClosed();
  core_.unregisterConnection(this);
}

// shared_from_this works only once a shared_ptr owns the object, so registration happens here and
// not in the constructor; reading starts on the connection's executor.
void Connection::start() {
  core_.registerConnection(shared_from_this());
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHead(); });
}

// Posted so shutdownNow runs on the connection's own executor, between its other handlers.
void Connection::shutdown() {
  net::post(stream_.get_executor(), [self = shared_from_this()] { self->shutdownNow(); });
}

void Connection::shutdownNow() {
  // A connection waiting for a head closes at once, a stream gets its terminating chunk, and one
  // in the middle of a request finishes its answer and then closes.
  switch (phase_) {
    case Phase::Idle: {
      beast::error_code ec;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream_.socket().close(ec);
      break;
    }
    case Phase::Streaming:
      endStream();
      break;
    default:
      keepAlive_ = false;  // closes right after the answer in progress
      break;
  }
}

// ---- request head -------------------------------------------------------------------------------

void Connection::readHead() {
  phase_ = Phase::Idle;
  // Checked before each new request, so keep-alive connections stop after their current answer
  // while the server stops.
  if (core_.stopping) {
    closeGracefully();
    return;
  }
  // Every piece of per-request state is reset here, since one connection serves request after
  // request.
  request_ = Request{};
  match_ = RouteMatch{};
  pendingAnswer_.reset();
  stringParser_.reset();
  chunkParser_.reset();
  lingerAfterWrite_ = false;
  headParser_.emplace();
  headParser_->header_limit(static_cast<std::uint32_t>(core_.options.maxHeaderBytes));
  // The parser's own limit is lifted; route picks the limit per route and the body parsers enforce
  // it.
  headParser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // checked per route
  // The idle timeout bounds the wait for the complete head.
  stream_.expires_after(core_.options.idleTimeout);
  bhttp::async_read_header(
      stream_, buffer_, *headParser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
}

void Connection::onHead(beast::error_code ec) {
  // started_ is where the access-log duration begins.
  started_ = std::chrono::steady_clock::now();
  if (ec) {
    // Peer-gone and socket errors close silently; only parser errors are answered, with
    // headers-too-large or bad request.
    if (clientWentAway(ec) || !isHttpError(ec)) {
      closeGracefully();
      return;
    }
    util::logInfo("malformed request head", {{"error", ec.message()}});
    phase_ = Phase::Busy;
    keepAlive_ = false;
    // Placeholder method and path give the access log and finish hook something to show for a head
    // that could not be parsed.
    request_.method = "-";
    request_.path = "-";
    respond(ec == bhttp::error::header_limit ? errors::headersTooLarge() : errors::badRequest());
    return;
  }
  phase_ = Phase::Reading;
  const auto& head = headParser_->get();
  // A stop already in progress turns keep-alive off from the start.
  keepAlive_ = headParser_->keep_alive() && !core_.stopping;
  headRequest_ = head.method() == bhttp::verb::head;
  // decodeRequestHead fills request_ from the head; on failure only the method is known and the
  // path shows as "-".
  if (!decodeRequestHead(head, head.method_string(), head.target(), request_)) {
    request_.method = std::string(head.method_string());
    request_.path = "-";
    answerWithoutBody(errors::badRequest("Die Adresse ist ungültig. Bitte prüf den Link."));
    return;
  }
  request_.remoteIp = remoteIp_;
  route();
}

// True while the head parser still owns an unfinished body; once a body parser has taken it over,
// headParser_ is empty and this is false.
bool Connection::bodyPending() const { return headParser_ && !headParser_->is_done(); }

// Order matters: the preflight hook first, then the router match, then 405, 404 or the fallback
// for unmatched paths, and only for a matched route the body plan.
void Connection::route() {
  if (core_.hooks.preflight) {
    if (auto answer = core_.hooks.preflight(request_)) {
      answerWithoutBody(std::move(*answer));
      return;
    }
  }
  std::string_view target = request_.target;
  // Matching uses the raw target up to "?", not the decoded path.
  match_ = core_.router.match(request_.method, target.substr(0, target.find('?')));
  const bool api = request_.path == "/api" || request_.path.rfind("/api/", 0) == 0;
  const auto& opts = core_.options;

  // A GET or HEAD outside /api goes to the fallback even when the path matches routes for other
  // methods: GET /erfassen is served by the fallback although only POST /erfassen is registered.
  const bool readsWebApp =
      !api && core_.hooks.fallback && (request_.method == "GET" || request_.method == "HEAD");
  if (!match_.route) {
    if (!match_.allowed.empty() && !readsWebApp) {
      std::string allow;
      for (const auto& m : match_.allowed) allow += (allow.empty() ? "" : ", ") + m;
      // HEAD is listed whenever GET is, so allowed {"GET", "POST"} gives "GET, POST, HEAD".
      if (std::find(match_.allowed.begin(), match_.allowed.end(), "GET") != match_.allowed.end()) {
        allow += ", HEAD";
      }
      answerWithoutBody(errors::methodNotAllowed(allow));
      return;
    }
    if (api || !core_.hooks.fallback) {
      answerWithoutBody(errors::notFound());
      return;
    }
    if (request_.method != "GET" && request_.method != "HEAD") {
      answerWithoutBody(errors::methodNotAllowed("GET, HEAD"));
      return;
    }
    // A body sent with a fallback read is drained and dropped first, so the connection stays in
    // step for the next request.
    if (bodyPending()) {
      readChunked(BodyPlan::Discard, opts.maxJsonBodyBytes);
      return;
    }
    dispatch();
    return;
  }

  request_.params = match_.params;
  const Route& route = *match_.route;
  const auto contentType = mediaType(request_.header("content-type").value_or(""));

  // Default: read into a string up to the JSON limit. Uploads stream as multipart and Discard
  // drains, both up to the file limit; Raw reads a string up to the file limit. A route's own
  // maxBodyBytes overrides all of these.
  BodyPlan plan = BodyPlan::String;
  std::size_t limit = opts.maxJsonBodyBytes;
  if (route.kind == RouteKind::Upload) {
    plan = BodyPlan::Multipart;
    limit = opts.maxFileBodyBytes;
  } else if (route.options.body == BodyMode::Raw) {
    limit = opts.maxFileBodyBytes;
  } else if (route.options.body == BodyMode::Discard) {
    plan = BodyPlan::Discard;
    limit = opts.maxFileBodyBytes;
  }
  if (route.options.maxBodyBytes > 0) limit = route.options.maxBodyBytes;

  // A declared Content-Length over the limit is refused before reading; a chunked body is caught
  // by the parser's body_limit as it arrives.
  if (auto length = headParser_->content_length(); length && *length > limit) {
    answerWithoutBody(errors::tooLarge(limit));
    return;
  }
  if (plan == BodyPlan::Multipart) {
    auto boundary = MultipartParser::boundaryOf(request_.header("content-type").value_or(""));
    if (!boundary) {
      answerWithoutBody(errors::unsupportedUploadType());
      return;
    }
    // beginUpload sends the error answer itself when the upload directory is unavailable.
    if (!beginUpload()) return;
    multipart_.emplace(
        *boundary,
        MultipartParser::Callbacks{
            [this](const PartHeaders& part) {
              // Part start: remembers the field and, for a file part, creates a unique temporary
              // file; mkstemp replaces the XXXXXX in pattern, and that name is recorded as the
              // file's path.
              currentField_ = part.name;
              currentIsFile_ = part.fileName.has_value();
              fieldValue_.clear();
              if (!currentIsFile_) return true;
              std::string pattern = (core_.options.uploadDir / "upload-XXXXXX").string();
              int fd = ::mkstemp(pattern.data());
              if (fd < 0 || !(uploadFile_ = ::fdopen(fd, "wb"))) {
                if (fd >= 0) ::close(fd);
                refusal_ = UploadRefusal::WriteFailed;
                return false;
              }
              upload_.files.push_back({part.name, *part.fileName, part.contentType, pattern, 0});
              return true;
            },
            [this](std::string_view data) {
              // Part data: file bytes are appended to the open file and counted per file, while
              // text-field bytes count against one total across all text fields of the upload.
              if (currentIsFile_) {
                if (std::fwrite(data.data(), 1, data.size(), uploadFile_) != data.size()) {
                  refusal_ = UploadRefusal::WriteFailed;
                  return false;
                }
                upload_.files.back().size += data.size();
                return true;
              }
              fieldBytes_ += data.size();
              if (fieldBytes_ > core_.options.maxUploadFieldBytes) {
                refusal_ = UploadRefusal::FieldsTooLarge;
                return false;
              }
              fieldValue_.append(data);
              return true;
            },
            [this] {
              // Part end: a text field is stored under its name; a file is closed, and a failing
              // close counts as a write failure.
              if (!currentIsFile_) {
                upload_.fields.emplace(currentField_, std::move(fieldValue_));
                return true;
              }
              bool ok = std::fclose(uploadFile_) == 0;
              uploadFile_ = nullptr;
              if (!ok) refusal_ = UploadRefusal::WriteFailed;
              return ok;
            }});
    readChunked(plan, limit);
    return;
  }
  // The JSON content-type check applies only when a body follows; a request without a body passes
  // whatever its Content-Type.
  if (bodyPending() && plan == BodyPlan::String && route.options.body == BodyMode::Json &&
      !isJsonType(contentType)) {
    answerWithoutBody(errors::unsupportedJsonType());
    return;
  }
  if (!bodyPending()) {
    dispatch();
  } else if (plan == BodyPlan::Discard) {
    readChunked(plan, limit);
  } else {
    readStringBody(limit);
  }
}

// Answers without reading the body: a small body is read and dropped so the connection stays
// usable; a large or unknown one is left unread and the connection closes after the answer.
void Connection::answerWithoutBody(Response response) {
  if (!bodyPending()) {
    respond(std::move(response));
    return;
  }
  auto length = headParser_->content_length();
  const bool expectsContinue = request_.header("expect").has_value();
  // Draining needs a known length within the JSON limit and no Expect header; otherwise the body
  // is left unread and the connection closes after the answer.
  if (length && *length <= core_.options.maxJsonBodyBytes && !expectsContinue) {
    pendingAnswer_ = std::move(response);
    readChunked(BodyPlan::Discard, core_.options.maxJsonBodyBytes);
    return;
  }
  keepAlive_ = false;
  // With an Expect header the client holds its body back and no 100 Continue is sent, so the
  // connection can close at once; otherwise it lingers to let the body arrive.
  lingerAfterWrite_ = !expectsContinue;
  respond(std::move(response));
}

void Connection::sendContinueIfExpected() {
  auto expect = request_.header("expect");
  // Only the value 100-continue triggers the interim line; it is written synchronously before the
  // first body read.
  if (!expect || mediaType(*expect) != "100-continue") return;
  beast::error_code ec;
  net::write(stream_.socket(), net::buffer(kContinue.data(), kContinue.size()), ec);
}

// ---- bodies -------------------------------------------------------------------------------------

void Connection::readStringBody(std::size_t limit) {
  sendContinueIfExpected();
  limit_ = limit;
  // The body parser is move-constructed from the head parser and keeps the parsed head; resetting
  // headParser_ makes bodyPending false.
  stringParser_.emplace(std::move(*headParser_));
  headParser_.reset();
  stringParser_->body_limit(limit);
  readStringSome();
}

void Connection::readStringSome() {
  // Each read renews the idle timeout, so it bounds the gap between reads, not the whole body.
  stream_.expires_after(core_.options.idleTimeout);
  bhttp::async_read_some(
      stream_, buffer_, *stringParser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onStringBody(ec); });
}

void Connection::onStringBody(beast::error_code ec) {
  if (ec) {
    bodyFailed(ec, limit_);
    return;
  }
  if (!stringParser_->is_done()) {
    readStringSome();
    return;
  }
  request_.body = std::move(stringParser_->get().body());
  stringParser_.reset();
  dispatch();
}

void Connection::readChunked(BodyPlan plan, std::size_t limit) {
  // No 100 Continue when only draining for an answer already decided.
  if (plan != BodyPlan::Discard || !pendingAnswer_) sendContinueIfExpected();
  plan_ = plan;
  limit_ = limit;
  chunkParser_.emplace(std::move(*headParser_));
  headParser_.reset();
  chunkParser_->body_limit(limit);
  chunk_.resize(kChunkBytes);
  readNextChunk();
}

void Connection::readNextChunk() {
  // The buffer body writes into chunk_; setting data and size before each read makes every read
  // fill the chunk from its start.
  auto& body = chunkParser_->get().body();
  body.data = chunk_.data();
  body.size = chunk_.size();
  stream_.expires_after(core_.options.idleTimeout);
  bhttp::async_read_some(
      stream_, buffer_, *chunkParser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onChunk(ec); });
}

void Connection::onChunk(beast::error_code ec) {
  // need_buffer only means the chunk is full, a normal step between reads.
  if (ec == bhttp::error::need_buffer) ec = {};
  if (ec) {
    bodyFailed(ec, limit_);
    return;
  }
  // Bytes received are the chunk size minus what the parser left unfilled: 65536 - 61440 gives
  // 4096.
  const std::size_t got = chunk_.size() - chunkParser_->get().body().size;
  if (got > 0 && plan_ == BodyPlan::Multipart &&
      !multipart_->feed(std::string_view(chunk_.data(), got))) {
    removeUploadFiles();
    // The rest of the body stays unread, so the connection closes after the answer, lingering so
    // the client can still read it.
    keepAlive_ = false;
    lingerAfterWrite_ = true;
    if (refusal_ == UploadRefusal::FieldsTooLarge) {
      respond(errors::tooLarge(core_.options.maxUploadFieldBytes));
    } else if (refusal_ == UploadRefusal::WriteFailed) {
      util::logError("upload could not be stored");
      respond(errors::internal());
    } else {
      respond(errors::badRequest(
          "Das Formular ist beschädigt angekommen. Bitte lade die Datei noch einmal hoch."));
    }
    return;
  }
  if (!chunkParser_->is_done()) {
    readNextChunk();
    return;
  }
  // Swapping with an empty vector frees the chunk buffer instead of keeping its capacity.
  std::vector<char>().swap(chunk_);
  chunkParser_.reset();
  if (plan_ == BodyPlan::Multipart) {
    // The body ended before the multipart's final boundary.
    if (!multipart_->done()) {
      removeUploadFiles();
      respond(errors::badRequest(
          "Das Formular ist unvollständig angekommen. Bitte lade die Datei noch einmal hoch."));
      return;
    }
    multipart_.reset();
    dispatch();
    return;
  }
  if (pendingAnswer_) {
    auto answer = std::move(*pendingAnswer_);
    pendingAnswer_.reset();
    respond(std::move(answer));
    return;
  }
  dispatch();
}

// keep-alive is off in every case, since the rest of the body is not read. A body over the limit
// gets too-large with lingering, a gone peer or socket error closes, and other parser errors get
// 400.
void Connection::bodyFailed(beast::error_code ec, std::size_t limit) {
  removeUploadFiles();
  keepAlive_ = false;
  if (ec == bhttp::error::body_limit) {
    lingerAfterWrite_ = true;
    respond(errors::tooLarge(limit));
    return;
  }
  if (clientWentAway(ec) || !isHttpError(ec)) {
    closeGracefully();
    return;
  }
  util::logInfo("malformed request body", {{"error", ec.message()}});
  lingerAfterWrite_ = true;
  respond(errors::badRequest());
}

// Resets the per-upload state; an empty uploadDir is refused as well as one that cannot be
// created.
bool Connection::beginUpload() {
  upload_ = Upload{};
  fieldBytes_ = 0;
  refusal_ = UploadRefusal::None;
  std::error_code ec;
  std::filesystem::create_directories(core_.options.uploadDir, ec);
  if (core_.options.uploadDir.empty() || ec) {
    util::logError("upload directory unavailable");
    answerWithoutBody(errors::internal());
    return false;
  }
  return true;
}

// Clearing the list afterwards makes a second call do nothing, so it can run from the error paths,
// finishHandler and the destructor alike.
void Connection::removeUploadFiles() {
  if (uploadFile_) {
    std::fclose(uploadFile_);
    uploadFile_ = nullptr;
  }
  for (const auto& file : upload_.files) {
    std::error_code ec;
    std::filesystem::remove(file.path, ec);  // gone already when the handler moved it
  }
  upload_.files.clear();
}

// ---- handlers -----------------------------------------------------------------------------------

void Connection::dispatch() {
  phase_ = Phase::Busy;
  if (match_.route && match_.route->kind == RouteKind::Stream) {
    // The EventStream exists before the handler runs, so a stream handler can subscribe it.
    events_ = std::make_shared<EventStream>();
  }
  // An inline handler runs on the connection's executor and holds it until it returns.
  if (match_.route && match_.route->options.runInline) {
    finishHandler(runHandler());
    return;
  }
  // quickAnswer may answer without the worker pool; nullopt falls through to the queue.
  if (match_.route && match_.route->kind == RouteKind::Plain && match_.route->options.quickAnswer) {
    std::optional<Response> quick;
    try {
      quick = match_.route->options.quickAnswer(request_);
    } catch (const std::exception&) {
      quick.reset();  // the worker pool runs the full handler and reports the failure
    }
    if (quick) {
      finishHandler(std::move(quick));
      return;
    }
  }
  // fetch_add answers the count before this job; at the limit the increment is undone and a busy
  // answer sent. With a limit of 64 and 64 queued, the new job is refused.
  if (core_.queued.fetch_add(1) >= core_.options.maxQueuedJobs) {
    --core_.queued;
    respond(errors::busy());
    return;
  }
  net::post(core_.workers, [self = shared_from_this()] {
    // Decremented as the job starts, so the count covers waiting jobs, not running ones.
    --self->core_.queued;
    auto result = self->runHandler();
    // The result goes back to the connection's executor, where finishHandler and the write must
    // run.
    net::post(self->stream_.get_executor(), [self, result = std::move(result)]() mutable {
      self->finishHandler(std::move(result));
    });
  });
}

std::optional<Response> Connection::runHandler() {
  try {
    // Without a matched route the request was accepted for the fallback, so the fallback hook
    // answers it.
    if (!match_.route) return core_.hooks.fallback(request_);
    switch (match_.route->kind) {
      case RouteKind::Plain:
        return match_.route->handler(request_);
      case RouteKind::Upload:
        return match_.route->upload(request_, upload_);
      case RouteKind::Stream:
        return match_.route->stream(request_, events_);
    }
  } catch (const std::exception& e) {
    util::logError("handler failed",
                   {{"route", match_.route ? match_.route->pattern : "-"}, {"error", e.what()}});
  } catch (...) {
    util::logError("handler failed", {{"route", match_.route ? match_.route->pattern : "-"}});
  }
  // Also reached after a logged exception, so a failing handler always yields an internal-error
  // answer.
  return errors::internal();
}

void Connection::finishHandler(std::optional<Response> result) {
  removeUploadFiles();
  // A returned answer wins over a stream: the unused stream is marked closed and the answer sent.
  // nullopt opens the stream for stream routes and is an internal error for any other route.
  if (result) {
    if (events_) {
      events_->markClosed();
      events_.reset();
    }
    respond(std::move(*result));
  } else if (events_) {
    openStream();
  } else {
    respond(errors::internal());
  }
}

// ---- answers ------------------------------------------------------------------------------------

void Connection::logAccess(int status) {
  // The duration runs from the head's arrival to the moment the answer is handed to the write.
  if (!core_.hooks.log) return;
  auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started_);
  core_.hooks.log(AccessEntry{
      request_, match_.route ? std::string_view(match_.route->pattern) : std::string_view(), status,
      duration});
}

namespace {
template <class Message>
void fillHead(Message& message, const Response& response, bool close) {
  message.result(static_cast<unsigned>(response.status));
  message.version(11);
  for (const auto& [name, value] : response.headers) message.insert(name, value);
  message.keep_alive(!close);
}
}  // namespace

void Connection::respond(Response response) {
  phase_ = Phase::Busy;
  // The finish hook sees and may change the answer before anything is serialised.
  if (core_.hooks.finish) core_.hooks.finish(request_, response);
  response.setHeader("X-Content-Type-Options", "nosniff");
  const bool close = !keepAlive_ || core_.stopping;
  // These statuses never carry a body or Content-Length.
  const bool noBody = response.status == 204 || response.status == 304 ||
                      (response.status >= 100 && response.status < 200);

  if (!response.filePath.empty() && !noBody) {
    bhttp::file_body::value_type file;
    beast::error_code ec;
    // The file is opened only now; if it vanished since fileAnswer, respond runs again with a 404.
    file.open(response.filePath.c_str(), beast::file_mode::scan, ec);
    if (ec) {
      respond(errors::notFound());
      return;
    }
    logAccess(response.status);
    if (headRequest_) {
      auto message = std::make_shared<bhttp::response<bhttp::empty_body>>();
      fillHead(*message, response, close);
      // A HEAD answer declares the file's length but sends no body.
      message->content_length(file.size());
      write(std::move(message), close);
      return;
    }
    auto message = std::make_shared<bhttp::response<bhttp::file_body>>();
    fillHead(*message, response, close);
    message->body() = std::move(file);
    // prepare_payload sets Content-Length from the opened file.
    message->prepare_payload();
    write(std::move(message), close);
    return;
  }

  logAccess(response.status);
  const bool sendsBody = !noBody && !headRequest_;
  serialiseHead(response, close, noBody);
  // head_ and body_ are members because async_write needs the buffers alive until it completes.
  body_ = sendsBody ? std::move(response.body) : std::string();
  stream_.expires_after(core_.options.idleTimeout);
  const std::array<net::const_buffer, 2> buffers{net::buffer(head_), net::buffer(body_)};
  net::async_write(stream_, buffers,
                   [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                     // Swapping frees the body right after the write, while head_ keeps its
                     // capacity for the next answer.
                     std::string().swap(self->body_);
                     self->onWritten(ec, close);
                   });
}

// The status line and header block of an answer with a body in memory, written straight into a
// buffer the connection keeps between requests (no allocation per answer once it has grown).
void Connection::serialiseHead(const Response& response, bool close, bool noBody) {
  head_.clear();
  head_ += "HTTP/1.1 ";
  head_ += std::to_string(response.status);
  head_ += ' ';
  head_ += bhttp::obsolete_reason(static_cast<bhttp::status>(response.status));
  head_ += "\r\n";
  for (const auto& [name, value] : response.headers) {
    if (isFramingHeader(name)) continue;  // decided here, never by a handler
    appendHeaderText(head_, name);
    head_ += ": ";
    appendHeaderText(head_, value);
    head_ += "\r\n";
  }
  if (!noBody) {
    head_ += "Content-Length: ";
    head_ += std::to_string(response.body.size());
    head_ += "\r\n";
  }
  if (close) head_ += "Connection: close\r\n";
  head_ += "\r\n";
}

template <class Message>
void Connection::write(std::shared_ptr<Message> message, bool close) {
  auto& ref = *message;
  outgoing_ = std::move(message);
  stream_.expires_after(core_.options.idleTimeout);
  bhttp::async_write(stream_, ref,
                     [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                       self->onWritten(ec, close);
                     });
}

void Connection::onWritten(beast::error_code ec, bool close) {
  // Releases the Beast message once its write has finished.
  outgoing_.reset();
  if (ec) {
    beast::error_code ignored;
    stream_.socket().close(ignored);
    return;
  }
  // A close after the answer lingers when the client may still be sending a refused body, and
  // otherwise closes at once.
  if (close) {
    if (lingerAfterWrite_) {
      lingeringClose();
    } else {
      closeGracefully();
    }
    return;
  }
  // Keep-alive: the same connection waits for the next request.
  readHead();
}

void Connection::closeGracefully() {
  phase_ = Phase::Closing;
  beast::error_code ec;
  // Shutting down the send side first sends FIN before the socket closes.
  stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream_.socket().close(ec);
}

// The client may still be sending a body we refused. Closing at once would reset the connection
// and could destroy our answer before the client reads it, so stop sending and drain a while.
void Connection::lingeringClose() {
  phase_ = Phase::Closing;
  beast::error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  if (ec) {
    stream_.socket().close(ec);
    return;
  }
  chunk_.resize(16 * 1024);
  // The drain lasts at most five seconds in total; every read reuses the same deadline.
  lingerDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  lingerRead();
}

void Connection::lingerRead() {
  stream_.expires_at(lingerDeadline_);
  stream_.async_read_some(net::buffer(chunk_),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            // Any error, the deadline's timeout or the client's close included,
                            // ends the drain by closing.
                            if (ec) {
                              beast::error_code ignored;
                              self->stream_.socket().close(ignored);
                              return;
                            }
                            self->lingerRead();
                          });
}

// ---- event streams ------------------------------------------------------------------------------

void Connection::openStream() {
  // The stream head is built by hand because chunked framing, not Content-Length, carries the
  // events.
  phase_ = Phase::Streaming;
  Response head;
  head.status = 200;
  head.headers = {{"Content-Type", "text/event-stream; charset=utf-8"},
                  {"Cache-Control", "no-cache, no-transform"},
                  {"X-Accel-Buffering", "no"}};
  if (core_.hooks.finish) core_.hooks.finish(request_, head);
  head.setHeader("X-Content-Type-Options", "nosniff");
  std::string bytes = "HTTP/1.1 200 OK\r\n";
  for (const auto& [name, value] : head.headers) bytes += name + ": " + value + "\r\n";
  bytes += "Transfer-Encoding: chunked\r\n\r\n";
  logAccess(200);

  // Streams have no idle timeout; heartbeats and hang-up detection take its place.
  stream_.expires_never();
  // Buffered client bytes and the request body are no longer needed, so their memory is released.
  buffer_.consume(buffer_.size());
  buffer_.shrink_to_fit();
  request_.body.clear();
  enqueueRaw(std::move(bytes));

  heartbeat_.emplace(stream_.get_executor());
  // The callbacks hold only a weak pointer, so a holder of the EventStream does not keep the
  // connection alive; data arriving after it is gone is dropped.
  std::weak_ptr<Connection> weak = weak_from_this();
  auto executor = stream_.get_executor();
  events_->attach(
      [weak, executor](std::string data) {
        // Posted so the queue is only touched on the connection's executor.
        net::post(executor, [weak, data = std::move(data)]() mutable {
          if (auto self = weak.lock()) self->enqueueStreamBytes(std::move(data));
        });
      },
      [weak, executor] {
        net::post(executor, [weak] {
          if (auto self = weak.lock()) self->endStream();
        });
      });
  armHeartbeat();
  watchForHangUp();
}

// Skips the size limit; used for the stream head and the terminating chunk.
void Connection::enqueueRaw(std::string bytes) {
  if (streamClosed_) return;
  streamQueuedBytes_ += bytes.size();
  streamQueue_.push_back(std::move(bytes));
  writeNextStreamChunk();
}

void Connection::enqueueStreamBytes(std::string bytes) {
  if (streamClosed_ || streamEnding_ || bytes.empty()) return;
  // The limit counts framed bytes already queued plus this event's unframed size.
  if (streamQueuedBytes_ + bytes.size() > kMaxQueuedStreamBytes) {
    // The client stopped reading; dropping it beats holding unbounded memory.
    closeStream();
    return;
  }
  char size[20];
  // Chunk framing is the length in hex, CRLF, the data and CRLF: 10 bytes of data become "a\r\n",
  // the data and "\r\n".
  int n = std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  bytes.insert(0, size, static_cast<std::size_t>(n));
  bytes += "\r\n";
  enqueueRaw(std::move(bytes));
}

void Connection::writeNextStreamChunk() {
  // Only one write is in flight; its buffer stays at the front of the queue until it completes.
  if (streamWriting_ || streamClosed_) return;
  if (streamQueue_.empty()) {
    // After endStream the queue drains first, then the stream closes.
    if (streamEnding_) closeStream();
    return;
  }
  streamWriting_ = true;
  net::async_write(stream_.socket(), net::buffer(streamQueue_.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                     self->streamWriting_ = false;
                     if (ec || self->streamClosed_) {
                       self->closeStream();
                       return;
                     }
                     self->streamQueuedBytes_ -= self->streamQueue_.front().size();
                     self->streamQueue_.pop_front();
                     self->writeNextStreamChunk();
                   });
}

void Connection::armHeartbeat() {
  heartbeat_->expires_after(core_.options.heartbeat);
  heartbeat_->async_wait([self = shared_from_this()](beast::error_code ec) {
    // A cancelled timer reports an error and ends the heartbeat loop.
    if (ec || self->streamClosed_ || self->streamEnding_) return;
    // ":" starts an SSE comment line, which clients ignore; it keeps the stream carrying bytes
    // while no events are sent.
    self->enqueueStreamBytes(":\n\n");
    self->armHeartbeat();
  });
}

void Connection::watchForHangUp() {
  // A pending read ends with an error when the client closes, which closes the stream even while
  // nothing is being written.
  stream_.socket().async_read_some(
      net::buffer(hangUpProbe_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
          self->closeStream();
          return;
        }
        self->watchForHangUp();  // stray bytes from the client are ignored
      });
}

void Connection::endStream() {
  if (streamClosed_ || streamEnding_) return;
  // Marking the end first stops new events and heartbeats; the zero-length chunk is queued after
  // what is already waiting.
  streamEnding_ = true;
  heartbeat_->cancel();
  enqueueRaw("0\r\n\r\n");
}

void Connection::closeStream() {
  // Runs once; later calls from the write, heartbeat or hang-up handlers do nothing.
  if (streamClosed_) return;
  streamClosed_ = true;
  phase_ = Phase::Closing;
  if (heartbeat_) heartbeat_->cancel();
  beast::error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
  stream_.socket().close(ec);
  if (!streamWriting_) streamQueue_.clear();  // a write in flight still points into the queue
  // Marking the EventStream closed lets its holders see the stream is gone.
  if (events_) events_->markClosed();
}

}  // namespace quandel::http
