// The base folder templates are hand-written data; these checks keep them consistent with the
// kinds, the folder field types and the smart-query model they refer to.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "filing/folder_templates.hpp"
#include "filing/smart_query.hpp"
#include "kinds/kind_catalog.hpp"

namespace quandel::core::filing {
namespace {

// A template field whose type is not in this set fails expectConsistent.
const std::set<std::string> kFolderFieldTypes = {"text",     "number", "money",  "date",
                                                 "checkbox", "select", "person", "link"};

// Checks one template and then, through recursion, every child; the duplicate-key set is local to
// each template, so a child may repeat a parent's key.
void expectConsistent(const FolderTemplate& t) {
  SCOPED_TRACE(t.key);
  EXPECT_FALSE(t.name.empty());
  EXPECT_FALSE(t.description.empty());
  std::set<std::string> keys;
  for (const auto& field : t.fields) {
    EXPECT_TRUE(keys.insert(field.key).second) << "field twice: " << field.key;
    EXPECT_TRUE(kFolderFieldTypes.count(field.type)) << field.key << ": " << field.type;
    // Each alternative that sourceAlternatives gives for the field's source key must be a
    // non-empty text.
    for (const auto& alternative : sourceAlternatives(field.sourceKey)) {
      EXPECT_FALSE(alternative.empty());
    }
  }
  for (const auto& kind : t.docTypes) EXPECT_TRUE(kinds::isBuiltInKind(kind)) << kind;
  if (t.smart) {
    QueryCheck check = validateSmartQuery(t.smartQuery);
    EXPECT_TRUE(check.ok()) << t.smartQuery.dump();
    // A smart template must have a query that validates and that is not empty.
    EXPECT_FALSE(isEmptyQuery(check.query)) << "a smart folder without conditions shows everything";
  }
  for (const auto& child : t.children) expectConsistent(child);
}

TEST(FolderTemplates, EveryBaseAndSmartTemplateIsConsistent) {
  // Keys from baseTemplateKeys must give non-smart templates and keys from smartTemplateKeys smart
  // ones, and both kinds are looked up through baseTemplate.
  for (auto key : baseTemplateKeys()) {
    auto t = baseTemplate(key);
    ASSERT_TRUE(t) << key;
    EXPECT_FALSE(t->smart);
    expectConsistent(*t);
  }
  for (auto key : smartTemplateKeys()) {
    auto t = baseTemplate(key);
    ASSERT_TRUE(t) << key;
    EXPECT_TRUE(t->smart);
    expectConsistent(*t);
  }
}

TEST(FolderTemplates, PackOptionsAddProjectAndExtrasOnlyWhenAsked) {
  auto plain = baseTemplate("eingangsrechnungen");
  ASSERT_TRUE(plain);
  for (const auto& field : plain->fields) EXPECT_FALSE(isProjectField(field)) << field.key;

  TemplateOptions options;
  options.projectLabel = "Objekt";
  options.projectRequired = true;
  options.extraFields.push_back(field::costCenter());
  auto withProject = baseTemplate("ausgangsrechnungen", options);
  ASSERT_TRUE(withProject);
  ASSERT_GE(withProject->fields.size(), 2u);
  // With the options set, the project field comes second to last and the extra fields follow it,
  // so cost_center is the last field.
  const auto& project = withProject->fields[withProject->fields.size() - 2];
  EXPECT_TRUE(isProjectField(project));
  EXPECT_EQ(project.label, "Objekt");
  EXPECT_TRUE(project.required);
  EXPECT_EQ(withProject->fields.back().key, "cost_center");
  EXPECT_EQ(withProject->direction, "out");

  // A smart folder shows documents from anywhere: it gets no project column.
  auto smart = baseTemplate("offene-rechnungen", options);
  ASSERT_TRUE(smart);
  // The same options that add a project field to a filed folder add none to a smart one.
  for (const auto& field : smart->fields) EXPECT_FALSE(isProjectField(field)) << field.key;
}

TEST(FolderTemplates, DeadlineFolderFollowsItsDayCount) {
  TemplateOptions options;
  options.days = 30;
  auto t = baseTemplate("fristen", options);
  ASSERT_TRUE(t);
  // The day count is written into the name, the description and the query's dueWithinDays; without
  // options the name says 14 days.
  EXPECT_EQ(t->name, "Fristen 30 Tage");
  EXPECT_EQ(t->description, "Alles mit einer offenen Frist in den nächsten 30 Tagen.");
  EXPECT_EQ(t->smartQuery, (nlohmann::json{{"dueWithinDays", 30}}));
  EXPECT_EQ(baseTemplate("fristen")->name, "Fristen 14 Tage");
}

}  // namespace
}  // namespace quandel::core::filing
