// Small fixed vocabularies of filing: document statuses, deadline kinds, retention classes and
// the base tags with their match words.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::filing {

struct Labelled {
  std::string_view key;
  std::string_view label;
};

struct TagRule {
  std::string_view tag;
  std::span<const std::string_view> words;
};

std::span<const Labelled> documentStatuses();
// Label of a document status, or empty for an unknown one.
std::string_view statusLabel(std::string_view status);

std::span<const Labelled> deadlineKinds();
bool isDeadlineKind(std::string_view key);

std::span<const Labelled> retentionClasses();
bool isRetentionClass(std::string_view key);

std::span<const TagRule> tagVocabulary();
// Tags whose match words occur in the text (any case), in vocabulary order.
std::vector<std::string> tagsForText(std::string_view text);

}  // namespace quandel::core::filing
