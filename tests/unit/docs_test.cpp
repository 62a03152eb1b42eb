// The manual's tables that mirror the code's own, held to them: the rule
// list of docs/rules.md against the rule model's table.
#include <gtest/gtest.h>

#include <fstream>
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
  std::vector<ListedRule> listed;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const size_t keywordEnd = line.find("` | ", 3);
    const size_t evidenceEnd = keywordEnd == std::string::npos ? keywordEnd : line.find(" |", keywordEnd + 4);
    if (evidenceEnd == std::string::npos) continue;
    listed.push_back({line.substr(3, keywordEnd - 3), line.substr(keywordEnd + 4, evidenceEnd - keywordEnd - 4)});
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
