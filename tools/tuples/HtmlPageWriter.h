#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HtmlYsfTuple.h"
#include "MarkedLine.h"
#include "TupleSet.h"

class SafeFile;

using LocationTupleSet = TupleSet<HtmlYsfTuple, LocationOrder>;

// Writes the HTML pages of the source files that the located tuples name:
// one or more pages per source, anchors at bookmarks and links from anchor
// tuples to their bookmarks. Pages are created in the working directory.
class HtmlPageWriter {
 public:
  HtmlPageWriter();
  ~HtmlPageWriter();
  HtmlPageWriter(const HtmlPageWriter&) = delete;
  HtmlPageWriter& operator=(const HtmlPageWriter&) = delete;

  // Takes the header and footer sections of a template file; false after a
  // message on the standard error stream.
  bool ReadTemplateFile(const std::string& path);
  void SetTabWidth(int width) { tabWidth_ = width; }
  void SetMaxPageLines(int lines) { maxPageLines_ = lines; }

  // Writes every page and sets the page and anchor of each located tuple;
  // false after a message when a source or a page could not be read or written.
  bool GeneratePages(const LocationTupleSet& set, bool split, bool preformatted);

  const std::string& Header() const { return header_; }
  const std::string& Footer() const { return footer_; }

  // "<prefix>_NNNN.html"; the number has at least four digits, 0 counts as 1.
  static std::string PageName(std::string_view prefix, int64_t number);
  // A source name with '/', '\' and ':' made into '_'.
  static std::string PagePrefix(std::string_view sourceName);
  // A page name as it stands in a link: bytes outside the unreserved set
  // percent-encoded.
  static std::string PageUrl(std::string_view page);

  // Where the first part of the name (up to its '^', split at the name
  // delimiters) occurs in the line's unlinked text; false when none does.
  // The parts of a name that FindName looks for, in order.
  static std::vector<std::string_view> NameParts(std::string_view name);
  static bool FindName(const MarkedLine& line, std::string_view name, size_t* pos, size_t* len);
  static void InsertLink(MarkedLine& line, std::string_view name, std::string_view page,
                         int32_t anchor);
  static void InsertAnchorName(MarkedLine& line, int64_t number);

 private:
  enum class Read { kFailed, kLine, kEnd };

  void AssignPrefixes(const LocationTupleSet& set);
  std::string PageOf(PoolString fourth, int64_t number) const;
  Read OpenSource(PoolString fourth);
  void CloseSource();
  Read ReadSourceLine();
  static constexpr int64_t kToEnd = INT64_MAX;
  bool CopyLines(int64_t target);
  // Readies the current line for the links of the tuples on it, from tuple
  // first on; answers the index after the line's last tuple.
  size_t ExpectLinks(const LocationTupleSet& set, size_t first,
                     const std::unordered_map<uint32_t, size_t>& bookmarkIndex);
  bool NewPage(bool up, bool down, bool newSource);
  bool WriteLine(const MarkedLine& line);
  bool WriteHeader(const std::string& previous);
  bool WriteFooter(const std::string& next);
  bool ClosePage();
  // Copies the rest of the current source and finishes its last page.
  bool FinishSource();

  std::string header_ = "<html><head><body bgcolor=#ffffff>";
  std::string footer_ = "</body></html>";
  int tabWidth_ = 0;
  int maxPageLines_ = 0;
  bool preformatted_ = false;

  // Page names of each source, by fourth component; no two sources share one.
  std::unordered_map<uint32_t, std::string> prefixes_;

  bool haveSource_ = false;
  PoolString sourceKey_;
  std::string sourceName_;
  FILE* source_ = nullptr;  // null while a missing source reads as empty lines
  bool sourceEnded_ = false;
  char* readBuffer_ = nullptr;
  size_t readSize_ = 0;
  int64_t currentLine_ = 0;
  MarkedLine line_;

  std::unique_ptr<SafeFile> pageFile_;
  FILE* page_ = nullptr;  // the open page's stream, owned by pageFile_
  std::string pageName_;
  std::string previousPageName_;
  int64_t pageLines_ = 0;
  std::string converted_;
  MarkedLine scratch_;
};
