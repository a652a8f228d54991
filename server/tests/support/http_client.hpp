// Small blocking HTTP clients for tests: a keep-alive client for ordinary calls and a raw
// connection for byte-level cases (partial bodies, streams, hang-ups).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quandel::testing {

struct ClientResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  std::optional<std::string> header(const std::string& lowerName) const;
  nlohmann::json json() const;  // null when the body is not JSON
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port, std::string host = "127.0.0.1");
  ~HttpClient();

  // Sends one request on the kept-alive connection (reconnecting when the server closed it).
  ClientResponse request(const std::string& method, const std::string& target,
                         const std::string& body = {}, const HeaderList& headers = {});
  ClientResponse get(const std::string& target, const HeaderList& headers = {}) {
    return request("GET", target, {}, headers);
  }
  ClientResponse postJson(const std::string& target, const nlohmann::json& body,
                          HeaderList headers = {});

  // How many TCP connections this client opened so far.
  int connectionsOpened() const { return connectionsOpened_; }

 private:
  void connect();

  std::uint16_t port_;
  std::string host_;
  boost::asio::io_context io_;
  std::optional<boost::asio::ip::tcp::socket> socket_;
  std::string pending_;  // bytes read past the last response
  int connectionsOpened_ = 0;
};

// Parses one HTTP/1.1 response out of raw bytes (Content-Length, chunked, or until close).
std::optional<ClientResponse> parseResponse(const std::string& bytes);

class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  void send(const std::string& bytes);
  // Sends as much as the peer accepts; false when the connection broke.
  bool trySend(const std::string& bytes);
  // Reads until `needle` appears in everything read so far, the peer closes, or the time is up.
  const std::string& readUntil(const std::string& needle, std::chrono::milliseconds timeout);
  // Reads until the peer closes or the time is up; true when it closed.
  bool readToClose(std::chrono::milliseconds timeout);
  const std::string& received() const { return received_; }
  void close();

 private:
  bool readSome(std::chrono::milliseconds timeout);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  std::string received_;
  bool closedByPeer_ = false;
};

}  // namespace quandel::testing
