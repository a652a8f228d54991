// Folder templates: which kinds belong in a folder, its columns and where each column reads its
// value, and the base templates (plain and smart) that the industry packs build on.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::filing {

struct FieldTemplate {
  std::string key;
  std::string label;
  std::string type;       // text, number, money, date, checkbox, select, person, link
  std::string sourceKey;  // "a|b|@c"; empty: the fact with the field's own key
  bool required = false;
  std::vector<std::string> options;  // for select
};

struct FolderTemplate {
  std::string key;
  std::string name;
  std::string icon;
  std::string color;
  std::string description;
  std::vector<std::string> docTypes;
  std::string direction;  // "in", "out" or empty
  std::vector<FieldTemplate> fields;
  bool smart = false;
  nlohmann::json smartQuery;  // only for smart templates
  std::string retention;
  std::vector<std::string> topics;
  std::vector<std::string> forms;
  std::vector<FolderTemplate> children;
};

// The field constructors the templates use (defaults as labels).
namespace field {
FieldTemplate title(std::string label = "Titel");
FieldTemplate docType(std::string label = "Typ");
FieldTemplate date(std::string label = "Datum");
FieldTemplate created(std::string label = "Erfasst am");
FieldTemplate amount(std::string label = "Betrag");
FieldTemplate sender(std::string label = "Absender", bool required = false);
FieldTemplate recipient(std::string label = "Empfänger");
FieldTemplate paid(std::string label = "Bezahlt");
FieldTemplate project(std::string label = "Projekt", bool required = false);
FieldTemplate tags(std::string label = "Schlagworte");
FieldTemplate status(std::string label = "Status");
FieldTemplate invoiceNumber(std::string label = "Rechnungsnr.", bool required = false);
FieldTemplate grossOrDue(std::string label = "Betrag", bool required = false);
FieldTemplate due(std::string label = "Fällig");
FieldTemplate skontoDate();
FieldTemplate skontoPercent();
FieldTemplate costCenter(std::string label = "Kostenstelle");
FieldTemplate subject(std::string label = "Betreff");
FieldTemplate formName();
FieldTemplate submittedBy();
FieldTemplate selection(std::string key, std::string label, std::vector<std::string> options,
                        bool required = false);
// A field read from the fact of the same key (or from `sourceKey`).
FieldTemplate plain(std::string key, std::string label, std::string type,
                    std::string sourceKey = {}, bool required = false);
}  // namespace field

// What a pack may change on a base template.
struct TemplateOptions {
  std::string name;
  std::string icon;
  std::optional<std::string> projectLabel;  // adds the project field with this label
  bool projectRequired = false;
  std::vector<FieldTemplate> extraFields;
  std::vector<std::string> topics;
  std::vector<FolderTemplate> extraChildren;
  std::string retention;
  int days = 14;  // the N of the deadline smart folder
};

// Keys of the base folder templates and of the base smart folder templates, in listing order.
std::vector<std::string_view> baseTemplateKeys();
std::vector<std::string_view> smartTemplateKeys();

// A base template (plain or smart) with the pack's options applied; nothing for an unknown key.
std::optional<FolderTemplate> baseTemplate(std::string_view key,
                                           const TemplateOptions& options = {});

// The alternatives of a source key in order of preference ("a | b" -> a, b).
std::vector<std::string> sourceAlternatives(std::string_view sourceKey);
// A field reading the project (@case) offers the project names as suggestions.
bool isProjectField(const FieldTemplate& field);

nlohmann::json toJson(const FieldTemplate& field);
nlohmann::json toJson(const FolderTemplate& folder);

// Reads a field template from untrusted JSON (key and label 1..80, a known type); nothing when
// it does not fit.
std::optional<FieldTemplate> fieldFromJson(const nlohmann::json& value);
// Reads template options from untrusted JSON; unknown or malformed entries are left out.
TemplateOptions optionsFromJson(const nlohmann::json& value);

}  // namespace quandel::core::filing
