// The manual's tables that mirror the code's own, held to them: the rule
// list of docs/rules.md against the rule model's table. And the manual's
// links: every relative link of the README, docs/ and tests/README.md
// reaches a file, and its #anchor a heading of that page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's lines outside fenced code blocks, inline code removed: where a
// reader sees links.
std::vector<std::string> ProseLines(const std::string& page) {
  std::vector<std::string> prose;
  std::istringstream lines(page);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    std::string text;
    bool code = false;
    for (char c : line) {
      if (c == '`') code = !code;
      else if (!code) text += c;
    }
    prose.push_back(text);
  }
  return prose;
}

// The anchor a heading gets where the pages are read: lower case, blanks to
// hyphens, punctuation dropped, a repeated heading numbered -1, -2, ...
std::set<std::string> Anchors(const std::string& page) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  std::istringstream lines(page);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    const size_t hashes = line.find_first_not_of('#');
    if (fenced || hashes == 0 || hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string anchor;
    for (unsigned char c : line.substr(hashes + 1)) {
      if (c == ' ') anchor += '-';
      else if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) anchor += static_cast<char>(std::tolower(c));
    }
    const int times = seen[anchor]++;
    anchors.insert(times == 0 ? anchor : anchor + "-" + std::to_string(times));
  }
  return anchors;
}

TEST(DocsTest, EveryRelativeLinkAndAnchorResolves) {
  const fs::path root(MORVANA_SOURCE_DIR);
  std::vector<fs::path> pages = {root / "README.md", root / "tests" / "README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  ASSERT_GT(pages.size(), 3u) << "no docs/ pages";

  int links = 0;
  for (const fs::path& page : pages) {
    const std::string name = fs::relative(page, root).generic_string();
    for (const std::string& line : ProseLines(ReadFile(page))) {
      // A link's target: ](target), up to the parenthesis or a blank.
      for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
        const size_t end = line.find_first_of(") \t", at + 2);
        if (end == std::string::npos || line[end] != ')') continue;
        const std::string target = line.substr(at + 2, end - at - 2);
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        ++links;
        const size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const fs::path reached = file.empty() ? page : (page.parent_path() / file).lexically_normal();
        if (!fs::exists(reached)) {
          ADD_FAILURE() << name << ": the link " << target << " reaches no file";
          continue;
        }
        if (hash == std::string::npos) continue;
        const std::string anchor = target.substr(hash + 1);
        if (reached.extension() != ".md" || !Anchors(ReadFile(reached)).count(anchor))
          ADD_FAILURE() << name << ": the link " << target << " names no heading of "
                        << fs::relative(reached, root).generic_string();
      }
    }
  }
  EXPECT_GT(links, 0) << "no relative link found: the pattern no longer matches the pages";
}

}  // namespace
