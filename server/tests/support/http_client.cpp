/*
 * Speaks HTTP/1.1 over blocking Boost.Asio sockets for tests. HttpClient serializes a request and
 * writes it on one kept-alive socket. It then feeds the growing byte buffer to tryParse until a
 * full response comes out, and keeps any bytes past it in pending_ for the next call.
 * parseResponse runs the same parser on a finished byte string. RawConnection appends whatever
 * arrives to received_, with poll bounding each wait so readUntil and readToClose can keep a
 * deadline.
 */
#include "support/http_client.hpp"

#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <stdexcept>

namespace quandel::testing {

namespace net = boost::asio;
using tcp = net::ip::tcp;

std::optional<std::string> ClientResponse::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

// Parses once without exceptions to test validity, so an empty or non-JSON body gives a null value
// instead of throwing.
nlohmann::json ClientResponse::json() const {
  return nlohmann::json::parse(body, nullptr, false).is_discarded()
             ? nlohmann::json()
             : nlohmann::json::parse(body);
}

namespace {
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Answers the response and how many bytes it took, or nullopt when more bytes are needed.
std::optional<std::pair<ClientResponse, std::size_t>> tryParse(const std::string& bytes,
                                                               bool peerClosed,
                                                               bool headRequest) {
  auto headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  ClientResponse r;
  std::size_t lineEnd = bytes.find("\r\n");
  auto statusLine = bytes.substr(0, lineEnd);
  auto sp = statusLine.find(' ');
  if (sp == std::string::npos) throw std::runtime_error("bad status line: " + statusLine);
  // The status is the three characters after the first space, so "HTTP/1.1 404 Not Found" yields
  // 404.
  r.status = std::stoi(statusLine.substr(sp + 1, 3));
  std::size_t pos = lineEnd + 2;
  while (pos < headEnd) {
    auto eol = bytes.find("\r\n", pos);
    auto line = bytes.substr(pos, eol - pos);
    auto colon = line.find(':');
    std::string name = lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Repeated header names are joined with ", ", so two Set-Cookie lines become one value.
    if (r.headers.count(name)) {
      r.headers[name] += ", " + value;
    } else {
      r.headers[name] = value;
    }
    pos = eol + 2;
  }
  std::size_t bodyStart = headEnd + 4;
  // These responses carry no body, so the response ends at the blank line whatever the length
  // headers say.
  if (headRequest || r.status == 204 || r.status == 304 || r.status < 200) {
    return std::make_pair(r, bodyStart);
  }
  // Each chunk is a hex size line, the data and CRLF; size 0 ends the body, and eol + 4 skips that
  // line's CRLF plus the final blank line. For example, "5\r\nhello\r\n0\r\n\r\n" gives body
  // "hello".
  if (auto te = r.header("transfer-encoding"); te && lower(*te).find("chunked") != std::string::npos) {
    std::size_t p = bodyStart;
    for (;;) {
      auto eol = bytes.find("\r\n", p);
      if (eol == std::string::npos) return std::nullopt;
      std::size_t size = std::stoul(bytes.substr(p, eol - p), nullptr, 16);
      if (size == 0) {
        if (bytes.size() < eol + 4) return std::nullopt;
        return std::make_pair(r, eol + 4);
      }
      if (bytes.size() < eol + 2 + size + 2) return std::nullopt;
      r.body += bytes.substr(eol + 2, size);
      p = eol + 2 + size + 2;
    }
  }
  if (auto cl = r.header("content-length")) {
    std::size_t length = std::stoul(*cl);
    if (bytes.size() < bodyStart + length) return std::nullopt;
    r.body = bytes.substr(bodyStart, length);
    return std::make_pair(r, bodyStart + length);
  }
  // Without a length or chunking the body runs until the connection closes, so the parse waits for
  // peerClosed.
  if (!peerClosed) return std::nullopt;
  r.body = bytes.substr(bodyStart);
  return std::make_pair(r, bytes.size());
}
}  // namespace

std::optional<ClientResponse> parseResponse(const std::string& bytes) {
  // peerClosed is passed as true because the caller hands over every byte there will be, so a body
  // without a length counts as complete.
  auto parsed = tryParse(bytes, true, false);
  if (!parsed) return std::nullopt;
  return parsed->first;
}

HttpClient::HttpClient(std::uint16_t port, std::string host) : port_(port), host_(std::move(host)) {}

HttpClient::~HttpClient() = default;

void HttpClient::connect() {
  // emplace replaces any old socket, and pending_ is cleared because leftover bytes belonged to
  // the old connection.
  socket_.emplace(io_);
  socket_->connect(tcp::endpoint(net::ip::make_address(host_), port_));
  pending_.clear();
  // Counts each new socket, so tests can see whether keep-alive reused a connection.
  ++connectionsOpened_;
}

ClientResponse HttpClient::request(const std::string& method, const std::string& target,
                                   const std::string& body, const HeaderList& headers) {
  std::string out = method + " " + target + " HTTP/1.1\r\nHost: " + host_ + "\r\n";
  bool hasLength = false;
  for (const auto& [name, value] : headers) {
    out += name + ": " + value + "\r\n";
    if (lower(name) == "content-length" || lower(name) == "transfer-encoding") hasLength = true;
  }
  // Content-Length is added when the caller gave neither it nor Transfer-Encoding, and there is a
  // body or the method is POST, PUT or PATCH. An empty POST thus sends "Content-Length: 0".
  if (!hasLength && (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH")) {
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  out += "\r\n" + body;

  // There are at most two attempts. A write error, or a close with no bytes read, drops the socket
  // and retries on a new one; a close after partial bytes throws instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!socket_ || !socket_->is_open()) connect();
    boost::system::error_code ec;
    net::write(*socket_, net::buffer(out), ec);
    if (ec) {
      socket_.reset();
      continue;
    }
    // Bytes left over from the previous response are parsed first, before any new read.
    std::string bytes = std::move(pending_);
    pending_.clear();
    char buf[65536];
    bool closed = false;
    for (;;) {
      if (auto parsed = tryParse(bytes, closed, method == "HEAD")) {
        pending_ = bytes.substr(parsed->second);
        auto connection = parsed->first.header("connection");
        // The socket is dropped when the server closed it or announced Connection: close, so the
        // next request reconnects.
        if (closed || (connection && lower(*connection) == "close")) socket_.reset();
        return parsed->first;
      }
      if (closed) break;
      // A read error, end of stream included, marks the connection closed, so tryParse gets one
      // more pass to finish a body that runs to close.
      std::size_t n = socket_->read_some(net::buffer(buf), ec);
      if (ec) {
        closed = true;
        continue;
      }
      bytes.append(buf, n);
    }
    socket_.reset();
    if (!bytes.empty()) throw std::runtime_error("incomplete response: " + bytes.substr(0, 200));
    // The server closed an idle kept-alive connection before our request: retry once.
  }
  throw std::runtime_error("no response for " + method + " " + target);
}

ClientResponse HttpClient::postJson(const std::string& target, const nlohmann::json& body,
                                    HeaderList headers) {
  headers.emplace_back("Content-Type", "application/json");
  return request("POST", target, body.dump(), headers);
}

RawConnection::RawConnection(std::uint16_t port) : socket_(io_) {
  socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
}

void RawConnection::send(const std::string& bytes) { net::write(socket_, net::buffer(bytes)); }

bool RawConnection::trySend(const std::string& bytes) {
  boost::system::error_code ec;
  net::write(socket_, net::buffer(bytes), ec);
  return !ec;
}

bool RawConnection::readSome(std::chrono::milliseconds timeout) {
  // A poll timeout or poll error returns false and leaves closedByPeer_ as it is; a read error, an
  // orderly close included, sets it.
  pollfd pfd{socket_.native_handle(), POLLIN, 0};
  if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buf[65536];
  boost::system::error_code ec;
  std::size_t n = socket_.read_some(net::buffer(buf), ec);
  if (ec) {
    closedByPeer_ = true;
    return false;
  }
  received_.append(buf, n);
  return true;
}

const std::string& RawConnection::readUntil(const std::string& needle,
                                            std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches everything received so far, not only new bytes, and recomputes the remaining time
  // each round because readSome may return early.
  while (received_.find(needle) == std::string::npos && !closedByPeer_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    readSome(left);
  }
  return received_;
}

// Returns true only once the peer closed; data read in the meantime stays in received_.
bool RawConnection::readToClose(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!closedByPeer_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    readSome(left);
  }
  return true;
}

void RawConnection::close() {
  boost::system::error_code ec;
  socket_.close(ec);
}

}  // namespace quandel::testing
