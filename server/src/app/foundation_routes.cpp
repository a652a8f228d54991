/*
 * Registers the server's own routes: a health report, a redirect for form posts to the capture
 * page, and the authenticated event stream, the last only when the identity module's header is
 * present at build time.
 */
#include "app/foundation_routes.hpp"

#include "sse/hub.hpp"

#if __has_include("identity/routes.hpp")
#include "identity/routes.hpp"
#define QUANDEL_HAS_IDENTITY 1
#endif

namespace quandel::app {

void registerFoundationRoutes(http::Router& router, AppContext& context) {
  // The database kind is computed once at registration and captured by value, so the health
  // handler never reads the configuration.
  const std::string database = context.config.databaseKind();
  // runInline makes Connection::dispatch run this handler on the connection's executor, skipping
  // the worker queue.
  router.add(
      "GET", "/api/health",
      [database](http::Request&) {
        auto r = http::Response::json(
            200, {{"ok", true},
                  {"name", "Quandel"},
                  {"version", kServerVersion},
                  {"database", database},
                  {"ai", {{"configured", false}, {"can", {{"transcribe", false}}}}}});
        r.headers.emplace_back("Cache-Control", "no-store");
        return r;
      },
      {.body = http::BodyMode::Json, .runInline = true});

  // Share target reached without a service worker (first visit, foreign site): nothing is stored,
  // the capture page opens and asks the user.
  router.add(
      "POST", "/erfassen", [](http::Request&) { return http::Response::redirect(303, "/erfassen"); },
      {.body = http::BodyMode::Discard});

#ifdef QUANDEL_HAS_IDENTITY
  // A stream handler answers a Response to refuse the request, or nullopt to keep the stream; the
  // subscription is keyed by the principal's tenant and user ids.
  router.addStream("GET", "/api/events",
                   [&context](http::Request& request, std::shared_ptr<http::EventStream> stream)
                       -> std::optional<http::Response> {
                     auto auth = identity::authenticate(request, context);
                     // A refusal from authenticate is returned as is, and
                     // Connection::finishHandler then closes the unused stream and sends it.
                     if (auto* refused = std::get_if<http::Response>(&auth)) return *refused;
                     const auto& principal = std::get<0>(auth);
                     context.hub.subscribe(principal.tenantId, principal.userId, stream);
                     stream->send("ready", {{"type", "ready"}});
                     // nullopt makes Connection::finishHandler open the event stream instead of
                     // sending an answer.
                     return std::nullopt;
                   });
#endif
}

}  // namespace quandel::app
