// Helpers over extracted values (facts) as the server delivers them: plain JSON objects with
// key, label, valueType, valueText, valueNum, valueDate, source, status and confidence.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::kinds {

using nlohmann::json;

// Neither superseded nor rejected.
bool isActive(const json& fact);
std::vector<const json*> activeFacts(const json& facts);

std::string factLabel(const json& fact, std::string_view docType);
std::string displayText(const json& fact);
std::string editText(const json& fact);
// "decimal" for money and percent, "numeric" for numbers, "text" otherwise.
std::string_view inputMode(std::string_view valueType);

bool needsAttention(const json& fact);
// "ok" or "warn".
std::string_view summaryTone(const json& fact);

std::string confidenceText(double confidence);
// "teal", "yellow" or "rose"; facts entered by the user are always teal.
std::string_view confidenceTone(const json& fact);
// Facts entered by the user carry no confidence chip.
bool showsConfidence(const json& fact);

// Active facts in headline order, at most `limit` of them.
std::vector<const json*> headlineFacts(const json& facts, std::string_view docType,
                                       std::size_t limit = 6);
bool isHeadlineAmount(const json& fact);

// The line on a document card, or nothing.
std::optional<std::string> statusLine(const json& document);

}  // namespace quandel::core::kinds
