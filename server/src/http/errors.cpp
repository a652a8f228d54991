/*
 * Builds the error answers of the HTTP layer, each through Response::error from a status, a short
 * code and a German message; a few also add a header or a "limit" detail that travels with the
 * answer.
 */
#include "http/errors.hpp"

namespace quandel::http::errors {

namespace {
// Rounds up to whole mebibytes: 65536 bytes gives (65536 + 1048575) >> 20 = 1, so "1 MB"; exactly
// 1048576 gives "1 MB", one byte more gives "2 MB".
std::string megabytes(std::size_t bytes) {
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}
}  // namespace

Response badRequest(const std::string& message) {
  return Response::error(400, "bad_request", message);
}

Response invalidJson() {
  return Response::error(400, "invalid_json",
                         "Die Anfrage ist kein gültiges JSON. Bitte prüf die Eingabe.");
}

Response notFound() {
  return Response::error(404, "not_found", "Das wurde nicht gefunden.");
}

Response methodNotAllowed(const std::string& allow) {
  auto r = Response::error(405, "method_not_allowed", "Diese Aktion ist hier nicht erlaubt.");
  // The Allow value is passed through exactly as the caller built it.
  r.headers.emplace_back("Allow", allow);
  return r;
}

Response tooLarge(std::size_t limitBytes) {
  // Any limit of 50 MiB or more gets the fixed file message, which names 50 MB whatever the real
  // limit is; smaller limits print the rounded-up figure, so a 100 KiB limit reads "höchstens 1
  // MB".
  const bool fileLimit = limitBytes >= (50u << 20);
  return Response::error(
      413, "too_large",
      fileLimit ? "Die Datei ist zu groß (höchstens 50 MB)."
                : "Die Anfrage ist zu groß (höchstens " + megabytes(limitBytes) + ").",
      {{"limit", limitBytes}});
}

Response unsupportedJsonType() {
  return Response::error(415, "unsupported_type",
                         "Dieses Format wird hier nicht unterstützt. Bitte schick die Daten als "
                         "JSON (Content-Type application/json).");
}

Response unsupportedUploadType() {
  return Response::error(415, "unsupported_type",
                         "Dieses Format wird hier nicht unterstützt. Bitte lade die Datei als "
                         "Formular (multipart/form-data) hoch.");
}

Response headersTooLarge() {
  return Response::error(431, "headers_too_large",
                         "Die Anfrage hat zu große Kopfzeilen. Bitte melde Dich neu an.");
}

Response originNotAllowed() {
  return Response::error(403, "origin_not_allowed",
                         "Diese Seite darf nicht auf den Server zugreifen.");
}

Response busy() {
  auto r = Response::error(503, "busy",
                           "Der Server ist gerade ausgelastet. Versuche es gleich noch einmal.");
  // Two seconds, sent so clients can wait before retrying a refused request.
  r.headers.emplace_back("Retry-After", "2");
  return r;
}

Response internal() {
  return Response::error(500, "internal",
                         "Auf dem Server ist etwas schiefgelaufen. Versuche es gleich noch einmal.");
}

}  // namespace quandel::http::errors
