// The German error answers of the HTTP layer. Every message addresses the user with "Du" and names
// what to do; none of them carries internals.
#pragma once

#include <string>

#include "http/message.hpp"

namespace quandel::http::errors {

Response badRequest(const std::string& message = "Die Anfrage ist ungültig. Bitte prüf Deine Eingabe.");
Response invalidJson();
Response notFound();
Response methodNotAllowed(const std::string& allow);
Response tooLarge(std::size_t limitBytes);
Response unsupportedJsonType();
Response unsupportedUploadType();
Response headersTooLarge();
Response originNotAllowed();
Response busy();
Response internal();

}  // namespace quandel::http::errors
