/*
 * Checks that the COBOL domain files agree with each other and with the facts in the payroll
 * golden file. ReadLines turns a domain file into word lists, dropping blank lines and lines whose
 * first word starts with '#'. Node types come from Yarlnode and arc types from Yarlarc, whose end
 * types must be known node types. Every golden fact is then checked against those sets, and
 * Yarlcolor against their combined size.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace {

const std::string kDomain = std::string(YARL_DATA_DIR) + "/domain/cobol/";

// The significant lines of a domain file, split into words.
std::vector<std::vector<std::string>> ReadLines(const std::string& name) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream file(ReadFile(kDomain + name));
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    // The emptiness check must come first, because fields[0][0] reads the first word's first
    // character; words read by >> are never empty.
    if (!fields.empty() && fields[0][0] != '#') lines.push_back(fields);
  }
  return lines;
}

TEST(CobolDomain, TypesCoverEveryFact) {
  std::set<std::string> node_types;
  for (const auto& fields : ReadLines("Yarlnode")) {
    ASSERT_EQ(fields.size(), 1u);
    node_types.insert(fields[0]);
  }
  std::set<std::string> arc_types;
  auto arcs = ReadLines("Yarlarc");
  for (const auto& fields : arcs) {
    // Three fields, so the editor and the converters read each line alike.
    ASSERT_EQ(fields.size(), 3u) << fields[0];
    arc_types.insert(fields[0]);
    EXPECT_EQ(node_types.count(fields[1]), 1u) << fields[0];
    EXPECT_EQ(node_types.count(fields[2]), 1u) << fields[0];
  }
  ASSERT_FALSE(node_types.empty()) << "no domain in " << kDomain;
  for (const char* required : {"Collapse"}) EXPECT_EQ(node_types.count(required), 1u);
  for (const char* required : {"level", "composite"}) EXPECT_EQ(arc_types.count(required), 1u);

  std::istringstream facts(
      ReadFile(std::string(YARL_SOURCE_DIR) + "/extractors/cobfacts/tests/golden/payroll.ysf"));
  std::string relation, source, destination;
  // Each fact is three whitespace-separated words: a "type" fact names a node type as its
  // destination, and any other fact's relation must be an arc type.
  while (facts >> relation >> source >> destination) {
    if (relation == "type") {
      EXPECT_EQ(node_types.count(destination), 1u) << destination;
    } else {
      EXPECT_EQ(arc_types.count(relation), 1u) << relation;
    }
  }

  auto colors = ReadLines("Yarlcolor");
  // One color line per node type and per arc type, each line holding three numbers within
  // 0..65535.
  EXPECT_EQ(colors.size(), node_types.size() + arc_types.size());
  for (const auto& fields : colors) {
    ASSERT_EQ(fields.size(), 3u);
    for (const std::string& value : fields) {
      int number = std::stoi(value);
      EXPECT_TRUE(number >= 0 && number <= 65535) << value;
    }
  }
}

}  // namespace
