// One client connection: reads request heads, reads or streams bodies as the route asks, hands the
// request to the worker pool and writes the answer; or turns into an event stream.
#pragma once

#include <array>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/multipart.hpp"
#include "http/server_core.hpp"

namespace quandel::http {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::ip::tcp::socket socket, Server::Core& core);
  ~Connection();
  void start();
  // Called on shutdown: idle connections and event streams end, busy ones close after answering.
  void shutdown();

 private:
  using error_code = boost::beast::error_code;
  using HeadParser = boost::beast::http::request_parser<boost::beast::http::empty_body>;
  using StringParser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  using ChunkParser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

  enum class Phase { Idle, Reading, Busy, Streaming, Closing };
  enum class BodyPlan { String, Discard, Multipart };

  void readHead();
  void onHead(error_code ec);
  void route();
  void answerWithoutBody(Response response);
  bool bodyPending() const;
  void sendContinueIfExpected();

  void readStringBody(std::size_t limit);
  void readStringSome();
  void onStringBody(error_code ec);
  void readChunked(BodyPlan plan, std::size_t limit);
  void readNextChunk();
  void onChunk(error_code ec);
  void bodyFailed(error_code ec, std::size_t limit);

  bool beginUpload();
  void finishUpload();
  void removeUploadFiles();

  void dispatch();
  std::optional<Response> runHandler();
  void finishHandler(std::optional<Response> result);
  void respond(Response response);
  void serialiseHead(const Response& response, bool close, bool noBody);
  template <class Message>
  void write(std::shared_ptr<Message> message, bool close);
  void onWritten(error_code ec, bool close);
  void closeGracefully();
  void lingeringClose();
  void lingerRead();
  void shutdownNow();
  void logAccess(int status);

  void openStream();
  void enqueueStreamBytes(std::string bytes);
  void enqueueRaw(std::string bytes);
  void writeNextStreamChunk();
  void armHeartbeat();
  void watchForHangUp();
  void endStream();
  void closeStream();

  Server::Core& core_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::string remoteIp_;
  Phase phase_ = Phase::Idle;

  std::optional<HeadParser> headParser_;
  std::optional<StringParser> stringParser_;
  std::optional<ChunkParser> chunkParser_;
  std::vector<char> chunk_;
  BodyPlan plan_ = BodyPlan::Discard;
  std::size_t limit_ = 0;

  Request request_;
  RouteMatch match_;
  std::optional<Response> pendingAnswer_;  // an answer decided before reading a body to discard
  bool keepAlive_ = false;
  bool lingerAfterWrite_ = false;
  std::chrono::steady_clock::time_point lingerDeadline_;
  bool headRequest_ = false;
  std::chrono::steady_clock::time_point started_;
  std::shared_ptr<void> outgoing_;  // a file answer being written
  std::string head_;                // head of the answer being written; keeps its capacity
  std::string body_;                // body of the answer being written

  // Multipart upload in progress.
  std::optional<MultipartParser> multipart_;
  Upload upload_;
  std::FILE* uploadFile_ = nullptr;
  std::string currentField_;
  bool currentIsFile_ = false;
  std::string fieldValue_;
  std::size_t fieldBytes_ = 0;
  enum class UploadRefusal { None, FieldsTooLarge, WriteFailed } refusal_ = UploadRefusal::None;

  // Event stream state.
  std::shared_ptr<EventStream> events_;
  std::deque<std::string> streamQueue_;
  std::size_t streamQueuedBytes_ = 0;
  bool streamWriting_ = false;
  bool streamEnding_ = false;
  bool streamClosed_ = false;
  std::optional<boost::asio::steady_timer> heartbeat_;
  std::array<char, 64> hangUpProbe_{};
};

}  // namespace quandel::http
