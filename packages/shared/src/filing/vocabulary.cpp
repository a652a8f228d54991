/*
 * Holds fixed key/label tables for document statuses, deadline kinds and retention classes, plus
 * the base tag rules with their match words. The tables are exposed as spans over static arrays,
 * together with lookups by key. Every lookup is a linear, exact comparison, so keys are
 * case-sensitive. tagsForText folds the text once and tests each rule's words against it.
 */
#include "filing/vocabulary.hpp"

#include <array>

#include "kinds/text_fold.hpp"

namespace quandel::core::filing {
namespace {

constexpr std::array<Labelled, 5> kStatuses{{
    {"processing", "Wird gelesen"},
    {"needs_review", "Braucht Dich"},
    {"filed", "Abgelegt"},
    {"error", "Fehler"},
    {"voided", "Ungültig"},
}};

constexpr std::array<Labelled, 8> kDeadlineKinds{{
    {"payment", "Zahlung"},
    {"skonto", "Skonto"},
    {"objection", "Einspruch"},
    {"cancellation", "Kündigung"},
    {"reminder", "Erinnerung"},
    {"appointment", "Termin"},
    {"retention", "Aufbewahrung"},
    {"custom", "Frist"},
}};

constexpr std::array<Labelled, 12> kRetention{{
    {"buchung", "Buchungsbelege"},
    {"buecher", "Bücher und Aufzeichnungen"},
    {"handelsbrief", "Handels- und Geschäftsbriefe"},
    {"lohn", "Lohnunterlagen"},
    {"arbeitszeit", "Arbeitszeitnachweise"},
    {"haftung", "Haftung"},
    {"handakte", "Handakte"},
    {"patientenakte", "Patienten- und Klientenakten"},
    {"btm", "Betäubungsmittel-Nachweise"},
    {"fuenf_jahre", "Fünf Jahre"},
    {"dauerhaft", "Dauerhaft"},
    {"keine", "Keine Aufbewahrung"},
}};

using W = std::string_view;
constexpr std::array<W, 4> kInsurance{"versicherung", "versicherungsschein", "police",
                                      "haftpflicht"};
constexpr std::array<W, 3> kRent{"miete", "mietvertrag", "mietzins"};
constexpr std::array<W, 3> kPower{"strom", "stromlieferung", "kwh"};
constexpr std::array<W, 5> kTelecom{"mobilfunk", "telefon", "internet", "dsl", "glasfaser"};
constexpr std::array<W, 7> kVehicle{
    "kfz", "fahrzeug", "kennzeichen", "tüv", "hauptuntersuchung", "leasing", "werkstatt"};
constexpr std::array<W, 4> kSoftware{"software", "lizenz", "abonnement", "saas"};
constexpr std::array<W, 5> kTax{"umsatzsteuer", "gewerbesteuer", "einkommensteuer",
                                "körperschaftsteuer", "vorauszahlung"};
constexpr std::array<W, 3> kPayroll{"lohn", "gehalt", "sozialversicherung"};

// Each rule's span views one of the static word arrays above.
const std::array<TagRule, 8> kTags{{
    {"Versicherung", kInsurance},
    {"Miete", kRent},
    {"Strom", kPower},
    {"Telefon & Internet", kTelecom},
    {"Fahrzeug", kVehicle},
    {"Software", kSoftware},
    {"Steuer", kTax},
    {"Lohn", kPayroll},
}};

// An exact, case-sensitive comparison against each key in turn.
template <std::size_t N>
bool knows(const std::array<Labelled, N>& table, std::string_view key) {
  for (const auto& entry : table) {
    if (entry.key == key) return true;
  }
  return false;
}

}  // namespace

std::span<const Labelled> documentStatuses() { return kStatuses; }

// Answers an empty label for an unknown status, which validateSmartQuery treats as a refusal.
std::string_view statusLabel(std::string_view status) {
  for (const auto& entry : kStatuses) {
    if (entry.key == status) return entry.label;
  }
  return {};
}

std::span<const Labelled> deadlineKinds() { return kDeadlineKinds; }
bool isDeadlineKind(std::string_view key) { return knows(kDeadlineKinds, key); }

std::span<const Labelled> retentionClasses() { return kRetention; }
bool isRetentionClass(std::string_view key) { return knows(kRetention, key); }

std::span<const TagRule> tagVocabulary() { return kTags; }

std::vector<std::string> tagsForText(std::string_view text) {
  // Substring matches on purpose: German compounds ("Kfz-Versicherungsschein",
  // "Stromabrechnung") carry the match word inside a longer word.
  const std::string folded = textfold::fold(text);
  std::vector<std::string> tags;
  for (const auto& rule : kTags) {
    for (std::string_view word : rule.words) {
      // Words are compared as written against the folded text, so a word must already be in folded
      // form to match. For example, "Kfz-Versicherungsschein" yields "Versicherung" and then
      // "Fahrzeug", in table order.
      if (folded.find(word) != std::string::npos) {
        tags.emplace_back(rule.tag);
        // Stopping at the first matching word adds each tag at most once.
        break;
      }
    }
  }
  return tags;
}

}  // namespace quandel::core::filing
