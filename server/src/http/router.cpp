/*
 * Keeps routes in registration order and matches a request by checking every route. insert splits
 * a pattern into segments and refuses a second route of the same method and shape; match decodes
 * the request path, keeps the most specific fitting route for the method and gathers the other
 * methods of fitting routes for an Allow header.
 */
#include "http/router.hpp"

#include <algorithm>
#include <stdexcept>

#include "http/url.hpp"

namespace quandel::http {

namespace {
std::vector<std::string> splitPattern(const std::string& pattern) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < pattern.size()) {
    auto slash = pattern.find('/', start);
    auto end = slash == std::string::npos ? pattern.size() : slash;
    // Empty segments are dropped, so "/a//b/" gives a and b.
    if (end > start) out.push_back(pattern.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A lone ":" is a literal segment.
bool isParam(const std::string& segment) { return segment.size() > 1 && segment[0] == ':'; }

// Literal segments weigh more the further left they are, so the most specific pattern wins.
std::vector<bool> specificity(const Route& route) {
  // The flags compare lexicographically with true above false, so /a/b/:y [literal, literal,
  // param] beats /a/:x/c [literal, param, literal].
  std::vector<bool> out;
  for (const auto& s : route.segments) out.push_back(!isParam(s));
  return out;
}
}  // namespace

Route& Router::insert(std::string method, std::string pattern, RouteKind kind,
                      RouteOptions options) {
  if (pattern.empty() || pattern[0] != '/') throw std::invalid_argument("route pattern: " + pattern);
  auto route = std::make_unique<Route>();
  route->method = std::move(method);
  route->segments = splitPattern(pattern);
  route->pattern = std::move(pattern);
  route->kind = kind;
  route->options = options;
  auto sameShape = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Parameter names do not count, so /a/:id and /a/:key are the same shape and clash.
      if (isParam(a[i]) != isParam(b[i]) || (!isParam(a[i]) && a[i] != b[i])) return false;
    }
    return true;
  };
  for (const auto& existing : routes_) {
    if (existing->method == route->method && sameShape(existing->segments, route->segments)) {
      throw std::invalid_argument("route registered twice: " + route->method + " " +
                                  route->pattern);
    }
  }
  routes_.push_back(std::move(route));
  // The reference stays valid after later inserts because each Route lives behind its own
  // unique_ptr.
  return *routes_.back();
}

void Router::add(std::string method, std::string pattern, Handler h, RouteOptions options) {
  insert(std::move(method), std::move(pattern), RouteKind::Plain, options).handler = std::move(h);
}

void Router::addStream(std::string method, std::string pattern, StreamHandler h,
                       RouteOptions options) {
  insert(std::move(method), std::move(pattern), RouteKind::Stream, options).stream = std::move(h);
}

void Router::addUpload(std::string method, std::string pattern, UploadHandler h,
                       RouteOptions options) {
  insert(std::move(method), std::move(pattern), RouteKind::Upload, options).upload = std::move(h);
}

RouteMatch Router::match(std::string_view method, std::string_view rawPath) const {
  RouteMatch result;
  auto segments = url::decodedSegments(rawPath);
  // An undecodable path gives an empty match, for which pathKnown is false.
  if (!segments) return result;
  const std::string_view wanted = method == "HEAD" ? std::string_view("GET") : method;

  const Route* best = nullptr;
  std::vector<bool> bestRank;
  for (const auto& route : routes_) {
    // Each pattern segment matches exactly one path segment, so only routes with the same segment
    // count can fit.
    if (route->segments.size() != segments->size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < segments->size() && fits; ++i) {
      fits = isParam(route->segments[i]) || route->segments[i] == (*segments)[i];
    }
    if (!fits) continue;
    if (route->method != wanted) {
      if (std::find(result.allowed.begin(), result.allowed.end(), route->method) ==
          result.allowed.end()) {
        result.allowed.push_back(route->method);
      }
      continue;
    }
    auto rank = specificity(*route);
    // Strictly greater: an equal rank on a fitting route would mean the same method and shape,
    // which insert refuses.
    if (!best || rank > bestRank) {
      best = route.get();
      bestRank = std::move(rank);
    }
  }
  if (!best) return result;
  result.route = best;
  // allowed only matters when no route fits the method, so it is emptied once one does.
  result.allowed.clear();
  for (std::size_t i = 0; i < segments->size(); ++i) {
    if (isParam(best->segments[i])) result.params[best->segments[i].substr(1)] = (*segments)[i];
  }
  return result;
}

}  // namespace quandel::http
