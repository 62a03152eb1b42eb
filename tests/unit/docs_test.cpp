// The manual's tables that mirror the code's own, held to them: the rule
// list of docs/rules.md against the rule model's table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "touch_injection_model.h"

namespace {

std::string ReadPage(const std::string& name) {
  std::ifstream in(std::string(MORVANA_SOURCE_DIR) + "/docs/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ListedRule {
  std::string keyword;
  std::string evidence;
  bool operator==(const ListedRule&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListedRule& r) { return out << r.keyword << " (" << r.evidence << ")"; }

TEST(DocsTest, RuleListIsTheModelsRuleTableInItsOrder) {
  const std::string page = ReadPage("rules.md");
  ASSERT_FALSE(page.empty()) << "docs/rules.md is missing";
  // A row of the table: | `keyword` | evidence | rule | answer |
  const std::regex row(R"(^\| `([a-z-]+)` \| ([a-z ]+) \|)");
  std::vector<ListedRule> listed;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row)) listed.push_back({m[1], m[2]});
  }
  std::vector<ListedRule> table;
  for (const touch_model::RuleInfo& info : touch_model::Rules())
    if (info.row != 0) table.push_back({info.keyword, info.evidence});
  EXPECT_EQ(listed, table);
  // The model's own checks (frame-time) are named beside the table.
  for (const touch_model::RuleInfo& info : touch_model::Rules()) {
    if (info.row != 0) continue;
    EXPECT_NE(page.find(std::string("`") + info.keyword + "`"), std::string::npos) << info.keyword;
  }
}

}  // namespace
